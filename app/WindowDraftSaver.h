// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/DraftSaver.h"

#include <QMetaObject>
#include <functional>

class QMainWindow;

namespace inkwick {

class EntryEdit;

// The draft saver of a main window: it keeps the entry box's text saved through `write` and
// tells a save that fails in the window's status bar (the label "lblDraftProblem"), which is
// there only while it has something to say.
class WindowDraftSaver final : public DraftSaver {
public:
    WindowDraftSaver(QMainWindow& window, EntryEdit& entry,
                     std::function<void(const QString&)> write);
    // The entry box outlives the saver while the window goes: it must not call it any more.
    ~WindowDraftSaver();

private:
    QMetaObject::Connection m_changes;
};

} // namespace inkwick
