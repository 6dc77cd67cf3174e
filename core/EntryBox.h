// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QList>
#include <QString>

namespace inkwick {

// A part of the entry text: its start and its length, in the box's positions.
struct TextSpan {
    int start = 0;
    int length = 0;
    bool operator==(const TextSpan&) const = default;
};

// The entry text box as the commands see it. Line breaks are CR LF and count as two
// characters in positions; positions are 0-based. Setting the start puts the caret there
// with nothing selected; lengths and starts beyond the text are clamped to it.
class EntryBox {
public:
    virtual ~EntryBox() = default;

    virtual QString text() const = 0;
    // Replaces the whole text. The box may apply it as the smallest edit, so its undo
    // history and scroll position survive; the caret goes to 0 unless set afterwards.
    virtual void setText(const QString& text) = 0;

    virtual int selStart() const = 0;
    virtual void setSelStart(int start) = 0;
    virtual int selLength() const = 0;
    virtual void setSelLength(int length) = 0;
    virtual QString selText() const = 0;
    // Replaces the selection; the caret ends behind the written text, nothing selected.
    virtual void setSelText(const QString& text) = 0;

    virtual void setFocus() = 0;
    virtual bool isReadOnly() const = 0;
    virtual void setReadOnly(bool readOnly) = 0;

    // Brackets several edits that should undo as one step. Boxes without undo ignore it.
    virtual void beginEditBlock() {}
    virtual void endEditBlock() {}

    // The parts of the text where two spaces in a row may have appeared since the last call,
    // in ascending order; a run of spaces may go on beyond a part. A box that does not follow
    // its changes reports the whole text every time.
    virtual QList<TextSpan> takeSpaceChanges() {
        return {TextSpan{0, static_cast<int>(text().size())}};
    }

    // Marks parts of the text for the writer to see (what the HTML check found); marks stay
    // with their text through later edits, and an empty list takes them away. A box that
    // shows nothing keeps nothing.
    virtual void setMarks(const QList<TextSpan>& marks) { static_cast<void>(marks); }

    // Part of the text, clamped to it.
    virtual QString textSpan(int start, int length) const { return text().mid(start, length); }

    // Replaces a part of the text as one edit. The selection stays where it was in the text
    // around the part: an end in front of the part or at its start stays, one behind the part
    // moves by the change in length, one inside it goes to the end of the new part.
    virtual void replaceSpan(int start, int length, const QString& with) {
        const int end = start + length;
        const auto moved = [&](int p) {
            if (p <= start)
                return p;
            if (p >= end)
                return p + static_cast<int>(with.size()) - length;
            return start + static_cast<int>(with.size());
        };
        const int from = moved(selStart());
        const int to = moved(selStart() + selLength());
        QString all = text();
        all.replace(start, length, with);
        setText(all);
        setSelStart(from);
        setSelLength(to - from);
    }
};

// Groups the edits of one command into one undo step for as long as it lives.
class EditBlock {
public:
    explicit EditBlock(EntryBox& box) : m_box(box) { m_box.beginEditBlock(); }
    ~EditBlock() { m_box.endEditBlock(); }
    EditBlock(const EditBlock&) = delete;
    EditBlock& operator=(const EditBlock&) = delete;

private:
    EntryBox& m_box;
};

} // namespace inkwick
