#!/usr/bin/python3
"""Reads the blog's feed with a real feed client and checks what readers rely on.

    check_feed.py FEED BLOG_FOLDER BLOG_URL SELF_URL MIN_ITEMS

Prints one line per problem and exits 1 when there is any; prints "ok N" otherwise.
"""
import html.parser
import os
import sys
import urllib.parse

import feedparser

VOID = {"area", "base", "br", "col", "embed", "hr", "img", "input", "link", "meta",
        "source", "track", "wbr"}


class Balance(html.parser.HTMLParser):
    """Every element that is opened is closed, in order."""

    def __init__(self):
        super().__init__(convert_charrefs=True)
        self.open = []
        self.problems = []

    def handle_starttag(self, tag, attrs):
        if tag not in VOID:
            self.open.append(tag)

    def handle_startendtag(self, tag, attrs):
        pass

    def handle_endtag(self, tag):
        if tag in VOID:
            return
        if not self.open or self.open[-1] != tag:
            self.problems.append("</%s> closes %s" % (tag, self.open[-1] if self.open else "nothing"))
            if tag in self.open:
                del self.open[self.open.index(tag):]
            return
        self.open.pop()


def ids_of(page):
    class Ids(html.parser.HTMLParser):
        def __init__(self):
            super().__init__()
            self.ids = set()

        def handle_starttag(self, tag, attrs):
            for name, value in attrs:
                if name == "id":
                    self.ids.add(value)

    p = Ids()
    p.feed(page)
    return p.ids


class Links(html.parser.HTMLParser):
    """Every href and src of the markup."""

    def __init__(self):
        super().__init__(convert_charrefs=True)
        self.links = []

    def handle_starttag(self, tag, attrs):
        self.links.extend(value or "" for name, value in attrs if name in ("href", "src"))


def link_problems(markup, folder, blog_url):
    """Links that a reader cannot follow: relative ones, and those on the blog that name no
    file of it."""
    parser = Links()
    parser.feed(markup)
    parser.close()
    problems = []
    for link in parser.links:
        parts = urllib.parse.urlsplit(link)
        if not parts.scheme or not (parts.netloc or parts.scheme == "mailto"):
            problems.append("link %r is relative" % link)
            continue
        if not link.startswith(blog_url + "/"):
            continue
        rest = urllib.parse.unquote(parts.path[len(urllib.parse.urlsplit(blog_url).path) + 1:])
        if rest and not os.path.isfile(os.path.join(folder, rest)):
            problems.append("link %r names no file of the blog" % link)
    return problems


def main():
    feed_file, folder, blog_url, self_url, min_items = sys.argv[1:6]
    problems = []
    with open(feed_file, "rb") as f:
        # Summaries as the feed holds them: the client would otherwise mend them itself.
        d = feedparser.parse(f.read(), sanitize_html=False)
    if d.bozo:
        problems.append("not well-formed: %r" % (d.bozo_exception,))
    selfs = [l.get("href") for l in d.feed.get("links", []) if l.get("rel") == "self"]
    if selfs != [self_url]:
        problems.append("self link %r, expected %r" % (selfs, self_url))
    if len(d.entries) < int(min_items):
        problems.append("%d items, expected at least %s" % (len(d.entries), min_items))
    ids = [e.get("id") for e in d.entries]
    if len(set(ids)) != len(ids) or None in ids:
        problems.append("ids not unique: %r" % ids)
    links = [e.get("link") for e in d.entries]
    if len(set(links)) != len(links):
        problems.append("two items share a link: %r" % links)
    for e in d.entries:
        link = e.get("link", "")
        if not link.startswith(blog_url + "/"):
            problems.append("link %r is not on the blog" % link)
            continue
        parts = urllib.parse.urlsplit(link)
        leaf = parts.path.rsplit("/", 1)[-1]
        page_path = os.path.join(folder, leaf)
        if not os.path.isfile(page_path):
            problems.append("link %r: no page %s" % (link, leaf))
            continue
        with open(page_path, encoding="latin-1") as page:
            if parts.fragment not in ids_of(page.read()):
                problems.append("link %r: no anchor %r in %s" % (link, parts.fragment, leaf))
        problems.extend(link_problems(e.get("summary", ""), folder, blog_url))
        for content in e.get("content", []):
            problems.extend(link_problems(content.get("value", ""), folder, blog_url))
            whole = Balance()
            whole.feed(content.get("value", ""))
            whole.close()
            if whole.problems or whole.open:
                problems.append("entry of %s not balanced: %s, left open %r" %
                                (link, whole.problems, whole.open))
        checker = Balance()
        summary = e.get("summary", "")
        checker.feed(summary)
        checker.close()
        if checker.problems or checker.open:
            problems.append("summary of %s not balanced: %s, left open %r" %
                            (link, checker.problems, checker.open))
    for p in problems:
        print(p)
    if problems:
        return 1
    print("ok", len(d.entries))
    return 0


if __name__ == "__main__":
    sys.exit(main())
