// SPDX-License-Identifier: GPL-3.0-or-later
#include "publish/RssFeed.h"

#include "core/FileError.h"
#include "core/PageText.h"
#include "core/TextFile.h"

#include <QList>
#include <QLocale>
#include <QSet>

namespace inkwick {

namespace {

const QLatin1String crlf("\r\n");

struct Item {
    QString title;
    QString link;
    QString description;
    QString guid;
    QString pubDate; // empty for items written before feeds carried dates
};

// A failure while the feed is built, with what the message box shows.
struct FeedFailure {
    QString description;
    int number;
};

void replaceAll(QString& text, const QString& what, const QString& with) {
    if (!what.isEmpty())
        text.replace(what, with);
}

// The first seven characters of a guid are the item's month, "YYYY_MM".
QString monthOf(const QString& guid) {
    return guid.left(7);
}

// The blog's address is typed as it stands in a browser; in the feed it is XML text, where
// "&" (a query string) and angle brackets must be escaped or the feed cannot be read.
QString xmlText(QString text) {
    replaceAll(text, QStringLiteral("&"), QStringLiteral("&amp;"));
    replaceAll(text, QStringLiteral("<"), QStringLiteral("&lt;"));
    replaceAll(text, QStringLiteral(">"), QStringLiteral("&gt;"));
    return text;
}

// The feed title is HTML text made from what was typed; XML knows no "&nbsp;", which runs of
// spaces become, so it is written as the number of the same character.
QString feedTitle(QString html) {
    replaceAll(html, QStringLiteral("&nbsp;"), QStringLiteral("&#160;"));
    return html;
}

// Hidden items stand inside an XML comment, which must not hold "--". They are written with
// every "%" as "%25" and every "-" as "%2D", which the opening line of the comment says, and
// read back exactly as they were. Feeds of earlier versions wrote "--" as "-&#45;" under a
// bare "<!--"; their hidden items get their "--" back when read.
const QLatin1String hiddenOpening("<!-- older items, with \"%\" as %25 and \"-\" as %2D");

// One pass each way: the hidden part of a feed is most of it.
QString hide(const QString& text) {
    if (!text.contains(QLatin1Char('%')) && !text.contains(QLatin1Char('-')))
        return text;
    QString out;
    out.reserve(text.size() + text.size() / 8);
    for (const QChar c : text) {
        if (c == QLatin1Char('%'))
            out += QLatin1String("%25");
        else if (c == QLatin1Char('-'))
            out += QLatin1String("%2D");
        else
            out += c;
    }
    return out;
}

QString unhide(const QString& text, bool escaped) {
    if (!escaped) {
        QString out = text;
        replaceAll(out, QStringLiteral("-&#45;"), QStringLiteral("--"));
        return out;
    }
    if (!text.contains(QLatin1Char('%')))
        return text;
    QString out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QStringView rest = QStringView(text).mid(i, 3);
        if (rest == QLatin1String("%2D")) {
            out += QLatin1Char('-');
            i += 2;
        } else if (rest == QLatin1String("%25")) {
            out += QLatin1Char('%');
            i += 2;
        } else {
            out += text.at(i);
        }
    }
    return out;
}

// The language the feed declares: the one chosen in the options, else the writer's own.
QString feedLanguage(const QString& chosen) {
    if (!chosen.trimmed().isEmpty())
        return chosen.trimmed();
    const QString own = QLocale().bcp47Name();
    return own.isEmpty() || own == QLatin1String("C") ? QStringLiteral("en") : own;
}

QString uniqueGuid(const QString& wanted, const QString& stamp, const QSet<QString>& taken) {
    if (!taken.contains(wanted))
        return wanted;
    QString base = wanted;
    if (!stamp.isEmpty()) {
        base += QLatin1Char('_') + stamp;
        if (!taken.contains(base))
            return base;
    }
    for (int n = 2;; ++n) {
        const QString candidate = base + QLatin1Char('_') + QString::number(n);
        if (!taken.contains(candidate))
            return candidate;
    }
}

// Items of feeds written with the bare month as guid get the month, "#" and their link's
// bookmark, so that no two items share a guid. The oldest keeps the plain form.
void upgradeBareGuids(QList<Item>& items) {
    QSet<QString> taken;
    for (const Item& item : items) {
        if (item.guid.contains(QLatin1Char('#')))
            taken.insert(item.guid);
    }
    for (qsizetype i = items.size() - 1; i >= 0; --i) {
        Item& item = items[i];
        if (item.guid.contains(QLatin1Char('#')))
            continue;
        const qsizetype hash = item.link.lastIndexOf(QLatin1Char('#'));
        QString bookmark = hash >= 0 ? item.link.mid(hash + 1) : QString();
        if (bookmark.isEmpty())
            bookmark = QStringLiteral("item");
        item.guid = uniqueGuid(monthOf(item.guid) + QLatin1Char('#') + bookmark, QString(), taken);
        taken.insert(item.guid);
    }
}

// "Thu, 17 Dec 2026 21:41:07 +0100": English names whatever the locale, as feeds need.
QString rfc822(const QDateTime& moment) {
    const int offset = moment.offsetFromUtc() / 60;
    const int minutes = qAbs(offset);
    return QLocale::c().toString(moment, QStringLiteral("ddd, dd MMM yyyy HH:mm:ss ")) +
           (offset < 0 ? QLatin1Char('-') : QLatin1Char('+')) +
           QStringLiteral("%1%2")
               .arg(minutes / 60, 2, 10, QLatin1Char('0'))
               .arg(minutes % 60, 2, 10, QLatin1Char('0'));
}

void appendItem(QString& out, const Item& item) {
    out += QLatin1String("  <item>") + crlf;
    out += QLatin1String("    <title>") + item.title + QLatin1String("</title>") + crlf;
    out += QLatin1String("    <link>") + item.link + QLatin1String("</link>") + crlf;
    out += QLatin1String("    <description>") + item.description + QLatin1String("</description>") +
           crlf;
    out += QLatin1String("    <guid isPermaLink=\"false\">") + item.guid +
           QLatin1String("</guid>") + crlf;
    if (!item.pubDate.isEmpty())
        out += QLatin1String("    <pubDate>") + item.pubDate + QLatin1String("</pubDate>") + crlf;
    out += QLatin1String("  </item>") + crlf;
}

} // namespace

RssFeed::RssFeed(PublishContext& context) : m_context(context) {}

std::optional<QString> RssFeed::GetXML(const QString& tag, const QString& xml, qint32& pos) {
    const qsizetype firstItem = xml.indexOf(QLatin1String("<item>"));
    if (firstItem >= 0 && pos < firstItem + 1)
        pos = static_cast<qint32>(firstItem + 1);

    // The opening tag, bare or with attributes ("<guid isPermaLink=...>").
    const QString open = QLatin1Char('<') + tag;
    qsizetype from = qMax<qsizetype>(pos - 1, 0);
    qsizetype contentStart = -1;
    while (contentStart < 0) {
        const qsizetype a = xml.indexOf(open, from);
        if (a < 0)
            return std::nullopt;
        const qsizetype after = a + open.size();
        if (after < xml.size()) {
            const QChar next = xml.at(after);
            if (next == QLatin1Char('>')) {
                contentStart = after + 1;
            } else if (next.isSpace()) {
                const qsizetype close = xml.indexOf(QLatin1Char('>'), after);
                if (close < 0)
                    return std::nullopt;
                contentStart = close + 1;
            }
        }
        from = after;
    }
    // The closing tag outside any CDATA section: a description may quote "</description>".
    const QString close = QLatin1String("</") + tag + QLatin1Char('>');
    qsizetype b = -1;
    for (qsizetype search = contentStart;;) {
        b = xml.indexOf(close, search);
        if (b < 0)
            return std::nullopt;
        const qsizetype cdata = xml.indexOf(QLatin1String("<![CDATA["), search);
        if (cdata < 0 || cdata > b)
            break;
        const qsizetype cdataEnd = xml.indexOf(QLatin1String("]]>"), cdata + 9);
        if (cdataEnd < 0)
            return std::nullopt;
        search = cdataEnd + 3;
    }
    pos = static_cast<qint32>(b + 1);
    return xml.mid(contentStart, b - contentStart);
}

bool RssFeed::GenXML(QString& newCont, const QString& newTit, const QString& newBkmrk,
                     const QString& oldIndex) {
    return generate(&newCont, newTit, newBkmrk, oldIndex);
}

std::optional<QString> RssFeed::feedText(QString& newCont, const QString& newTit,
                                         const QString& newBkmrk) {
    QString text;
    if (!generate(&newCont, newTit, newBkmrk, QString(), &text))
        return std::nullopt;
    return text;
}

bool RssFeed::GenXML(const QString& oldIndex) {
    return generate(nullptr, QString(), QString(), oldIndex);
}

bool RssFeed::generate(QString* newCont, const QString& newTit, const QString& newBkmrk,
                       const QString& oldIndex, QString* textOnly) {
    const PublicValues& v = m_context.values;
    const QString path = v.blogTarget(leafName());
    const QString url = xmlText(toPageText(v.blogfolurl));
    const QString ext = toPageText(v.ext);
    const QString indexPage = toPageText(v.indx) + QLatin1Char('.') + ext;
    const QString blogmonth = toPageText(m_context.session.blogmonth);

    // The summary is changed before anything can fail, so the caller always gets it in the
    // form the feed would hold.
    const bool withNew = newCont && !newCont->isEmpty();
    if (withNew) {
        *newCont = toPageText(*newCont);
        replaceAll(*newCont, QStringLiteral("<item>"), QStringLiteral("&lt;item&gt;"));
        replaceAll(*newCont, QStringLiteral("<![CDATA["), QStringLiteral("&lt;![CDATA["));
    }

    try {
        QString old;
        try {
            old = GetFileContents(path);
        } catch (const FileError& e) {
            throw FeedFailure{e.message(), ReadFailed};
        }

        QList<Item> items;
        const int keepOld = withNew ? maxItems - 1 : maxItems;
        qint32 pos = 1;
        // Only the program writes between items, so a comment opened there is the one that
        // holds the hidden items (an entry's own comments stand inside its description).
        bool inComment = false;
        bool escapedComment = false;
        while (items.size() < keepOld && old.indexOf(QLatin1String("<item>"), pos - 1) >= 0) {
            const qsizetype itemStart = old.indexOf(QLatin1String("<item>"), pos - 1);
            const QStringView gap = QStringView(old).mid(pos - 1, itemStart - (pos - 1));
            if (const qsizetype opening = gap.indexOf(QLatin1String("<!--")); opening >= 0) {
                inComment = true;
                escapedComment = gap.mid(opening).startsWith(hiddenOpening);
            }
            if (gap.contains(QLatin1String("-->")))
                inComment = false;
            Item item;
            const std::pair<const char*, QString*> fields[] = {{"title", &item.title},
                                                               {"link", &item.link},
                                                               {"description", &item.description},
                                                               {"guid", &item.guid}};
            for (const auto& [tag, field] : fields) {
                const std::optional<QString> text = GetXML(QLatin1String(tag), old, pos);
                if (!text) {
                    throw FeedFailure{QStringLiteral("'%1': item %2 has no complete <%3> element")
                                          .arg(path)
                                          .arg(items.size() + 1)
                                          .arg(QLatin1String(tag)),
                                      Malformed};
                }
                // A feed written before such text was left out stays readable from now on.
                *field = withoutXmlForbidden(*text);
            }
            // A date is taken only from the item's own end, never from a later item.
            const qsizetype end = old.indexOf(QLatin1String("</item>"), pos - 1);
            const qsizetype date = old.indexOf(QLatin1String("<pubDate>"), pos - 1);
            if (date >= 0 && (end < 0 || date < end)) {
                qint32 datePos = pos;
                const std::optional<QString> text = GetXML(QStringLiteral("pubDate"), old, datePos);
                if (text && (end < 0 || datePos - 1 < end))
                    item.pubDate = withoutXmlForbidden(*text);
            }
            if (inComment) {
                for (QString* field :
                     {&item.title, &item.link, &item.description, &item.guid, &item.pubDate})
                    *field = unhide(*field, escapedComment);
            }
            items.append(item);
        }
        upgradeBareGuids(items);

        if (withNew) {
            QSet<QString> taken;
            for (const Item& item : items)
                taken.insert(item.guid);
            const QDateTime now = m_context.clock.now();
            const QString bookmark = toPageText(newBkmrk);
            Item item;
            item.title = toPageText(newTit);
            item.link = url + QLatin1Char('/') + indexPage + QLatin1Char('#') + bookmark;
            QString content = *newCont;
            // "]]>" would end the section early; split it across two sections instead.
            replaceAll(content, QStringLiteral("]]>"), QStringLiteral("]]]]><![CDATA[>"));
            // A closing description tag in the entry would end the item's description when
            // the feed is read back; split across two sections it reads the same to readers.
            replaceAll(content, QStringLiteral("</description>"),
                       QStringLiteral("<]]><![CDATA[/description>"));
            item.description = QLatin1String("<![CDATA[") + content + QLatin1String("]]>");
            item.guid = uniqueGuid(blogmonth + QLatin1Char('#') + bookmark,
                                   now.toString(QStringLiteral("yyyyMMdd'T'HHmmss")), taken);
            item.pubDate = rfc822(now);
            items.prepend(item);
        }

        QString out;
        out.reserve(old.size() + 4096);
        out += QLatin1String("<?xml version=\"1.0\" encoding=\"ISO-8859-1\" ?>") + crlf;
        out += QLatin1String("<rss version=\"2.0\" xmlns:atom=\"http://www.w3.org/2005/Atom\">") +
               crlf;
        out += crlf;
        out += QLatin1String("<channel>") + crlf;
        // Readers need a title: without one set, the blog's address names the feed.
        QString title = feedTitle(toPageText(v.rsstitle));
        if (title.trimmed().isEmpty())
            title = url.isEmpty() ? QStringLiteral("Blog") : url;
        out += QLatin1String("  <title>") + title + QLatin1String("</title>") + crlf;
        out += QLatin1String("  <link>") + url + QLatin1String("</link>") + crlf;
        out += QLatin1String("  <description>The latest entries of ") + title +
               QLatin1String("</description>") + crlf;
        out += QLatin1String("  <language>") + xmlText(feedLanguage(v.rsslanguage)) +
               QLatin1String("</language>") + crlf;
        out += QLatin1String("  <lastBuildDate>") + rfc822(m_context.clock.now()) +
               QLatin1String("</lastBuildDate>") + crlf;
        if (!url.isEmpty())
            out += QLatin1String("  <atom:link href=\"") + url + QLatin1Char('/') + leafName() +
                   QLatin1String("\" rel=\"self\" type=\"application/rss+xml\" />") + crlf;

        const qsizetype visible = qMax<qsizetype>(0, v.rssentries);
        bool hidden = false;
        const QString formerIndex = toPageText(oldIndex);
        for (qsizetype i = 0; i < items.size(); ++i) {
            if (i == visible) {
                out += hiddenOpening + crlf;
                hidden = true;
            }
            Item item = items[i];
            replaceAll(item.link, formerIndex, indexPage);
            // Once its month is over, an item links to its month's archive page.
            const QString month = monthOf(item.guid);
            if (month != blogmonth)
                replaceAll(item.link, indexPage, month + QLatin1Char('.') + ext);
            if (hidden) {
                for (QString* field :
                     {&item.title, &item.link, &item.description, &item.guid, &item.pubDate})
                    *field = hide(*field);
            }
            appendItem(out, item);
        }
        if (hidden)
            out += QLatin1String("-->") + crlf;
        out += QLatin1String("</channel>") + crlf;
        out += crlf;
        out += QLatin1String("</rss>") + crlf;

        if (textOnly) {
            *textOnly = out;
            return true;
        }
        try {
            WriteFileContents(out, path, m_context.files);
        } catch (const FileError& e) {
            throw FeedFailure{e.message(), WriteFailed};
        }
    } catch (const FeedFailure& failure) {
        m_context.ui.message(
            MsgIcon::Critical, QStringLiteral("Generate XML Error"),
            QStringLiteral("An error occurred when attempting to generate the RSS XML file - ") +
                failure.description + QStringLiteral(", ") + QString::number(failure.number));
        return false;
    }
    m_context.uploads.FTP(leafName());
    return true;
}

} // namespace inkwick
