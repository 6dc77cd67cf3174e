<footer class="site-footer">
<p>Written with Inkwick &middot; <a href="rss.xml">Feed</a></p>
</footer>
