// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

namespace inkwick {

// The commands a key in the entry box can run, named after their buttons. The window runs
// the ones that open a dialog or import a picture; EditorCommands runs the rest.
enum class EditorCommand {
    None,
    Titleh4,
    Titleh5,
    LeftAngle,
    RightAngle,
    Quote,
    Amp,
    Copy,
    Pound,
    Bold,
    Italic,
    Underline,
    Left,
    Centre,
    Right,
    Sub,
    Sup,
    Table, // the window opens frmT
    Anchor,
    FindReplace, // the window opens frmReplace
    PictureFromFile,
    PictureFromClipboard,
};

} // namespace inkwick
