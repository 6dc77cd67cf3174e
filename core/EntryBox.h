#pragma once

#include <QString>

namespace inkwick {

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
