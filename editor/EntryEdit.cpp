// SPDX-License-Identifier: GPL-3.0-or-later
#include "editor/EntryEdit.h"

#include "editor/EntryEvents.h"
#include "editor/EntryKeys.h"

#include <QAction>
#include <QColor>
#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QMimeData>
#include <QPlainTextDocumentLayout>
#include <QScopedValueRollback>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextCharFormat>

#include <algorithm>
#include <memory>

namespace inkwick {

namespace {
constexpr QChar Break = QChar::ParagraphSeparator;

// Any line break (CR LF, CR, LF, the line separator) as the document's block break. One
// pass that also finds the runs of spaces, when asked: a saved entry of a megabyte goes
// through in about a millisecond.
// `exact`, when given, tells whether the document will read back as exactly `text`: every
// break in it was a CR LF.
QString toDocumentText(const QString& text, std::vector<keys::SpaceRun>* runs = nullptr,
                       bool* exact = nullptr) {
    QString result(text.size(), Qt::Uninitialized);
    bool allCrLf = true;
    const char16_t* in = reinterpret_cast<const char16_t*>(text.utf16());
    const char16_t* const end = in + text.size();
    char16_t* const first = reinterpret_cast<char16_t*>(result.data());
    char16_t* out = first;
    while (in < end) {
        const char16_t c = *in++;
        if (c == u'\r') {
            if (in < end && *in == u'\n')
                ++in;
            else
                allCrLf = false;
            *out++ = Break.unicode();
        } else if (c == u'\n' || c == QChar::LineSeparator || c == Break) {
            allCrLf = false;
            *out++ = Break.unicode();
        } else if (c == u' ' && runs && in < end && *in == u' ') {
            const char16_t* const start = out;
            *out++ = c;
            while (in < end && *in == u' ')
                *out++ = *in++;
            runs->push_back({static_cast<int>(start - first), static_cast<int>(out - start)});
        } else {
            *out++ = c;
        }
    }
    result.truncate(out - first);
    if (exact)
        *exact = allCrLf;
    return result;
}

// Every block break (and line separator) as CR LF, in one pass: the draft saver asks for the
// whole text of a long entry at every pause in typing.
QString toEntryText(const QString& text) {
    const auto isBreak = [](QChar c) { return c == Break || c == QChar::LineSeparator; };
    const qsizetype breaks = std::count_if(text.cbegin(), text.cend(), isBreak);
    if (breaks == 0)
        return text;
    QString result(text.size() + breaks, Qt::Uninitialized);
    QChar* out = result.data();
    for (const QChar c : text) {
        if (isBreak(c)) {
            *out++ = u'\r';
            *out++ = u'\n';
        } else {
            *out++ = c;
        }
    }
    return result;
}
// The plain text layout, kept from repainting the whole box on every key. A change inside
// one line comes with the characters removed and added; the plain layout adds the two up and
// so reaches past the line whenever the line also got new colours (its whole length removed
// and added again), and then repaints everything. Within one line, with the number of lines
// as it was, the line alone is laid out and repainted, unless its height changed. A line off
// the screen that only got new colours is left to be laid out when it comes into view.
class EntryLayout final : public QPlainTextDocumentLayout {
public:
    EntryLayout(QTextDocument* document, std::function<bool(const QTextBlock&)> onScreen)
        : QPlainTextDocumentLayout(document), m_onScreen(std::move(onScreen)),
          m_blocks(document->blockCount()) {}

protected:
    void documentChanged(int from, int charsRemoved, int charsAdded) override {
        QTextDocument* doc = document();
        const int blocks = doc->blockCount();
        const QTextBlock block = doc->findBlock(from);
        const bool oneLine = blocks == m_blocks && block.isValid() &&
                             block == doc->findBlock(std::max(0, from + charsAdded - 1));
        m_blocks = blocks;
        if (!oneLine) {
            QPlainTextDocumentLayout::documentChanged(from, charsRemoved, charsAdded);
            return;
        }
        const bool coloursOnly =
            charsRemoved == charsAdded && from == block.position() && charsAdded == block.length();
        if (coloursOnly && !m_onScreen(block))
            return;
        const int linesBefore = block.lineCount();
        QPlainTextDocumentLayout::documentChanged(from, 0, charsAdded);
        if (block.lineCount() != linesBefore) // a wrapped line grew or shrank: all below moves
            Q_EMIT update(QRectF(0., -doc->documentMargin(), 1e9, 1e9));
    }

private:
    std::function<bool(const QTextBlock&)> m_onScreen;
    int m_blocks;
};

} // namespace

EntryEdit::EntryEdit(QWidget* parent) : QPlainTextEdit(parent) {
    setObjectName(QStringLiteral("txtEntry"));
    auto* doc = new QTextDocument(this);
    doc->setDocumentLayout(new EntryLayout(doc, [this](const QTextBlock& block) {
        // Every block is at least a line high: those that can show from the top one down.
        const int top = firstVisibleBlock().blockNumber();
        const int lines = viewport()->height() / std::max(1, fontMetrics().height()) + 2;
        return block.blockNumber() >= top && block.blockNumber() <= top + lines;
    }));
    setDocument(doc);
    connect(document(), &QTextDocument::contentsChange, this, &EntryEdit::documentChanged);
}

QTextCursor EntryEdit::caret() const {
    return m_blockDepth > 0 ? m_blockCaret : textCursor();
}

void EntryEdit::setCaret(const QTextCursor& c) {
    if (m_blockDepth > 0)
        m_blockCaret = c;
    else
        setTextCursor(c);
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
        {
            QScopedValueRollback own(m_ownEdit, m_ownEdit + 1);
            if (middle.isEmpty())
                cursor.removeSelectedText();
            else
                cursor.insertText(middle);
        }
        noteSpaceChange(static_cast<int>(prefix), static_cast<int>(prefix + middle.size()));
    }
    setCaret(QTextCursor(document()));
    horizontalScrollBar()->setValue(horizontal);
    verticalScrollBar()->setValue(vertical);
}

bool EntryEdit::load(const QString& text) {
    std::vector<keys::SpaceRun> runs;
    bool exact = true;
    const QString loaded = toDocumentText(text, &runs, &exact);
    {
        QScopedValueRollback own(m_ownEdit, m_ownEdit + 1);
        m_spaceRuns.clear();
        setPlainText(loaded);
    }
    noteSpaceRuns(0, runs);
    return exact;
}

int EntryEdit::selStart() const {
    return toEntryPosition(caret().selectionStart());
}

void EntryEdit::setSelStart(int start) {
    QTextCursor cursor = caret();
    cursor.setPosition(toDocumentPosition(start));
    setCaret(cursor);
}

int EntryEdit::selLength() const {
    const QTextCursor cursor = caret();
    return toEntryPosition(cursor.selectionEnd()) - toEntryPosition(cursor.selectionStart());
}

void EntryEdit::setSelLength(int length) {
    QTextCursor cursor = caret();
    const int start = toEntryPosition(cursor.selectionStart());
    const int end = std::clamp(start + std::max(length, 0), start, entryLength());
    cursor.setPosition(toDocumentPosition(start));
    cursor.setPosition(toDocumentPosition(end), QTextCursor::KeepAnchor);
    setCaret(cursor);
}

QString EntryEdit::selText() const {
    return toEntryText(caret().selectedText());
}

void EntryEdit::setSelText(const QString& text) {
    QTextCursor cursor = caret();
    const QString inserted = toDocumentText(text);
    const int from = cursor.selectionStart();
    {
        QScopedValueRollback own(m_ownEdit, m_ownEdit + 1);
        if (inserted.isEmpty())
            cursor.removeSelectedText();
        else
            cursor.insertText(inserted);
    }
    noteSpaceChange(from, from + static_cast<int>(inserted.size()));
    setCaret(cursor);
}

void EntryEdit::setFocus() {
    QPlainTextEdit::setFocus(Qt::OtherFocusReason);
}

bool EntryEdit::isReadOnly() const {
    return QPlainTextEdit::isReadOnly();
}

void EntryEdit::setMarks(const QList<TextSpan>& marks) {
    QTextCharFormat look;
    look.setUnderlineStyle(QTextCharFormat::WaveUnderline);
    look.setUnderlineColor(QColor(0xD0, 0x20, 0x20));
    QList<QTextEdit::ExtraSelection> shown;
    for (const TextSpan& mark : marks) {
        QTextCursor part(document());
        part.setPosition(toDocumentPosition(mark.start));
        part.setPosition(toDocumentPosition(mark.start + mark.length), QTextCursor::KeepAnchor);
        shown.append({part, look});
    }
    setExtraSelections(shown);
}

QList<TextSpan> EntryEdit::marks() const {
    QList<TextSpan> out;
    for (const QTextEdit::ExtraSelection& shown : extraSelections()) {
        const int start = toEntryPosition(shown.cursor.selectionStart());
        out.append({start, toEntryPosition(shown.cursor.selectionEnd()) - start});
    }
    return out;
}

void EntryEdit::setReadOnly(bool readOnly) {
    QPlainTextEdit::setReadOnly(readOnly);
}

void EntryEdit::beginEditBlock() {
    // The document groups every edit between the two calls, whichever cursor makes it, and
    // an undo of the group puts the caret back where the cursor that began it stood: at the
    // caret, where the writer goes on typing.
    if (m_blockDepth++ == 0) {
        m_blockCaret = textCursor();
        m_blockCursor = QTextCursor(document());
        m_blockCursor.setPosition(m_blockCaret.position());
        m_blockCursor.beginEditBlock();
    }
}

void EntryEdit::endEditBlock() {
    if (m_blockDepth > 0 && --m_blockDepth == 0) {
        // Every edit of the block came through this class and has been noted.
        QScopedValueRollback own(m_ownEdit, m_ownEdit + 1);
        m_blockCursor.endEditBlock();
        setTextCursor(m_blockCaret);
    }
}

void EntryEdit::documentChanged(int from, int, int added) {
    // Typing, cutting, dropping, undo and redo.
    if (m_ownEdit == 0)
        noteSpaceChange(from, from + added);
}

void EntryEdit::noteSpaceChange(int from, int to) {
    const int length = document()->characterCount() - 1;
    const int start = std::max(from - 1, 0);
    const int end = std::min(to + 1, length);
    if (start >= end)
        return;
    QTextCursor range(document());
    range.setPosition(start);
    range.setPosition(end, QTextCursor::KeepAnchor);
    const QString changed = range.selectedText();
    noteSpaceRuns(start, keys::spaceRuns(changed));
}

void EntryEdit::noteSpaceRuns(int offset, const std::vector<keys::SpaceRun>& runs) {
    if (runs.empty())
        return;
    // Each one costs a little on every edit: past a few hundred, one selection holds them all.
    constexpr std::size_t Limit = 256;
    if (m_spaceRuns.size() + runs.size() > Limit) {
        int first = offset + runs.front().start;
        int last = offset + runs.back().start + runs.back().length;
        for (const QTextCursor& c : m_spaceRuns) {
            first = std::min(first, c.selectionStart());
            last = std::max(last, c.selectionEnd());
        }
        QTextCursor all(document());
        all.setPosition(first);
        all.setPosition(last, QTextCursor::KeepAnchor);
        m_spaceRuns.assign(1, all);
        return;
    }
    for (const keys::SpaceRun& run : runs) {
        QTextCursor at(document());
        at.setPosition(offset + run.start);
        at.setPosition(offset + run.start + run.length, QTextCursor::KeepAnchor);
        m_spaceRuns.push_back(at);
    }
}

QList<TextSpan> EntryEdit::takeSpaceChanges() {
    std::vector<std::pair<int, int>> parts;
    parts.reserve(m_spaceRuns.size());
    for (const QTextCursor& c : m_spaceRuns)
        parts.emplace_back(c.selectionStart(), c.selectionEnd());
    m_spaceRuns.clear();
    std::sort(parts.begin(), parts.end());
    QList<TextSpan> spans;
    for (const auto& [from, to] : parts) {
        const int start = toEntryPosition(from);
        const int end = toEntryPosition(to);
        if (!spans.isEmpty() && start <= spans.last().start + spans.last().length)
            spans.last().length = std::max(spans.last().length, end - spans.last().start);
        else
            spans.append({start, end - start});
    }
    return spans;
}

QString EntryEdit::textSpan(int start, int length) const {
    // Clamped to the text: one past its end would be no position of the document.
    start = std::clamp(start, 0, entryLength());
    length = std::clamp(length, 0, entryLength() - start);
    const int from = toDocumentPosition(start);
    const int end = start + length;
    int to = toDocumentPosition(end);
    if (toEntryPosition(to) < end)
        ++to; // the span ends between a CR and its LF: take the break
    QTextCursor range(document());
    range.setPosition(from);
    range.setPosition(to, QTextCursor::KeepAnchor);
    // A span that starts or ends between a CR and its LF keeps its half of the break.
    QString text = toEntryText(range.selectedText());
    if (toEntryPosition(from) < start)
        text.remove(0, 1);
    return text.left(length);
}

void EntryEdit::replaceSpan(int start, int length, const QString& with) {
    const int from = toDocumentPosition(start);
    const int to = toDocumentPosition(start + std::max(length, 0));
    const QString inserted = toDocumentText(with);
    const int grown = static_cast<int>(inserted.size()) - (to - from);
    const auto moved = [&](int p) {
        if (p <= from)
            return p;
        if (p >= to)
            return p + grown;
        return from + static_cast<int>(inserted.size());
    };
    const QTextCursor before = caret();
    const int anchor = moved(before.anchor());
    const int position = moved(before.position());

    QTextCursor edit(document());
    edit.setPosition(from);
    edit.setPosition(to, QTextCursor::KeepAnchor);
    {
        QScopedValueRollback own(m_ownEdit, m_ownEdit + 1);
        if (inserted.isEmpty())
            edit.removeSelectedText();
        else
            edit.insertText(inserted);
    }
    noteSpaceChange(from, from + static_cast<int>(inserted.size()));

    // The document moves a caret at the start of the part behind the new text: put it back.
    const QTextCursor now = caret();
    if (now.anchor() != anchor || now.position() != position) {
        QTextCursor c(document());
        c.setPosition(anchor);
        c.setPosition(position, QTextCursor::KeepAnchor);
        setCaret(c);
    }
}

bool EntryEdit::isCommandKey(QKeyCombination key) const {
    const QKeySequence pressed(key);
    const QList<QAction*> commands = actions();
    return std::any_of(commands.cbegin(), commands.cend(), [&](const QAction* command) {
        return command->isEnabled() && command->shortcuts().contains(pressed);
    });
}

bool EntryEdit::event(QEvent* e) {
    if (e->type() == QEvent::ShortcutOverride) {
        const auto* key = static_cast<QKeyEvent*>(e);
        const QKeyCombination pressed = key->keyCombination();
        // Undo, redo and the clipboard keys stay the box's own, as in every text box.
        const bool editKey = key->matches(QKeySequence::Undo) || key->matches(QKeySequence::Redo) ||
                             key->matches(QKeySequence::Cut) || key->matches(QKeySequence::Copy) ||
                             key->matches(QKeySequence::Paste);
        // Any other key of a command goes to the command, even one the box would use itself
        // (Ctrl+A selects all through the Edit menu, so the search item follows).
        if (!editKey && isCommandKey(pressed)) {
            e->ignore();
            return false;
        }
        // Qt would take Ctrl with a keypad digit for Ctrl and the digit: the keypad's keys
        // are no command's, so the box takes them as it takes any key.
        if (pressed.keyboardModifiers().testFlag(Qt::KeypadModifier) &&
            isCommandKey(QKeyCombination(pressed.keyboardModifiers() & ~Qt::KeypadModifier,
                                         pressed.key()))) {
            e->accept();
            return true;
        }
    }
    return QPlainTextEdit::event(e);
}

void EntryEdit::keyPressEvent(QKeyEvent* e) {
    if (isReadOnly()) {
        QPlainTextEdit::keyPressEvent(e);
        return;
    }
    const QKeyCombination key = e->keyCombination();
    if (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) {
        // Every Enter, Shift+Enter included, makes a real line break, never a soft one
        // inside the line; the automatic "<br>" and the break undo together.
        {
            EditBlock block(*this);
            if (m_events)
                m_events->KeyDown(key);
            setSelText(QStringLiteral("\r\n"));
        }
        ensureCursorVisible();
        e->accept();
        return;
    }

    if (!m_events) {
        QPlainTextEdit::keyPressEvent(e);
        return;
    }
    m_events->KeyDown(key);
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
        m_events->KeyUp();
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
        {
            EditBlock block(*this);
            setSelText(source->text());
        }
        ensureCursorVisible();
        return;
    }
    QPlainTextEdit::insertFromMimeData(source);
}

void EntryEdit::contextMenuEvent(QContextMenuEvent* e) {
    const std::unique_ptr<QMenu> menu(createStandardContextMenu(e->pos()));
    if (extendContextMenu)
        extendContextMenu(*menu, cursorForPosition(e->pos()));
    menu->exec(e->globalPos());
}

} // namespace inkwick
