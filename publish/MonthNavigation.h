// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "publish/PublishContext.h"

#include <QString>
#include <QStringList>

namespace inkwick {

// "blognav.htm": links to every month page but the current one, grouped under year
// headings, newest first, behind a "Current Month" link to the front page (FrontPage).
class MonthNavigation {
public:
    explicit MonthNavigation(PublishContext& context);

    // The navigation text for the given month pages (ascending, the current month's last).
    QString text(const QStringList& monthPages) const;

    // Writes "blognav.htm" from the month pages now in the blog folder and lists it.
    // Throws FileError when it cannot be written.
    void blognav();

private:
    PublishContext& m_context;
};

} // namespace inkwick
