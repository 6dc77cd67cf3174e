<header class="site-header">
<h1 class="site-title"><a href=".">{rsstitle}</a></h1>
<!--rssicon--><p class="feed-link"><a href="rss.xml"><img src="rss.png" alt="Subscribe"> Subscribe</a></p><!--/rssicon-->
</header>
