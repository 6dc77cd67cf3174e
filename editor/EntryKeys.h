// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/EntryBox.h"
#include "editor/EditorCommand.h"

#include <QStringView>
#include <Qt>

#include <vector>

namespace inkwick {

// Keyboard handling of the entry box as plain functions. Key codes are Windows
// virtual-key codes (F4 115, comma 188, Enter 13, digits of the main row 48-57, keypad
// digits 96-105); modifier states are the bit set Shift 1, Ctrl 2, Alt 4.
namespace keys {

inline constexpr int Shift = 1;
inline constexpr int Ctrl = 2;
inline constexpr int Alt = 4;
inline constexpr int Enter = 13;
inline constexpr int Space = 32;

// The virtual-key code of a Qt key (0 for keys without one) and the modifier bit set.
int keyCode(int qtKey, Qt::KeyboardModifiers modifiers);
int shiftState(Qt::KeyboardModifiers modifiers);

// The command a key runs when the modifier state is exactly Ctrl; None otherwise.
EditorCommand shortcutFor(int keyCode, int shift);

// A key going down. With exactly Ctrl held it only looks up the shortcut and returns its
// command (the caller runs it). Otherwise, with autoBR on, Enter without exactly Shift
// writes "<br>" over the selection; the caller then breaks the line. Returns None then.
EditorCommand KeyDown(EntryBox& entry, int keyCode, int shift, bool autoBR);

// A typed character. With autoNbsp on, a space is written over the selection and every
// pair of spaces in the whole text becomes "&nbsp; " (see convertSpacePairs); the result is
// then 0, meaning the box must not add the space itself. Otherwise the character is
// returned unchanged. The whole change is one undo step.
int KeyPress(EntryBox& entry, int keyAscii, bool autoNbsp);

// Every pair of spaces in the text becomes "&nbsp; ", as one pass from the left over the
// whole text would make it. Such a pass pairs the spaces of each run of spaces from its
// start, so only runs of two or more change, and only those the box reports as changed
// since the last conversion are looked at. The caret moves only with the text in front of
// it, and from between the two spaces of a pair to behind its "&nbsp; ", so it stays behind
// the space just typed.
void convertSpacePairs(EntryBox& entry);

// The runs of two or more spaces in a text, as (start, length).
struct SpaceRun {
    int start = 0;
    int length = 0;
};
std::vector<SpaceRun> spaceRuns(QStringView text);

} // namespace keys
} // namespace inkwick
