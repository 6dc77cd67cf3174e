#!/usr/bin/python3
"""Reads a page's description and preview card as a link preview would.

    read_card.py PAGE

Prints one "name=value" line for the description, the canonical link and every og: property,
in the order the page gives them.
"""
import html.parser
import sys


class Card(html.parser.HTMLParser):
    def __init__(self):
        super().__init__(convert_charrefs=True)
        self.lines = []

    def handle_starttag(self, tag, attrs):
        a = dict(attrs)
        if tag == "meta" and a.get("name") == "description":
            self.lines.append("description=" + a.get("content", ""))
        elif tag == "meta" and a.get("property", "").startswith("og:"):
            self.lines.append(a["property"] + "=" + a.get("content", ""))
        elif tag == "link" and a.get("rel") == "canonical":
            self.lines.append("canonical=" + a.get("href", ""))


def main():
    card = Card()
    with open(sys.argv[1], encoding="latin-1") as page:
        card.feed(page.read())
    card.close()
    for line in card.lines:
        print(line)
    return 0


if __name__ == "__main__":
    sys.exit(main())
