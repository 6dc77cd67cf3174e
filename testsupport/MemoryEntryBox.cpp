// SPDX-License-Identifier: GPL-3.0-or-later
#include "testsupport/MemoryEntryBox.h"

#include <algorithm>

namespace inkwick::test {

// Keeps m_start and m_length within the text after every change, so selText() and setSelText() can
// use them unchecked.
void MemoryEntryBox::setText(const QString& text) {
    m_text = text;
    m_start = 0;
    m_length = 0;
}

void MemoryEntryBox::setSelStart(int start) {
    m_start = std::clamp(start, 0, static_cast<int>(m_text.size()));
    m_length = 0;
}

void MemoryEntryBox::setSelLength(int length) {
    // With 10 characters and the start at 8, a length of 5 becomes 2.
    m_length = std::clamp(length, 0, static_cast<int>(m_text.size()) - m_start);
}

void MemoryEntryBox::setSelText(const QString& text) {
    m_text.replace(m_start, m_length, text);
    m_start += static_cast<int>(text.size());
    m_length = 0;
}

void MemoryEntryBox::select(int start, int length) {
    // The start goes first, because setting it clears the length.
    setSelStart(start);
    setSelLength(length);
}

} // namespace inkwick::test
