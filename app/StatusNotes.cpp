// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/StatusNotes.h"

#include <QLabel>
#include <QMainWindow>
#include <QStatusBar>

namespace inkwick {

namespace {

// Shows a note in the window's status bar for 20 seconds, and hides the bar once the note is gone
// unless the label "lblDraftProblem" has text.
constexpr int ShownMs = 20000;

} // namespace

StatusNotes::StatusNotes(QMainWindow& window) : QObject(&window), m_window(window) {
    QStatusBar* bar = window.statusBar();
    connect(bar, &QStatusBar::messageChanged, this, [bar](const QString& message) {
        // Looked up at each change, so the label may be made after this object.
        const auto* problem = bar->findChild<QLabel*>(QStringLiteral("lblDraftProblem"));
        if (message.isEmpty() && (!problem || problem->text().isEmpty()))
            bar->hide(); // as the draft's line leaves it
    });
}

void StatusNotes::show(const QString& text) {
    QStatusBar* bar = m_window.statusBar();
    bar->show();
    bar->showMessage(text, ShownMs);
}

} // namespace inkwick
