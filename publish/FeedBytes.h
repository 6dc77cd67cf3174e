// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "publish/RssFeed.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QLatin1String>
#include <QList>

#include <optional>

// The feed as its bytes, for RssFeed's splice. A feed this program wrote is taken over where it
// stays the same: every item is found exactly as RssFeed's reading (GetXML) finds it, and each one
// that comes out unchanged is copied as it stands. What the reading would change in an item (text
// XML forbids, a comment of an earlier version) sends the feed the long way. Guids are taken over
// as they stand, whatever their form: readers know the items by them.
namespace inkwick::feedbytes {

// The opening of the comment the hidden items stand in: it says how their text is escaped.
inline constexpr QLatin1String
    hiddenOpening("<!-- older items, with \"%\" as %25 and \"-\" as %2D");

// Where a text stands in the old feed's bytes.
struct Span {
    qsizetype from = 0;
    qsizetype to = -1; // -1: absent
    bool present() const { return to >= 0; }
};

// One item of the old feed as the reading finds it.
struct OldItem {
    Span title, link, description, guid, pubDate;
    Span encoded; // the whole entry, on its line before the item's end, where an item has it
    bool inComment = false;
    qsizetype start = -1; // the item's lines as appendItem writes them, when they are so
    qsizetype end = -1;
};

struct Fields {
    QByteArray title, link, description, guid, pubDate;
    QByteArray encoded; // the whole entry's sections; empty for an item without it
};

// The new feed as it is put together: runs of the old feed's bytes, taken over where they
// stand, between the bytes written anew. Consecutive runs of the old feed (unchanged items
// one after the other) make one piece, and so do consecutive new bytes, which all go into
// one buffer: an item whose link alone changes owns only the new link. The pieces go out in
// one call, so many of them cost little more than few.
class Splice {
public:
    explicit Splice(const QByteArray& old) : m_old(old) {
        m_fresh.reserve(16 * 1024);
        m_runs.reserve(16);
    }

    // old[from, to) as it stands.
    void take(qsizetype from, qsizetype to) {
        if (to > from)
            extend(true, from, to);
    }
    Splice& operator+=(QByteArrayView bytes) {
        if (!bytes.isEmpty()) {
            const qsizetype from = m_fresh.size();
            m_fresh.append(bytes);
            extend(false, from, m_fresh.size());
        }
        return *this;
    }

    RssFeed::Text text() && {
        RssFeed::Text out;
        out.held = {m_old, std::move(m_fresh)};
        // The views point into the held arrays, which share their bytes and never change.
        const QByteArrayView old(out.held.at(0));
        const QByteArrayView fresh(out.held.at(1));
        out.pieces.reserve(m_runs.size());
        for (const Run& run : m_runs)
            out.pieces.append((run.old ? old : fresh).sliced(run.from, run.to - run.from));
        return out;
    }

private:
    struct Run {
        bool old;
        qsizetype from;
        qsizetype to;
    };
    void extend(bool old, qsizetype from, qsizetype to) {
        if (!m_runs.isEmpty() && m_runs.last().old == old && m_runs.last().to == from)
            m_runs.last().to = to;
        else
            m_runs.append({old, from, to});
    }

    QByteArray m_old;
    QByteArray m_fresh;
    QList<Run> m_runs;
};

// hide() and unhide() of escaped hidden text, on bytes.
QByteArray hidden(QByteArrayView text);
QByteArray shown(QByteArrayView text);
// QByteArray::replace, none when `what` is empty or not there.
void replaceAll(QByteArray& text, QByteArrayView what, QByteArrayView with);
// The text with every `what` in it replaced by `with`, hidden when hide is set, put straight
// into the feed.
void appendReplaced(Splice& out, QByteArrayView text, QByteArrayView what, QByteArrayView with,
                    bool hide);
// An item as the feed lays it out.
void appendItem(Splice& out, const Fields& item);
// The first keepOld items of the old feed, each found exactly as the long way finds it;
// nothing when an item is not in the shape the long way reads back as it stands.
std::optional<QList<OldItem>> readItems(QByteArrayView xml, int keepOld);

} // namespace inkwick::feedbytes
