// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

namespace inkwick::test {

struct FeedItem {
    QString title;
    QString link;
    QString description; // the text inside the CDATA sections
    QString guid;
    QString isPermaLink;
    QString pubDate;
    QString encoded;     // the whole entry of content:encoded, inside its CDATA sections
    bool hidden = false; // inside the comment that keeps old items
};

struct ParsedFeed {
    bool wellFormed = false;
    QString error;
    QString title;
    QString link;
    QString selfLink; // the atom:link with rel="self"
    int comments = 0;
    QList<FeedItem> items; // in file order

    int visibleCount() const;
    QStringList titles() const;
    QStringList guids() const;
    bool guidsUnique() const;
};

// Reads a feed as a feed reader would, with QXmlStreamReader; the comment that keeps the
// hidden items is read as XML too.
ParsedFeed parseFeed(const QByteArray& bytes);

bool isAscii(const QByteArray& bytes);

} // namespace inkwick::test
