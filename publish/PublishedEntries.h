// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "publish/PublishContext.h"
#include "publish/PublishedEntry.h"

#include <QList>
#include <QString>
#include <QStringList>

namespace inkwick {

// Every entry on the blog: the index page's and every month page's, newest first, found by
// EntryShape. Pages are read one at a time; only what the list shows is kept.
class PublishedEntries {
public:
    explicit PublishedEntries(PublishContext& context);

    // faults, when given, gets a message for each page that could not be read.
    QList<PublishedEntry> list(QStringList* faults = nullptr) const;

    // The entries whose date, title, month or page hold every word of the filter, in any case.
    static QList<PublishedEntry> filtered(const QList<PublishedEntry>& entries,
                                          const QString& filter);

private:
    PublishContext& m_context;
};

} // namespace inkwick
