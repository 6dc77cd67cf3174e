// SPDX-License-Identifier: GPL-3.0-or-later
#include "editor/EntryKeys.h"

#include <algorithm>

namespace inkwick::keys {

void KeyDown(EntryBox& entry, QKeyCombination key, bool autoBR) {
    if (!autoBR || (key.key() != Qt::Key_Return && key.key() != Qt::Key_Enter))
        return;
    // Only these three count; the keypad and Meta make no difference.
    const Qt::KeyboardModifiers held =
        key.keyboardModifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier);
    if (held != Qt::ShiftModifier && held != Qt::ControlModifier)
        entry.setSelText(QStringLiteral("<br>"));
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
