// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/EntryBox.h"

#include <QKeyCombination>
#include <QStringView>

#include <vector>

namespace inkwick {

// Keyboard handling of the entry box as plain functions, on Qt's keys. The shortcuts of the
// entry's commands are not here: they are the keys of the window's command actions.
namespace keys {

// The character a typed space gives KeyPress.
inline constexpr int Space = 32;

// A key going down. With autoBR on, Enter (or the keypad's) writes "<br>" over the selection
// unless Shift alone or Ctrl alone is held; the caller then breaks the line.
void KeyDown(EntryBox& entry, QKeyCombination key, bool autoBR);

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
