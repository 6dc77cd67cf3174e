#include "editor/EntryEdit.h"

#include "editor/EntryEvents.h"
#include "editor/EntryKeys.h"

#include <QKeyEvent>
#include <QMimeData>
#include <QScrollBar>
#include <QTextBlock>

#include <algorithm>

namespace inkwick {

namespace {
constexpr QChar Break = QChar::ParagraphSeparator;

// Any line break (CR LF, CR, LF, the line separator) as the document's block break.
QString toDocumentText(const QString& text) {
    QString result;
    result.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c == u'\r') {
            if (i + 1 < text.size() && text.at(i + 1) == u'\n')
                ++i;
            result += Break;
        } else if (c == u'\n' || c == QChar::LineSeparator) {
            result += Break;
        } else {
            result += c;
        }
    }
    return result;
}

QString toEntryText(QString text) {
    text.replace(QChar::LineSeparator, Break);
    return text.replace(Break, QStringLiteral("\r\n"));
}
} // namespace

EntryEdit::EntryEdit(QWidget* parent) : QPlainTextEdit(parent) {
    setObjectName(QStringLiteral("txtEntry"));
}

int EntryEdit::entryLength() const {
    const QTextDocument* doc = document();
    return doc->characterCount() - 1 + doc->blockCount() - 1;
}

int EntryEdit::toEntryPosition(int documentPosition) const {
    const int length = document()->characterCount() - 1;
    const int d = std::clamp(documentPosition, 0, length);
    // Every break in front of the position is one character more in the CR LF text.
    return d + document()->findBlock(d).blockNumber();
}

int EntryEdit::toDocumentPosition(int entryPosition) const {
    const QTextDocument* doc = document();
    const int p = std::clamp(entryPosition, 0, entryLength());
    // The last block whose CR LF start is at or before p.
    int low = 0;
    int high = doc->blockCount() - 1;
    while (low < high) {
        const int mid = (low + high + 1) / 2;
        if (doc->findBlockByNumber(mid).position() + mid <= p)
            low = mid;
        else
            high = mid - 1;
    }
    const QTextBlock block = doc->findBlockByNumber(low);
    const int offset = std::min(p - (block.position() + low), block.length() - 1);
    return block.position() + offset;
}

QString EntryEdit::text() const {
    return toEntryText(document()->toRawText());
}

void EntryEdit::setText(const QString& text) {
    // Only the part that differs is replaced, so the undo history, the formats and the
    // scroll position stay as they are.
    const QString old = document()->toRawText();
    const QString now = toDocumentText(text);
    const qsizetype shorter = std::min(old.size(), now.size());
    qsizetype prefix = 0;
    while (prefix < shorter && old.at(prefix) == now.at(prefix))
        ++prefix;
    qsizetype suffix = 0;
    while (suffix < shorter - prefix &&
           old.at(old.size() - 1 - suffix) == now.at(now.size() - 1 - suffix))
        ++suffix;

    const int horizontal = horizontalScrollBar()->value();
    const int vertical = verticalScrollBar()->value();
    if (old.size() != now.size() || prefix != old.size()) {
        QTextCursor cursor(document());
        cursor.setPosition(static_cast<int>(prefix));
        cursor.setPosition(static_cast<int>(old.size() - suffix), QTextCursor::KeepAnchor);
        const QString middle = now.mid(prefix, now.size() - prefix - suffix);
        if (middle.isEmpty())
            cursor.removeSelectedText();
        else
            cursor.insertText(middle);
    }
    setTextCursor(QTextCursor(document()));
    horizontalScrollBar()->setValue(horizontal);
    verticalScrollBar()->setValue(vertical);
}

int EntryEdit::selStart() const {
    return toEntryPosition(textCursor().selectionStart());
}

void EntryEdit::setSelStart(int start) {
    QTextCursor cursor = textCursor();
    cursor.setPosition(toDocumentPosition(start));
    setTextCursor(cursor);
}

int EntryEdit::selLength() const {
    const QTextCursor cursor = textCursor();
    return toEntryPosition(cursor.selectionEnd()) - toEntryPosition(cursor.selectionStart());
}

void EntryEdit::setSelLength(int length) {
    QTextCursor cursor = textCursor();
    const int start = toEntryPosition(cursor.selectionStart());
    const int end = std::clamp(start + std::max(length, 0), start, entryLength());
    cursor.setPosition(toDocumentPosition(start));
    cursor.setPosition(toDocumentPosition(end), QTextCursor::KeepAnchor);
    setTextCursor(cursor);
}

QString EntryEdit::selText() const {
    return toEntryText(textCursor().selectedText());
}

void EntryEdit::setSelText(const QString& text) {
    QTextCursor cursor = textCursor();
    const QString inserted = toDocumentText(text);
    if (inserted.isEmpty())
        cursor.removeSelectedText();
    else
        cursor.insertText(inserted);
    setTextCursor(cursor);
}

void EntryEdit::setFocus() {
    QPlainTextEdit::setFocus(Qt::OtherFocusReason);
}

bool EntryEdit::isReadOnly() const {
    return QPlainTextEdit::isReadOnly();
}

void EntryEdit::setReadOnly(bool readOnly) {
    QPlainTextEdit::setReadOnly(readOnly);
}

void EntryEdit::beginEditBlock() {
    // The document groups every edit between the two calls, whichever cursor makes it.
    if (m_blockDepth++ == 0) {
        m_blockCursor = QTextCursor(document());
        m_blockCursor.beginEditBlock();
    }
}

void EntryEdit::endEditBlock() {
    if (m_blockDepth > 0 && --m_blockDepth == 0)
        m_blockCursor.endEditBlock();
}

bool EntryEdit::event(QEvent* e) {
    if (e->type() == QEvent::ShortcutOverride) {
        const auto* key = static_cast<QKeyEvent*>(e);
        const int shift = keys::shiftState(key->modifiers());
        const int code = keys::keyCode(key->key(), key->modifiers());
        // The entry's own Ctrl keys come to the key handler even where a menu has them too.
        if (m_events && !isReadOnly() && keys::shortcutFor(code, shift) != EditorCommand::None) {
            e->accept();
            return true;
        }
        // Select All is the Edit menu's; without such a menu the key comes back as a key
        // press and the box selects all itself.
        if (shift == keys::Ctrl && code == 'A') {
            e->ignore();
            return false;
        }
    }
    return QPlainTextEdit::event(e);
}

void EntryEdit::keyPressEvent(QKeyEvent* e) {
    if (isReadOnly()) {
        QPlainTextEdit::keyPressEvent(e);
        return;
    }
    const int code = keys::keyCode(e->key(), e->modifiers());
    const int shift = keys::shiftState(e->modifiers());

    // A key that ran a shortcut is not handed on: some would edit the text themselves.
    if (m_events && keys::shortcutFor(code, shift) != EditorCommand::None) {
        m_events->KeyDown(code, shift);
        e->accept();
        return;
    }

    if (code == keys::Enter) {
        // Every Enter, Shift+Enter included, makes a real line break, never a soft one
        // inside the line; the automatic "<br>" and the break undo together.
        EditBlock block(*this);
        if (m_events)
            m_events->KeyDown(code, shift);
        setSelText(QStringLiteral("\r\n"));
        ensureCursorVisible();
        e->accept();
        return;
    }

    if (!m_events) {
        QPlainTextEdit::keyPressEvent(e);
        return;
    }
    m_events->KeyDown(code, shift);
    const QString typed = e->text();
    if (typed.size() == 1 && typed.at(0).isPrint()) {
        const int original = typed.at(0).unicode();
        const int taken = m_events->KeyPress(original);
        if (taken == 0) {
            ensureCursorVisible();
            e->accept();
            return;
        }
        if (taken != original) {
            setSelText(QString(QChar(taken)));
            e->accept();
            return;
        }
    }
    QPlainTextEdit::keyPressEvent(e);
}

void EntryEdit::keyReleaseEvent(QKeyEvent* e) {
    QPlainTextEdit::keyReleaseEvent(e);
    if (m_events && !e->isAutoRepeat())
        m_events->KeyUp(keys::keyCode(e->key(), e->modifiers()), keys::shiftState(e->modifiers()));
}

void EntryEdit::mouseReleaseEvent(QMouseEvent* e) {
    QPlainTextEdit::mouseReleaseEvent(e);
    if (m_events)
        m_events->Click();
}

void EntryEdit::mouseDoubleClickEvent(QMouseEvent* e) {
    QPlainTextEdit::mouseDoubleClickEvent(e);
    if (m_events)
        m_events->DblClick();
}

void EntryEdit::insertFromMimeData(const QMimeData* source) {
    // Pasted and dropped text keeps only plain line breaks, whatever the source used.
    if (source->hasText()) {
        EditBlock block(*this);
        setSelText(source->text());
        ensureCursorVisible();
        return;
    }
    QPlainTextEdit::insertFromMimeData(source);
}

} // namespace inkwick
