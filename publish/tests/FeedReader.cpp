// SPDX-License-Identifier: GPL-3.0-or-later
#include "publish/tests/FeedReader.h"

#include <QSet>
#include <QXmlStreamReader>

namespace inkwick::test {

namespace {

// Turns the bytes of an RSS feed into a ParsedFeed that tests can compare field by field.
// parseFeed starts one token loop, readItems, on the whole document; when that loop meets an XML
// comment it calls itself on the comment's text with hidden set. Both levels append to the same
// ParsedFeed, so hidden items stand in the list at the place of their comment. An error at either
// level ends the read and comes out as wellFormed false with a text in error.
constexpr const char* contentNamespace = "http://purl.org/rss/1.0/modules/content/";

// Collects the items of one XML text; returns false with the reader's error.
bool readItems(QXmlStreamReader& xml, ParsedFeed& feed, bool hidden) {
    FeedItem item;
    bool inItem = false;
    QString field;
    QString text;
    while (!xml.atEnd()) {
        xml.readNext();
        // Namespaced elements are taken first because name() gives the local name alone: atom:link
        // would otherwise pass for the channel's own link and overwrite feed.link at its end tag.
        if (xml.isStartElement() && !xml.namespaceUri().isEmpty()) {
            text.clear();
            if (xml.name() == QLatin1String("link") &&
                xml.attributes().value(QLatin1String("rel")) == QLatin1String("self"))
                feed.selfLink = xml.attributes().value(QLatin1String("href")).toString();
        } else if (xml.isStartElement()) {
            const QString name = xml.name().toString();
            if (name == QLatin1String("item")) {
                item = FeedItem();
                item.hidden = hidden;
                inItem = true;
            } else {
                field = name;
                text.clear();
                if (name == QLatin1String("guid"))
                    item.isPermaLink =
                        xml.attributes().value(QLatin1String("isPermaLink")).toString();
            }
        } else if (xml.isCharacters()) {
            // Appended, not assigned, since the reader can hand over one element's text in several
            // pieces, for example when it is split over two CDATA sections.
            text += xml.text();
        } else if (xml.isEndElement() && !xml.namespaceUri().isEmpty()) {
            if (inItem && xml.namespaceUri() == QLatin1String(contentNamespace) &&
                xml.name() == QLatin1String("encoded"))
                item.encoded = text;
            text.clear();
        } else if (xml.isEndElement()) {
            const QString name = xml.name().toString();
            if (name == QLatin1String("item")) {
                // %2D must be undone before %25. A literal "%2D" is kept as "%252D": the first
                // pass finds nothing in it and the second gives back "%2D". The other way round it
                // would end as "-".
                if (hidden) {
                    // Hidden items keep "%" and "-" as %25 and %2D inside the comment.
                    for (QString* f : {&item.title, &item.link, &item.description, &item.guid,
                                       &item.pubDate, &item.encoded})
                        *f = f->replace(QLatin1String("%2D"), QLatin1String("-"))
                                 .replace(QLatin1String("%25"), QLatin1String("%"));
                }
                // An item joins the list at its end tag, so one cut off by an XML error is left
                // out.
                feed.items.append(item);
                inItem = false;
            } else if (inItem) {
                if (name == QLatin1String("title"))
                    item.title = text;
                else if (name == QLatin1String("link"))
                    item.link = text;
                else if (name == QLatin1String("description"))
                    item.description = text;
                else if (name == QLatin1String("guid"))
                    item.guid = text;
                else if (name == QLatin1String("pubDate"))
                    item.pubDate = text;
            } else if (!hidden && name == QLatin1String("title")) {
                feed.title = text;
            } else if (!hidden && name == QLatin1String("link")) {
                feed.link = text;
            }
            text.clear();
        } else if (xml.isComment() && !hidden) {
            // The comment's text has no single root and its reader knows none of the outer
            // prefixes, so the wrapper element supplies both. Plain words parse as well and add no
            // item.
            ++feed.comments;
            // The comment's items use the feed's own prefixes.
            QXmlStreamReader inner(QStringLiteral("<hidden xmlns:content=\"%1\">")
                                       .arg(QLatin1String(contentNamespace)) +
                                   xml.text().toString() + QStringLiteral("</hidden>"));
            // The inner error is raised on the outer reader, which is where parseFeed looks for
            // the text and the line.
            if (!readItems(inner, feed, true)) {
                xml.raiseError(QStringLiteral("hidden items: ") + inner.errorString());
                return false;
            }
        }
    }
    // atEnd() is also true after an error, so the end of the loop alone does not mean success.
    return !xml.hasError();
}

} // namespace

ParsedFeed parseFeed(const QByteArray& bytes) {
    ParsedFeed feed;
    QXmlStreamReader xml(bytes);
    feed.wellFormed = readItems(xml, feed, false);
    if (!feed.wellFormed)
        feed.error =
            xml.errorString() + QStringLiteral(" at line ") + QString::number(xml.lineNumber());
    return feed;
}

int ParsedFeed::visibleCount() const {
    int n = 0;
    for (const FeedItem& item : items)
        n += item.hidden ? 0 : 1;
    return n;
}

QStringList ParsedFeed::titles() const {
    QStringList out;
    for (const FeedItem& item : items)
        out << item.title;
    return out;
}

QStringList ParsedFeed::guids() const {
    QStringList out;
    for (const FeedItem& item : items)
        out << item.guid;
    return out;
}

bool ParsedFeed::guidsUnique() const {
    const QStringList all = guids();
    // The set drops repeats, so equal sizes mean no guid came twice. Two items without a guid both
    // give an empty string and count as a repeat.
    return QSet<QString>(all.begin(), all.end()).size() == all.size();
}

bool isAscii(const QByteArray& bytes) {
    for (char c : bytes) {
        // Where char is signed, the byte 0xE9 would compare as -23 and pass for ASCII without the
        // cast.
        if (static_cast<unsigned char>(c) > 0x7F)
            return false;
    }
    return true;
}

} // namespace inkwick::test
