#pragma once

#include "core/EntryBox.h"

#include <QPlainTextEdit>
#include <QTextCursor>

namespace inkwick {

class EntryEvents;

// The entry text box. To the commands it is an EntryBox with CR LF line breaks that count
// as two characters in positions; inside, the document keeps one block per line, and
// positions are mapped both ways. Every line break that comes in (typed, pasted, set) is
// stored as a plain line break, so the text always reads back with CR LF.
//
// Keys, typed characters, clicks and double-clicks go to the EntryEvents the window sets.
// The Ctrl shortcut keys of the entry are taken before any menu shortcut and not passed on
// to the text box; Ctrl+A is left to a Select All menu item when there is one.
class EntryEdit : public QPlainTextEdit, public EntryBox {
    Q_OBJECT
public:
    explicit EntryEdit(QWidget* parent = nullptr);

    void setEvents(EntryEvents* events) { m_events = events; }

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

private:
    int entryLength() const;

    EntryEvents* m_events = nullptr;
    QTextCursor m_blockCursor;
    int m_blockDepth = 0;
};

} // namespace inkwick
