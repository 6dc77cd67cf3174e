// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/EntryBox.h"

namespace inkwick::test {

// An entry box in memory with the text box's selection rules: starts and lengths are
// clamped to the text, setting the start drops the selection, writing the selected text
// leaves the caret behind it, replacing the whole text puts the caret at 0.
class MemoryEntryBox final : public EntryBox {
public:
    MemoryEntryBox() = default;
    explicit MemoryEntryBox(QString text) : m_text(std::move(text)) {}

    QString text() const override { return m_text; }
    void setText(const QString& text) override;
    int selStart() const override { return m_start; }
    void setSelStart(int start) override;
    int selLength() const override { return m_length; }
    void setSelLength(int length) override;
    QString selText() const override { return m_text.mid(m_start, m_length); }
    void setSelText(const QString& text) override;
    void setFocus() override { ++focusCount; }
    bool isReadOnly() const override { return m_readOnly; }
    void setReadOnly(bool readOnly) override { m_readOnly = readOnly; }
    void beginEditBlock() override { ++editBlocks; }
    void endEditBlock() override {}

    void setMarks(const QList<TextSpan>& shown) override { marks = shown; }

    // Selects [start, start + length).
    void select(int start, int length);

    int focusCount = 0;
    int editBlocks = 0;
    QList<TextSpan> marks;

private:
    QString m_text;
    int m_start = 0;
    int m_length = 0;
    bool m_readOnly = false;
};

} // namespace inkwick::test
