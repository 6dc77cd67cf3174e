// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/EntryBox.h"
#include "editor/EntryKeys.h"

#include <QPlainTextEdit>
#include <QTextCursor>

#include <functional>
#include <vector>

namespace inkwick {

class EntryEvents;

// The entry text box. To the commands it is an EntryBox with CR LF line breaks that count
// as two characters in positions; inside, the document keeps one block per line, and
// positions are mapped both ways. Every line break that comes in (typed, pasted, set) is
// stored as a plain line break, so the text always reads back with CR LF.
//
// Keys, typed characters, clicks and double-clicks go to the EntryEvents the window sets.
// The actions added to the box (QWidget::addAction) are the window's commands: a key that an
// enabled one of them has runs it and never reaches the text, even where a plain text box
// has a use of its own for the key (Ctrl+A); only undo, redo and the clipboard keys stay the
// box's. Keypad keys are no command's.
class EntryEdit : public QPlainTextEdit, public EntryBox {
    Q_OBJECT
public:
    explicit EntryEdit(QWidget* parent = nullptr);

    void setEvents(EntryEvents* events) { m_events = events; }

    // Puts a saved entry into the box as fast as a plain text box takes it: no undo step,
    // the caret at the start. True when text() now gives exactly `text` back (its breaks
    // were all CR LF), so a caller need not read a long entry back to compare.
    bool load(const QString& text);

    // EntryBox
    QString text() const override;
    void setText(const QString& text) override;
    int selStart() const override;
    void setSelStart(int start) override;
    int selLength() const override;
    void setSelLength(int length) override;
    QString selText() const override;
    void setSelText(const QString& text) override;
    using QWidget::setFocus;
    void setFocus() override;
    bool isReadOnly() const override;
    void setReadOnly(bool readOnly) override;
    void beginEditBlock() override;
    void endEditBlock() override;
    QList<TextSpan> takeSpaceChanges() override;
    QString textSpan(int start, int length) const override;
    void replaceSpan(int start, int length, const QString& with) override;
    // A wavy underline under each part; the document moves them with its edits.
    void setMarks(const QList<TextSpan>& marks) override;
    // The marks as they stand now, in the entry's positions.
    QList<TextSpan> marks() const;

    // Adds the owner's items to the context menu; the cursor stands where the click was.
    std::function<void(QMenu& menu, const QTextCursor& at)> extendContextMenu;

    // Position mapping between the CR LF text and the document. A position between the CR
    // and the LF of a break maps to the end of its line.
    int toDocumentPosition(int entryPosition) const;
    int toEntryPosition(int documentPosition) const;

protected:
    bool event(QEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    void keyReleaseEvent(QKeyEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    void mouseDoubleClickEvent(QMouseEvent* e) override;
    void insertFromMimeData(const QMimeData* source) override;
    void contextMenuEvent(QContextMenuEvent* e) override;

private:
    // An enabled action added to the box has this key.
    bool isCommandKey(QKeyCombination key) const;
    int entryLength() const;
    QTextCursor caret() const;
    // The caret, kept here while an edit block is open: the box lays out the block's edits
    // only when it ends, and a caret it takes before then may lie past its old layout.
    void setCaret(const QTextCursor& c);
    // Notes the runs of two or more spaces in the document's [from, to), widened by one
    // character each side, for the next conversion of typed spaces.
    void noteSpaceChange(int from, int to);
    void documentChanged(int from, int removed, int added);
    void noteSpaceRuns(int offset, const std::vector<keys::SpaceRun>& runs);

    EntryEvents* m_events = nullptr;
    QTextCursor m_blockCursor;
    QTextCursor m_blockCaret;
    int m_blockDepth = 0;
    // Edits made through this class note their own changes; the document's report of them
    // (which an edit block widens to everything between its first and last edit) is skipped.
    int m_ownEdit = 0;
    // Where runs of spaces have come since the last conversion, as selections that the
    // document keeps in place through later edits. Past a limit they are merged into one.
    std::vector<QTextCursor> m_spaceRuns;
};

} // namespace inkwick
