<!DOCTYPE html>
<html lang="en">
<head>
<meta charset="utf-8">
<meta name="viewport" content="width=device-width, initial-scale=1">
<title>{blogtitle} - {blogmonthfull}</title>
<link rel="stylesheet" href="blog.css">
<link rel="alternate" type="application/rss+xml" title="Blog feed" href="rss.xml">
<!--pagecard--><!--/pagecard-->
</head>
<body>
<?php include __DIR__ . '/header.' . pathinfo(__FILE__, PATHINFO_EXTENSION); ?>
<div class="layout">
<main class="month" data-month="{blogmonth}">
<h2 class="month-title">{blogmonthfull}</h2>
<p class="updated">Last updated <!--lastupdated--><!--/lastupdated--></p>
<!--New blog entry-->
</main>
<nav class="months" aria-label="Months">
<?php include __DIR__ . '/blognav.htm'; ?>
</nav>
</div>
<p class="copyright">&copy; {currentyear} <!--rsstitle--></p>
<?php include __DIR__ . '/footer.' . pathinfo(__FILE__, PATHINFO_EXTENSION); ?>
</body>
</html>
