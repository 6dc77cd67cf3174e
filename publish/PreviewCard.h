// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/PublicValues.h"

#include <QByteArray>
#include <QString>

#include <optional>

namespace inkwick {

// The page description and the preview card that chats, social networks and search engines
// show for a link to the blog: <meta name="description">, <link rel="canonical"> and the Open
// Graph properties og:title, og:type, og:url, og:description and og:image. They stand in the
// page's <head> between "<!--pagecard-->" and "<!--/pagecard-->", which the master
// index template has; a page made from a template without them is left as it is. Addresses
// need the blog's address: without it only the description, the title and the type are given.
class PreviewCard {
public:
    static constexpr QLatin1String opening{"<!--pagecard-->"};
    static constexpr QLatin1String closing{"<!--/pagecard-->"};

    // The card's place in a page (the bytes between the markers) and what goes there.
    struct Card {
        qsizetype from = 0;
        qsizetype to = 0;
        QByteArray lines;
    };
    // The index page's: the feed's description, the first picture of the newest entry. Nothing
    // for a page without the markers.
    static std::optional<Card> indexCard(const QByteArray& page, const PublicValues& values,
                                         const QString& newestEntry);
    // A month page's: its newest entry (the first after the place new entries go), its
    // opening words as plain text and its first picture.
    static std::optional<Card> monthCard(const QByteArray& page, const PublicValues& values,
                                         const QString& leaf);
    // The page with the card in its place; as it is without one.
    static QByteArray applied(const QByteArray& page, const std::optional<Card>& card);
    static QByteArray forIndexPage(const QByteArray& page, const PublicValues& values,
                                   const QString& newestEntry);
    static QByteArray forMonthPage(const QByteArray& page, const PublicValues& values,
                                   const QString& leaf);

    // The card's lines.
    static QString lines(const PublicValues& values, const QString& address, const QString& title,
                         const QString& description, const QString& picture);
    // Up to about 200 characters of the HTML's text, whole words, tags left out, white space
    // run together, "..." where it was cut.
    static QString plainText(const QString& html);
    // The newest entry of a page: what follows the place new entries go, to the entry's end.
    static QString newestEntry(const QByteArray& page);
    // The first picture's address (the src of the first <img>), empty without one.
    static QString firstPicture(const QString& html);
};

} // namespace inkwick
