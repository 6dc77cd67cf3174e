<?php header('Location: {indexpage}', true, 302); exit; ?>
<!DOCTYPE html>
<html lang="en">
<head>
<meta charset="utf-8">
<meta name="viewport" content="width=device-width, initial-scale=1">
<meta http-equiv="refresh" content="0; url={indexpage}">
<title>This month</title>
<link rel="stylesheet" href="blog.css">
</head>
<body>
<p class="redirect">This month's entries are on the <a href="{indexpage}">front page</a>.</p>
</body>
</html>
