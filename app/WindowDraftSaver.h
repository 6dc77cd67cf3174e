#pragma once

#include "core/DraftSaver.h"

#include <functional>
#include <memory>

class QMainWindow;

namespace inkwick {

class EntryEdit;

// The draft saver of a main window: it keeps the entry box's text saved through `write` and
// tells a save that fails in the window's status bar (the label "lblDraftProblem"), which is
// there only while it has something to say.
std::unique_ptr<DraftSaver> makeWindowDraftSaver(QMainWindow& window, EntryEdit& entry,
                                                 std::function<void(const QString&)> write);

} // namespace inkwick
