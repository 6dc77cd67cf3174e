// SPDX-License-Identifier: GPL-3.0-or-later
#include "editor/EntryKeys.h"

#include <algorithm>
#include <array>
#include <utility>

namespace inkwick::keys {

// Translates Qt keys and modifiers into numeric codes, maps Ctrl codes to commands, and turns
// pairs of spaces into "&nbsp; ". EntryEdit decides which keys to take with the same translation
// and table that KeyDown uses to pick the command, so the two agree. KeyPress writes a typed space
// into the entry, which notes where runs of spaces appear, and convertSpacePairs collects those
// notes. Nothing is kept here between calls; the pending spans live in the entry.
int keyCode(int qtKey, Qt::KeyboardModifiers modifiers) {
    const bool keypad = modifiers.testFlag(Qt::KeypadModifier);
    // The keypad flag tells the two sets of digits apart: 5 gives 53 on the main row and 101 on
    // the keypad.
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
    // Off the keypad the asterisk yields 0, which matches no entry of the shortcut table.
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
    // The whole state must equal Ctrl, so Ctrl+Shift+B finds no command.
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
    // Returns even without a match, so Ctrl+Enter never gets the automatic "<br>".
    if (shift == Ctrl)
        return shortcutFor(keyCode, shift);
    // Writes only the tag, over any selection; EntryEdit adds the line break after it in the same
    // edit block. Shift+Enter gets the break without the tag.
    if (autoBR && shift != Shift && keyCode == Enter)
        entry.setSelText(QStringLiteral("<br>"));
    return EditorCommand::None;
}

int KeyPress(EntryBox& entry, int keyAscii, bool autoNbsp) {
    if (!autoNbsp || keyAscii != Space)
        return keyAscii;
    // The entry must already hold the space when pairs are looked for, so it is written here, and
    // returning 0 stops the box from adding it again. The block makes the space and its conversion
    // one undo step. After "a&nbsp; " a further space pairs with the last one and gives
    // "a&nbsp;&nbsp; ".
    EditBlock block(entry);
    entry.setSelText(QStringLiteral(" "));
    convertSpacePairs(entry);
    return 0;
}

// Runs come in rising order without overlap, single spaces left out: "a", three spaces, "b", two
// spaces gives {1, 3} and {5, 2}.
std::vector<SpaceRun> spaceRuns(QStringView text) {
    std::vector<SpaceRun> runs;
    const qsizetype size = text.size();
    for (qsizetype i = text.indexOf(u"  "); i >= 0 && i < size; i = text.indexOf(u"  ", i)) {
        qsizetype end = i + 2;
        while (end < size && text.at(end) == u' ')
            ++end;
        runs.push_back({static_cast<int>(i), static_cast<int>(end - i)});
        i = end;
    }
    return runs;
}

namespace {

// The span widened on both sides to the ends of the runs of spaces it touches.
TextSpan widenToRuns(const EntryBox& entry, TextSpan span) {
    // Reading in small pieces avoids copying a long entry for each typed space.
    constexpr int Chunk = 64;
    int start = span.start;
    while (start > 0) {
        const int n = std::min(start, Chunk);
        const QString before = entry.textSpan(start - n, n);
        qsizetype k = before.size();
        while (k > 0 && before.at(k - 1) == u' ')
            --k;
        start -= static_cast<int>(before.size() - k);
        // Stops at a character that is no space, or at a reply shorter than asked: an empty one
        // would leave start unchanged and loop forever.
        if (k > 0 || before.size() < n)
            break;
    }
    int end = span.start + span.length;
    for (;;) {
        const QString after = entry.textSpan(end, Chunk);
        qsizetype k = 0;
        while (k < after.size() && after.at(k) == u' ')
            ++k;
        end += static_cast<int>(k);
        if (k < Chunk)
            break;
    }
    return {start, end - start};
}

} // namespace

void convertSpacePairs(EntryBox& entry) {
    // Taken before any replacement, so runs that the replacements themselves cause to be noted
    // wait for the next call.
    const QList<TextSpan> changed = entry.takeSpaceChanges();
    std::vector<SpaceRun> runs;
    int scannedTo = -1;
    for (const TextSpan& part : changed) {
        const TextSpan wide = widenToRuns(entry, part);
        // Parts come in order; a run already found through the part before is skipped.
        const int from = std::max(wide.start, scannedTo);
        const int to = wide.start + wide.length;
        // Two parts can widen to the same run: {4, 2} and {7, 2} in a run from 4 to 10 both become
        // 4 to 10, and the second is dropped here instead of being converted twice.
        if (from >= to)
            continue;
        for (const SpaceRun& run : spaceRuns(entry.textSpan(from, to - from)))
            runs.push_back({from + run.start, run.length});
        scannedTo = to;
    }
    // From the last pair back, so the positions of those in front stay as they were. Pair by
    // pair, so a caret between the two spaces of a pair goes behind its "&nbsp; ".
    for (auto run = runs.rbegin(); run != runs.rend(); ++run) {
        // A run of 5 at 10 is replaced at 12, then at 10; its odd last space stays.
        for (int pair = run->length / 2 - 1; pair >= 0; --pair)
            entry.replaceSpan(run->start + 2 * pair, 2, QStringLiteral("&nbsp; "));
    }
}

} // namespace inkwick::keys
