// SPDX-License-Identifier: GPL-3.0-or-later
#include "publish/RssFeed.h"

#include "core/FileBytes.h"
#include "core/FileError.h"
#include "core/PageText.h"
#include "core/TextFile.h"
#include "publish/FeedBytes.h"
#include "publish/FrontPage.h"

#include <QByteArrayView>
#include <QList>
#include <QLocale>
#include <QSet>
#include <QXmlStreamReader>

#include <algorithm>
#include <cstring>
#include <functional>

namespace inkwick {

namespace {

const QLatin1String crlf("\r\n");

struct Item {
    QString title;
    QString link;
    QString description;
    QString guid;
    QString pubDate; // empty for items written before feeds carried dates
    QString encoded; // the whole entry, for items made while the feed carried it
};

const QLatin1String contentNamespace("xmlns:content=\"http://purl.org/rss/1.0/modules/content/\"");
const QLatin1String encodedTag("content:encoded");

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

QString uniqueGuid(const QString& wanted, const QString& stamp,
                   const std::function<bool(const QString&)>& taken) {
    if (!taken(wanted))
        return wanted;
    QString base = wanted;
    if (!stamp.isEmpty()) {
        base += QLatin1Char('_') + stamp;
        if (!taken(base))
            return base;
    }
    for (int n = 2;; ++n) {
        const QString candidate = base + QLatin1Char('_') + QString::number(n);
        if (!taken(candidate))
            return candidate;
    }
}

// "Thu, 17 Dec 2026 21:41:07 +0100": English names whatever the locale, as feeds need. Put
// together by hand for years of four digits, exactly as the C locale writes them: the locale
// parses the pattern and looks the names up on every call.
QString rfc822(const QDateTime& moment) {
    const int offset = moment.offsetFromUtc() / 60;
    const int minutes = qAbs(offset);
    const QDate date = moment.date();
    const QTime time = moment.time();
    QString text;
    if (date.isValid() && time.isValid() && date.year() >= 1000 && date.year() <= 9999) {
        static constexpr char days[7][4] = {"Mon", "Tue", "Wed", "Thu", "Fri", "Sat", "Sun"};
        static constexpr char months[12][4] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                               "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
        char out[32];
        char* p = out;
        const auto put = [&p](const char* what) {
            while (*what)
                *p++ = *what++;
        };
        const auto digits = [&p](int value, int count) {
            for (int k = count - 1; k >= 0; --k, value /= 10)
                p[k] = char('0' + value % 10);
            p += count;
        };
        put(days[date.dayOfWeek() - 1]);
        put(", ");
        digits(date.day(), 2);
        *p++ = ' ';
        put(months[date.month() - 1]);
        *p++ = ' ';
        digits(date.year(), 4);
        *p++ = ' ';
        digits(time.hour(), 2);
        *p++ = ':';
        digits(time.minute(), 2);
        *p++ = ':';
        digits(time.second(), 2);
        *p++ = ' ';
        text = QString::fromLatin1(out, p - out);
    } else {
        text = QLocale::c().toString(moment, QStringLiteral("ddd, dd MMM yyyy HH:mm:ss "));
    }
    return text + (offset < 0 ? QLatin1Char('-') : QLatin1Char('+')) +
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
    // Last, so that nothing the entry holds can be taken for one of the item's other elements.
    if (!item.encoded.isEmpty())
        out += QLatin1String("    <") + encodedTag + QLatin1Char('>') + item.encoded +
               QLatin1String("</") + encodedTag + QLatin1Char('>') + crlf;
    out += QLatin1String("  </item>") + crlf;
}

// The whole entry as an item's content:encoded: as for the summary, and the item's own end
// and the element's end tag kept out of it too.
QString encodedOf(const QString& wholeEntry) {
    QString whole = toPageText(wholeEntry);
    for (const auto& [what, with] :
         {std::pair{QStringLiteral("<item>"), QStringLiteral("&lt;item&gt;")},
          {QStringLiteral("</item>"), QStringLiteral("&lt;/item&gt;")},
          {QStringLiteral("<![CDATA["), QStringLiteral("&lt;![CDATA[")},
          {QStringLiteral("]]>"), QStringLiteral("]]]]><![CDATA[>")},
          {QStringLiteral("</content:encoded>"), QStringLiteral("<]]><![CDATA[/content:encoded>")}})
        replaceAll(whole, what, with);
    return QLatin1String("<![CDATA[") + whole + QLatin1String("]]>");
}

// The summary, as GenXML has changed it, as an item's description.
QString descriptionOf(QString content) {
    // "]]>" would end the section early; split it across two sections instead.
    replaceAll(content, QStringLiteral("]]>"), QStringLiteral("]]]]><![CDATA[>"));
    // A closing description tag in the entry would end the item's description when
    // the feed is read back; split across two sections it reads the same to readers.
    replaceAll(content, QStringLiteral("</description>"),
               QStringLiteral("<]]><![CDATA[/description>"));
    return QLatin1String("<![CDATA[") + content + QLatin1String("]]>");
}

namespace bytes = feedbytes;
using feedbytes::hiddenOpening;

// Whether a feed reader can read the bytes as XML.
bool readsAsXml(const QByteArray& bytes) {
    QXmlStreamReader xml(bytes);
    while (!xml.atEnd())
        xml.readNext();
    return !xml.hasError();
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

QByteArray RssFeed::Text::joined() const {
    if (pieces.size() == 1 && held.size() == 1 &&
        pieces.first().data() == held.first().constData() &&
        pieces.first().size() == held.first().size())
        return held.first();
    qsizetype size = 0;
    for (const QByteArrayView piece : pieces)
        size += piece.size();
    QByteArray out;
    out.reserve(size);
    for (const QByteArrayView piece : pieces)
        out.append(piece);
    return out;
}

std::optional<RssFeed::Text> RssFeed::feedText(QString& newCont, const QString& newTit,
                                               const QString& newBkmrk, Method method,
                                               const QString& oldIndex) {
    Text text;
    if (!generate(&newCont, newTit, newBkmrk, oldIndex, &text, method))
        return std::nullopt;
    return text;
}

bool RssFeed::GenXML(const QString& oldIndex) {
    return generate(nullptr, QString(), QString(), oldIndex);
}

bool RssFeed::generate(QString* newCont, const QString& newTit, const QString& newBkmrk,
                       const QString& oldIndex, Text* textOnly, Method method) {
    const PublicValues& v = m_context.values;
    const QString path = v.blogTarget(leafName());
    // Escaped for XML before letters outside ASCII become references, whose "&" must stay.
    const QString url = toPageText(xmlText(v.blogfolurl));
    const QString ext = toPageText(v.ext);
    const QString indexPage = toPageText(v.indx) + QLatin1Char('.') + ext;
    const QString blogmonth = toPageText(m_context.session.blogmonth);
    const QString formerIndex = toPageText(oldIndex);
    const qsizetype visible = qMax<qsizetype>(0, v.rssentries);

    // The summary is changed before anything can fail, so the caller always gets it in the
    // form the feed would hold.
    const bool withNew = newCont && !newCont->isEmpty();
    if (withNew) {
        *newCont = toPageText(*newCont);
        replaceAll(*newCont, QStringLiteral("<item>"), QStringLiteral("&lt;item&gt;"));
        replaceAll(*newCont, QStringLiteral("<![CDATA["), QStringLiteral("&lt;![CDATA["));
    }
    const int keepOld = withNew ? maxItems - 1 : maxItems;
    const QDateTime now = m_context.clock.now();
    const QString nowText = rfc822(now); // the feed's build date and the new item's

    // The channel's own lines, up to the first item; the same whichever way the items go.
    // The content namespace is declared only in a feed that has whole entries.
    const auto channelHead = [&](bool withEntries = false) {
        QString out;
        out += QLatin1String("<?xml version=\"1.0\" encoding=\"ISO-8859-1\" ?>") + crlf;
        out += QLatin1String("<rss version=\"2.0\" xmlns:atom=\"http://www.w3.org/2005/Atom\"");
        if (withEntries)
            out += QLatin1Char(' ') + contentNamespace;
        out += QLatin1Char('>') + crlf;
        out += crlf;
        out += QLatin1String("<channel>") + crlf;
        // Readers need a title: without one set, the blog's address names the feed.
        QString title = feedTitle(toPageText(v.rsstitle));
        if (title.trimmed().isEmpty())
            title = url.isEmpty() ? QStringLiteral("Blog") : url;
        out += QLatin1String("  <title>") + title + QLatin1String("</title>") + crlf;
        // The blog's front page, named where a plain host would list the folder instead.
        const QString front = FrontPage::address(v);
        const QString site =
            url.isEmpty() || front == QLatin1String(".") ? url : url + QLatin1Char('/') + front;
        out += QLatin1String("  <link>") + site + QLatin1String("</link>") + crlf;
        out += QLatin1String("  <description>The latest entries of ") + title +
               QLatin1String("</description>") + crlf;
        out += QLatin1String("  <language>") + toPageText(xmlText(feedLanguage(v.rsslanguage))) +
               QLatin1String("</language>") + crlf;
        out +=
            QLatin1String("  <lastBuildDate>") + nowText + QLatin1String("</lastBuildDate>") + crlf;
        if (!url.isEmpty())
            out += QLatin1String("  <atom:link href=\"") + url + QLatin1Char('/') + leafName() +
                   QLatin1String("\" rel=\"self\" type=\"application/rss+xml\" />") + crlf;
        return out;
    };
    // The new entry's item; its guid is one no item kept from the old feed has.
    const auto newItem = [&](const std::function<bool(const QString&)>& taken) {
        const QString bookmark = toPageText(newBkmrk);
        Item item;
        item.title = toPageText(newTit);
        item.link = url + QLatin1Char('/') + indexPage + QLatin1Char('#') + bookmark;
        item.description = descriptionOf(*newCont);
        if (!m_wholeEntry.isEmpty())
            item.encoded = encodedOf(m_wholeEntry);
        item.guid = uniqueGuid(blogmonth + QLatin1Char('#') + bookmark,
                               now.toString(QStringLiteral("yyyyMMdd'T'HHmmss")), taken);
        item.pubDate = nowText;
        return item;
    };
    const QLatin1String channelEnd("</channel>\r\n\r\n</rss>\r\n");

    // The old feed's bytes with the changes put in, when it is in the shape written here.
    const auto spliced = [&](const QByteArray& oldBytes) -> std::optional<Text> {
        const QByteArrayView old(oldBytes);
        // Whole entries go the long way, which reads them back.
        if ((withNew && !m_wholeEntry.isEmpty()) || findBytes(old, "<content:encoded>") >= 0)
            return std::nullopt;
        const std::optional<QList<bytes::OldItem>> read = bytes::readItems(old, keepOld);
        if (!read)
            return std::nullopt;
        const QList<bytes::OldItem>& items = *read;
        const auto text = [&](const bytes::Span& span) {
            return span.present() ? old.sliced(span.from, span.to - span.from) : QByteArrayView();
        };
        // Text the reading takes as it stands is not copied: it refers to the old feed's bytes,
        // which outlive everything here.
        const auto shownText = [&](const bytes::OldItem& item, const bytes::Span& span) {
            const QByteArrayView view = text(span);
            if (item.inComment && view.contains('%'))
                return bytes::shown(view);
            return QByteArray::fromRawData(view.data(), view.size());
        };
        QList<QByteArray> guids; // as the reading gives them
        guids.reserve(items.size());
        for (const bytes::OldItem& item : items)
            guids.append(shownText(item, item.guid));

        bytes::Splice out(oldBytes);
        out += channelHead().toLatin1();
        qsizetype index = 0; // in the new feed
        bool hidden = false;
        const auto next = [&] {
            if (index++ == visible) {
                out += QByteArrayView(hiddenOpening.data(), hiddenOpening.size());
                out += "\r\n";
                hidden = true;
            }
        };
        // An item written whole, in the comment when it stands there.
        const auto append = [&](bytes::Fields fields) {
            if (hidden) {
                for (QByteArray* field : {&fields.title, &fields.link, &fields.description,
                                          &fields.guid, &fields.pubDate})
                    *field = bytes::hidden(*field);
            }
            bytes::appendItem(out, fields);
        };
        if (withNew) {
            const Item item =
                newItem([&guids](const QString& guid) { return guids.contains(guid.toLatin1()); });
            next();
            append({item.title.toLatin1(),
                    item.link.toLatin1(),
                    item.description.toLatin1(),
                    item.guid.toLatin1(),
                    item.pubDate.toLatin1(),
                    {}});
        }
        const QByteArray former = formerIndex.toLatin1();
        const QByteArray current = indexPage.toLatin1();
        const QByteArray month = blogmonth.toLatin1();
        const QByteArray extension = '.' + ext.toLatin1();
        // The month's archive page, made again only when the month changes from one item to
        // the next (they come newest first, a month's items together).
        QByteArray archiveMonth;
        QByteArray archive;
        const auto archiveOf = [&](QByteArrayView itemMonth) -> QByteArrayView {
            if (archive.isEmpty() || archiveMonth != itemMonth) {
                archiveMonth = itemMonth.toByteArray();
                archive = archiveMonth + extension;
            }
            return archive;
        };
        // The link as the long way leaves it: off the former index page, and to the month's
        // archive once its month is over.
        const auto followed = [&](QByteArrayView link, QByteArrayView itemMonth) {
            QByteArray changed = link.toByteArray();
            bytes::replaceAll(changed, former, current);
            if (itemMonth != month)
                bytes::replaceAll(changed, current, archiveOf(itemMonth));
            return changed;
        };
        for (qsizetype i = 0; i < items.size(); ++i) {
            const bytes::OldItem& item = items[i];
            next();
            QByteArray shownLink;
            QByteArrayView link = text(item.link);
            if (item.inComment && link.contains('%')) {
                shownLink = bytes::shown(link);
                link = shownLink;
            }
            const QByteArrayView itemMonth =
                QByteArrayView(guids[i]).first(qMin<qsizetype>(7, guids[i].size()));
            const bool linkChanges = (!former.isEmpty() && findBytes(link, former) >= 0) ||
                                     (itemMonth != month && findBytes(link, current) >= 0);
            if (item.start >= 0 && item.inComment == hidden && !linkChanges) {
                out.take(item.start, item.end);
                continue;
            }
            if (item.start >= 0 && item.inComment == hidden) {
                // Only the link changes: the rest of the item's lines stay as they stand, and the
                // new link goes straight into the feed (a new month changes every one).
                out.take(item.start, item.link.from);
                QByteArray offFormer;
                if (!former.isEmpty() && findBytes(link, former) >= 0) {
                    offFormer = link.toByteArray();
                    bytes::replaceAll(offFormer, former, current);
                    link = offFormer;
                }
                if (itemMonth != month)
                    bytes::appendReplaced(out, link, current, archiveOf(itemMonth), hidden);
                else
                    bytes::appendReplaced(out, link, {}, {}, hidden);
                out.take(item.link.to, item.end);
                continue;
            }
            append({shownText(item, item.title), followed(link, itemMonth),
                    shownText(item, item.description), guids[i], shownText(item, item.pubDate),
                    shownText(item, item.encoded)});
        }
        if (hidden)
            out += "-->\r\n";
        out += QByteArrayView(channelEnd.data(), channelEnd.size());
        return std::move(out).text();
    };

    // Every item read back and written again: what any feed can take.
    const auto rebuilt = [&](const QString& old) {
        QList<Item> items;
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
                    throw FileError::inContent(
                        path, QStringLiteral("'%1': item %2 has no complete <%3> element")
                                  .arg(path)
                                  .arg(items.size() + 1)
                                  .arg(QLatin1String(tag)))
                        .withNumber(Malformed);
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
            // The whole entry stands last in its item; reading it moves on past it.
            const qsizetype encoded = old.indexOf(QLatin1String("<content:encoded>"), pos - 1);
            if (encoded >= 0 && (end < 0 || encoded < end)) {
                qint32 encodedPos = pos;
                const std::optional<QString> text = GetXML(encodedTag, old, encodedPos);
                if (text) {
                    item.encoded = withoutXmlForbidden(*text);
                    pos = encodedPos;
                }
            }
            if (inComment) {
                for (QString* field : {&item.title, &item.link, &item.description, &item.guid,
                                       &item.pubDate, &item.encoded})
                    *field = unhide(*field, escapedComment);
            }
            items.append(item);
        }
        // Every guid stays as the old feed has it, the bare months of the first feeds and
        // repeats among them too: readers know the items by their guids, and one changed is a
        // new item to them. Only the new item gets a guid, one no old item has.

        if (withNew) {
            QSet<QString> taken;
            for (const Item& item : items)
                taken.insert(item.guid);
            items.prepend(newItem([&taken](const QString& guid) { return taken.contains(guid); }));
        }

        QString out;
        out.reserve(old.size() + 4096);
        out += channelHead(std::any_of(items.begin(), items.end(),
                                       [](const Item& item) { return !item.encoded.isEmpty(); }));
        bool hidden = false;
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
                for (QString* field : {&item.title, &item.link, &item.description, &item.guid,
                                       &item.pubDate, &item.encoded})
                    *field = hide(*field);
            }
            appendItem(out, item);
        }
        if (hidden)
            out += QLatin1String("-->") + crlf;
        out += channelEnd;
        const QByteArray bytes = fileBytesOf(out);
        return Text{{QByteArrayView(bytes)}, {bytes}};
    };

    try {
        QByteArray old;
        try {
            old = v.readBlogFile(leafName());
        } catch (const FileError& e) {
            throw e.withNumber(ReadFailed);
        }
        std::optional<Text> out;
        if (method != Method::Rebuilt)
            out = spliced(old);
        if (!out && method == Method::Spliced)
            return false;
        if (!out) {
            out = rebuilt(QString::fromLatin1(old));
            // The reading takes an element's text up to the first closing tag of its name, so
            // a text holding an element of that name, or a comment or instruction with the tag
            // in it, is cut short and would be written back broken. A feed that readers can
            // read is never replaced by one they cannot.
            if (!readsAsXml(out->joined()) && readsAsXml(old)) {
                throw FileError::inContent(
                    path,
                    QStringLiteral("'%1': its items could not be written back as valid XML "
                                   "(markup in an item's text, such as a comment, may be taken "
                                   "for the text's end), so the file was left as it was")
                        .arg(path))
                    .withNumber(Malformed);
            }
        }

        if (textOnly) {
            *textOnly = *std::move(out);
            return true;
        }
        try {
            writeFileBytes(out->joined(), path, m_context.files);
        } catch (const FileError& e) {
            throw e.withNumber(WriteFailed);
        }
    } catch (const FileError& failure) {
        // Every failure in here carries the feed's own number (ErrorNumber).
        failure.tell(m_context.ui, MsgIcon::Critical, QStringLiteral("Generate XML Error"),
                     QStringLiteral("An error occurred when attempting to generate the RSS XML "
                                    "file - "),
                     QStringLiteral(", ") + QString::number(failure.number()));
        return false;
    }
    m_context.uploads.add(leafName());
    return true;
}

RssFeed::Corrected RssFeed::corrected(const QString& month, const QString& anchor, int occurrence,
                                      int sameAnchor, const QString* summary) {
    Corrected result;
    QByteArray old = m_context.values.readBlogFile(leafName());
    if (old.isEmpty())
        return result;
    // Every item as this program writes it, or the feed as a regeneration would write it (an
    // earlier version's): only then can the rest stand as it is.
    const auto readable = [](const std::optional<QList<bytes::OldItem>>& items) {
        return items && std::all_of(items->begin(), items->end(),
                                    [](const bytes::OldItem& item) { return item.start >= 0; });
    };
    std::optional<QList<bytes::OldItem>> items = bytes::readItems(old, maxItems);
    if (!readable(items)) {
        Text text;
        if (!generate(nullptr, QString(), QString(), QString(), &text, Method::Rebuilt)) {
            result.result = Correction::Unreadable;
            result.reason = QStringLiteral("its items cannot be read back");
            return result;
        }
        old = text.joined();
        items = bytes::readItems(old, maxItems);
        if (!readable(items)) {
            result.result = Correction::Unreadable;
            result.reason = QStringLiteral("its items cannot be read back");
            return result;
        }
    }
    const QByteArrayView view(old);
    const auto shownText = [&](const bytes::OldItem& item, const bytes::Span& span) {
        const QByteArrayView t =
            span.present() ? view.sliced(span.from, span.to - span.from) : QByteArrayView();
        return item.inComment ? bytes::shown(t) : t.toByteArray();
    };
    const QByteArray wantedMonth = month.toLatin1();
    const QByteArray fragment = '#' + toPageText(anchor).toLatin1();
    QList<qsizetype> matching;
    for (qsizetype i = 0; i < items->size(); ++i) {
        const bytes::OldItem& item = items->at(i);
        const QByteArray link = shownText(item, item.link);
        if (shownText(item, item.guid).left(7) == wantedMonth && link.endsWith(fragment))
            matching.append(i);
    }
    if (matching.isEmpty())
        return result;
    if (matching.size() != sameAnchor || occurrence >= matching.size()) {
        result.result = Correction::InDoubt;
        return result;
    }
    const qsizetype target = matching[occurrence];

    const bytes::OldItem& first = items->first();
    qsizetype areaStart = first.start;
    if (first.inComment)
        areaStart = old.lastIndexOf("<!--", first.start);
    const bytes::OldItem& last = items->last();
    qsizetype areaEnd = last.end;
    if (last.inComment) {
        const qsizetype close = old.indexOf("-->\r\n", last.end);
        areaEnd = close < 0 ? last.end : close + 5;
    }
    if (areaStart < 0)
        areaStart = first.start;

    const qsizetype visible = qMax<qsizetype>(0, m_context.values.rssentries);
    bytes::Splice out(old);
    out.take(0, areaStart);
    qsizetype index = 0;
    bool hidden = false;
    for (qsizetype i = 0; i < items->size(); ++i) {
        if (i == target && !summary)
            continue;
        if (index++ == visible) {
            out += QByteArrayView(feedbytes::hiddenOpening.data(), feedbytes::hiddenOpening.size());
            out += "\r\n";
            hidden = true;
        }
        const bytes::OldItem& item = items->at(i);
        if (i != target && item.inComment == hidden) {
            out.take(item.start, item.end);
            continue;
        }
        bytes::Fields fields{shownText(item, item.title),       shownText(item, item.link),
                             shownText(item, item.description), shownText(item, item.guid),
                             shownText(item, item.pubDate),     shownText(item, item.encoded)};
        if (i == target) {
            QString content = toPageText(*summary);
            replaceAll(content, QStringLiteral("<item>"), QStringLiteral("&lt;item&gt;"));
            replaceAll(content, QStringLiteral("<![CDATA["), QStringLiteral("&lt;![CDATA["));
            fields.description = descriptionOf(content).toLatin1();
            // An item that carries the whole entry carries the corrected one.
            if (item.encoded.present())
                fields.encoded = encodedOf(m_wholeEntry).toLatin1();
        }
        if (hidden) {
            for (QByteArray* field : {&fields.title, &fields.link, &fields.description,
                                      &fields.guid, &fields.pubDate, &fields.encoded})
                *field = bytes::hidden(*field);
        }
        bytes::appendItem(out, fields);
    }
    if (hidden)
        out += "-->\r\n";
    out.take(areaEnd, old.size());
    result.text = std::move(out).text();
    result.result = Correction::Changed;
    return result;
}

} // namespace inkwick
