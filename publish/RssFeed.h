// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/FileBytes.h"
#include "publish/PublishContext.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QtGlobal>
#include <optional>

namespace inkwick {

// "rss.xml", the blog's RSS 2.0 feed. The feed is its own store of past entries: every
// regeneration reads the items back out of the file, puts the new one in front and writes
// the whole file again. The newest `rssentries` items are visible; older ones stay inside
// an XML comment, up to maxItems in all.
class RssFeed {
public:
    static constexpr int maxItems = 99;

    // Numbers shown with a failure in the "Generate XML Error" message.
    enum ErrorNumber { ReadFailed = 1, Malformed = 2, WriteFailed = 3 };

    explicit RssFeed(PublishContext& context);

    static QString leafName() { return QStringLiteral("rss.xml"); }

    // The text of the next `tag` element at or after pos (counted from 1, and never before
    // the first "<item>", so the channel's own title and link are not taken for an item's).
    // pos moves on to the closing tag. The opening tag may carry attributes. Nothing when
    // either tag is missing.
    static std::optional<QString> GetXML(const QString& tag, const QString& xml, qint32& pos);

    // Regenerates the feed with a new item in front made of newCont (the summary), newTit
    // and newBkmrk. newCont is changed as it goes into the feed: made ASCII, and every
    // "<item>" and "<![CDATA[" in it defused, so the feed still reads back item by item.
    // oldIndex, when given, is a former index page name (e.g. "index.php") that every link
    // leaves for the current one. Any failure is shown as "Generate XML Error" and leaves
    // rss.xml as it was; returns whether the feed was written (and listed for upload).
    bool GenXML(QString& newCont, const QString& newTit, const QString& newBkmrk,
                const QString& oldIndex = QString());
    // How the new feed is made from the old one. Rebuilt reads every item back out of it and
    // writes them all again, which any feed can take. Spliced works on the old feed's bytes,
    // taking over every item that stays as it is and writing only what changes (the new item,
    // the item that moves into the comment, links that follow an archived index page), and
    // is taken only when every item reads back as this program writes it; both give the same
    // bytes. Best splices where it can and rebuilds otherwise.
    enum class Method { Best, Spliced, Rebuilt };

    // A feed's bytes as pieces laid end to end, for a writer that takes them so: what the
    // splice takes over stands as views into the old feed's bytes, and `held` keeps those
    // and the bytes written anew alive for as long as the pieces are used.
    struct Text {
        BytePieces pieces;
        QList<QByteArray> held;
        // All of it in one buffer (shared, not copied, when it is one piece already).
        QByteArray joined() const;
    };
    // The bytes GenXML(newCont, ..., oldIndex) would write, for a caller that writes them
    // itself; newCont is changed the same way. A failure is shown as GenXML shows it and gives
    // nothing; so does Spliced, silently, for a feed that is not in the shape it takes.
    std::optional<Text> feedText(QString& newCont, const QString& newTit, const QString& newBkmrk,
                                 Method method = Method::Best, const QString& oldIndex = QString());
    // The whole entry, its links absolute, that the next new item carries in content:encoded
    // beside the summary; empty (as at first) for the summary alone.
    void setWholeEntry(const QString& entry) { m_wholeEntry = entry; }

    // Regenerates the feed without a new item: links follow the current index page name
    // and extension (and leave oldIndex), the title and the visible count take effect.
    bool GenXML(const QString& oldIndex = QString());

    // The feed with the item of one published entry corrected: given a summary, the item
    // gets it as its description and keeps its title, link, guid and date; without one it is
    // taken out and the first hidden item comes into view. The item is the entry's month's
    // one whose link leads to the anchor: the occurrence-th of them, newest first, when the
    // page has `sameAnchor` entries with that anchor. Every other item stays as it stands.
    // An item that carries the whole entry gets the one setWholeEntry gave.
    enum class Correction {
        Changed,    // `text` is the new feed
        NoItem,     // no item is the entry's (it has left the feed, or there is no feed)
        InDoubt,    // which item is the entry's cannot be told
        Unreadable, // the feed cannot be read; `reason` says why
    };
    struct Corrected {
        Correction result = Correction::NoItem;
        Text text;
        QString reason;
    };
    // Throws FileError when the feed cannot be read.
    Corrected corrected(const QString& month, const QString& anchor, int occurrence, int sameAnchor,
                        const QString* summary);

private:
    // With textOnly, the feed goes there instead of into the file (and is not listed).
    bool generate(QString* newCont, const QString& newTit, const QString& newBkmrk,
                  const QString& oldIndex, Text* textOnly = nullptr, Method method = Method::Best);

    PublishContext& m_context;
    QString m_wholeEntry;
};

} // namespace inkwick
