// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/WindowDraftSaver.h"

#include "editor/EntryEdit.h"

#include <QLabel>
#include <QMainWindow>
#include <QStatusBar>

namespace inkwick {

namespace {

// Connects a DraftSaver to a main window: its hooks read the entry's text, pass it to the writer
// and show problems in the status bar, while text changes in the box are reported through
// changed(). The hooks keep a reference to the entry and pointers into the status bar, so they may
// run only while those exist.
DraftSaver::Hooks windowHooks(QMainWindow& window, EntryEdit& entry,
                              std::function<void(const QString&)> write) {
    QStatusBar* bar = window.statusBar();
    auto* label = new QLabel(bar);
    label->setObjectName(QStringLiteral("lblDraftProblem"));
    label->setWordWrap(true);
    bar->addWidget(label, 1);
    bar->hide();
    return {[&entry] { return entry.text(); }, std::move(write),
            [bar, label](const QString& problem) {
                label->setText(problem);
                // A note of what a command did may be showing meanwhile.
                bar->setVisible(!problem.isEmpty() || !bar->currentMessage().isEmpty());
            }};
}

} // namespace

WindowDraftSaver::WindowDraftSaver(QMainWindow& window, EntryEdit& entry,
                                   std::function<void(const QString&)> write)
    : DraftSaver(windowHooks(window, entry, std::move(write))),
      m_changes(QObject::connect(&entry, &EntryEdit::textChanged, [this] { changed(); })) {}

WindowDraftSaver::~WindowDraftSaver() {
    // The lambda was connected without a context object, so Qt does not end the connection with
    // the saver; the kept handle does.
    QObject::disconnect(m_changes);
}

} // namespace inkwick
