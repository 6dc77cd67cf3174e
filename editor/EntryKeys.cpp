#include "editor/EntryKeys.h"

#include <array>
#include <utility>

namespace inkwick::keys {

int keyCode(int qtKey, Qt::KeyboardModifiers modifiers) {
    const bool keypad = modifiers.testFlag(Qt::KeypadModifier);
    if (qtKey >= Qt::Key_0 && qtKey <= Qt::Key_9)
        return (keypad ? 96 : 48) + (qtKey - Qt::Key_0);
    if (qtKey >= Qt::Key_A && qtKey <= Qt::Key_Z)
        return 65 + (qtKey - Qt::Key_A);
    if (qtKey >= Qt::Key_F1 && qtKey <= Qt::Key_F24)
        return 112 + (qtKey - Qt::Key_F1);
    switch (qtKey) {
    case Qt::Key_Backspace:
        return 8;
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
        return 9;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        return Enter;
    case Qt::Key_Shift:
        return 16;
    case Qt::Key_Control:
        return 17;
    case Qt::Key_Alt:
        return 18;
    case Qt::Key_Pause:
        return 19;
    case Qt::Key_CapsLock:
        return 20;
    case Qt::Key_Escape:
        return 27;
    case Qt::Key_Space:
        return Space;
    case Qt::Key_PageUp:
        return 33;
    case Qt::Key_PageDown:
        return 34;
    case Qt::Key_End:
        return 35;
    case Qt::Key_Home:
        return 36;
    case Qt::Key_Left:
        return 37;
    case Qt::Key_Up:
        return 38;
    case Qt::Key_Right:
        return 39;
    case Qt::Key_Down:
        return 40;
    case Qt::Key_Insert:
        return 45;
    case Qt::Key_Delete:
        return 46;
    case Qt::Key_Asterisk:
        return keypad ? 106 : 0;
    case Qt::Key_Plus:
        return keypad ? 107 : 187;
    case Qt::Key_Minus:
        return keypad ? 109 : 189;
    case Qt::Key_Period:
        return keypad ? 110 : 190;
    case Qt::Key_Slash:
        return keypad ? 111 : 191;
    case Qt::Key_Semicolon:
        return 186;
    case Qt::Key_Equal:
        return 187;
    case Qt::Key_Comma:
        return 188;
    case Qt::Key_QuoteLeft:
        return 192;
    case Qt::Key_BracketLeft:
        return 219;
    case Qt::Key_Backslash:
        return 220;
    case Qt::Key_BracketRight:
        return 221;
    case Qt::Key_Apostrophe:
        return 222;
    default:
        return 0;
    }
}

int shiftState(Qt::KeyboardModifiers modifiers) {
    return (modifiers.testFlag(Qt::ShiftModifier) ? Shift : 0) |
           (modifiers.testFlag(Qt::ControlModifier) ? Ctrl : 0) |
           (modifiers.testFlag(Qt::AltModifier) ? Alt : 0);
}

EditorCommand shortcutFor(int keyCode, int shift) {
    if (shift != Ctrl)
        return EditorCommand::None;
    // In the order the keys are tested.
    static constexpr std::array<std::pair<int, EditorCommand>, 21> table{{
        {115, EditorCommand::Titleh4},
        {116, EditorCommand::Titleh5},
        {68, EditorCommand::LeftAngle},
        {71, EditorCommand::RightAngle},
        {81, EditorCommand::Quote},
        {49, EditorCommand::Amp},
        {87, EditorCommand::Copy},
        {50, EditorCommand::Pound},
        {66, EditorCommand::Bold},
        {73, EditorCommand::Italic},
        {85, EditorCommand::Underline},
        {76, EditorCommand::Left},
        {69, EditorCommand::Centre},
        {82, EditorCommand::Right},
        {51, EditorCommand::Sub},
        {52, EditorCommand::Sup},
        {84, EditorCommand::Table},
        {75, EditorCommand::Anchor},
        {70, EditorCommand::FindReplace},
        {74, EditorCommand::PictureFromFile},
        {188, EditorCommand::PictureFromClipboard},
    }};
    for (const auto& [code, command] : table) {
        if (code == keyCode)
            return command;
    }
    return EditorCommand::None;
}

EditorCommand KeyDown(EntryBox& entry, int keyCode, int shift, bool autoBR) {
    if (shift == Ctrl)
        return shortcutFor(keyCode, shift);
    if (autoBR && shift != Shift && keyCode == Enter)
        entry.setSelText(QStringLiteral("<br>"));
    return EditorCommand::None;
}

int KeyPress(EntryBox& entry, int keyAscii, bool autoNbsp) {
    if (!autoNbsp || keyAscii != Space)
        return keyAscii;
    EditBlock block(entry);
    entry.setSelText(QStringLiteral(" "));
    const QString old = entry.text();
    const int caret = entry.selStart();
    QString changed = old;
    changed.replace(QStringLiteral("  "), QStringLiteral("&nbsp; "));
    if (changed != old) {
        entry.setText(changed);
        entry.setSelStart(caret + static_cast<int>(changed.size() - old.size()));
    }
    return 0;
}

} // namespace inkwick::keys
