// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/PublicValues.h"

#include <QByteArray>
#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

namespace inkwick {

// "sitemap.xml", the list of the blog's pages for search engines (the sitemaps.org protocol,
// 0.9): the front page and every month page, each with the day of its last change. It names
// pages by their full addresses, so a blog without an address (the Blog URL in Options) has
// none. Written in the same transaction as the pages it lists; it changes only when a page
// does, so that it is sent to the server only then.
class Sitemap {
public:
    static QString leafName() { return QStringLiteral("sitemap.xml"); }

    // Whether the blog's address can name its pages: an http or https address with a host.
    static bool hasAddress(const PublicValues& values);

    // The sitemap of the index page and the month pages (archives only, in order), given as
    // leaf names. Pages in `changed` are dated `today`; the others keep the day the old
    // sitemap gave them, or `today` when it had none. Nothing without an address.
    static std::optional<QByteArray> text(const PublicValues& values, const QStringList& monthPages,
                                          const QStringList& changed, const QDate& today,
                                          const QByteArray& old);

    // The days of the old sitemap, by address.
    static QList<std::pair<QString, QString>> days(const QByteArray& old);
};

} // namespace inkwick
