// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/WritingAids.h"

#include "app/CommandTable.h"
#include "app/OptionsDialog.h"
#include "editor/EntryEdit.h"
#include "editor/HtmlHighlighter.h"
#include "editor/SpellCheck.h"
#include "editor/SpellMenu.h"
#include "settings/SettingsFile.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QLocale>
#include <QMenu>

namespace inkwick {

namespace {

// Joins the entry box to its HTML colouring, its spelling check, the Edit items and the settings
// that keep the switches. The constructor wires these together; load() then brings in the stored
// choices, and loadDictionary() fetches a dictionary if the check is on. m_spellingOn is the state
// the spelling methods go by, while the highlighter holds the check only when it is on. The Edit
// items keep no state of their own: updateEditItems() works it out from the box each time.
const QString kColours = QStringLiteral("HTMLColours");
const QString kSpelling = QStringLiteral("SpellCheck");
const QString kLanguage = QStringLiteral("SpellLanguage");

// A switch of the settings file: on unless stored as false.
bool switchOf(const SettingsFile& settings, const QString& key) {
    // An empty value counts as on, and so does other text: only "0" and "false" in upper or lower
    // case turn a switch off, blanks around them ignored.
    const QString value = settings.GetValue(key).trimmed();
    return value.compare(QLatin1String("false"), Qt::CaseInsensitive) != 0 &&
           value != QLatin1String("0");
}

} // namespace

// m_entry and m_entryAlive name the same box. The reference serves the normal work; the QPointer
// becomes null when the box is destroyed, which the destructor has to know.
WritingAids::WritingAids(EntryEdit& entry, SettingsFile& settings, const CommandTable& commands,
                         QMenu& editMenu, QObject* parent)
    : QObject(parent), mnuEditUndo(commands.action("mnuEditUndo")),
      mnuEditRedo(commands.action("mnuEditRedo")), mnuEditCut(commands.action("mnuEditCut")),
      mnuEditCopy(commands.action("mnuEditCopy")), mnuEditPaste(commands.action("mnuEditPaste")),
      mnuViewColour(commands.action("mnuViewColour")),
      mnuToolsSpelling(commands.action("mnuToolsSpelling")), m_entry(entry), m_entryAlive(&entry),
      m_settings(settings), m_highlighter(new HtmlHighlighter(this)),
      m_spelling(new SpellCheck(this)) {
    m_highlighter->attach(entry.document());
    m_highlighter->setSpellCheck(m_spelling);
    // The function captures this, so it must not outlast this object: the destructor clears it.
    // The switch and the read-only state are tested as each menu opens, so no later change has to
    // reinstall it.
    entry.extendContextMenu = [this](QMenu& menu, const QTextCursor& at) {
        if (m_spellingOn && !m_entry.isReadOnly())
            addSpellingItems(menu, m_entry, *m_highlighter, *m_spelling, at.position());
    };
    connect(m_spelling, &SpellCheck::changed, this, [this] {
        // Without any dictionary there is nothing to switch on; the setting stays as it is.
        if (m_spelling->isLoading() || !m_spelling->languages().isEmpty())
            return;
        // With signals blocked, the unchecking is not taken for the user's own choice, which
        // setSpelling() would store.
        const QSignalBlocker quiet(mnuToolsSpelling);
        mnuToolsSpelling->setChecked(false);
        mnuToolsSpelling->setEnabled(false);
    });
    followEditItems(editMenu);
    // Both items start checked, in step with m_spellingOn's first value, until load() sets them
    // from the settings.
    for (QAction* item : {mnuViewColour, mnuToolsSpelling})
        item->setChecked(true);
}

WritingAids::~WritingAids() {
    // The window may let the box go first.
    if (m_entryAlive)
        m_entryAlive->extendContextMenu = nullptr;
}

void WritingAids::followEditItems(QMenu& editMenu) {
    // The signals say only that something changed; their bool is dropped and the state read
    // afresh.
    connect(&m_entry, &EntryEdit::undoAvailable, this, &WritingAids::updateEditItems);
    connect(&m_entry, &EntryEdit::redoAvailable, this, &WritingAids::updateEditItems);
    connect(&m_entry, &EntryEdit::copyAvailable, this, &WritingAids::updateEditItems);
    connect(QApplication::clipboard(), &QClipboard::dataChanged, this,
            &WritingAids::updateEditItems);
    // A box turned read-only is not among the changes followed above, so the items are also
    // refreshed just before the menu shows.
    connect(&editMenu, &QMenu::aboutToShow, this, &WritingAids::updateEditItems);
    updateEditItems();
}

// The pointer type needs commands inherited from QPlainTextEdit. Should EntryEdit declare its own
// undo(), &EntryEdit::undo would have another type and no longer convert.
void WritingAids::whenWritable(void (QPlainTextEdit::*command)()) {
    // A published entry is read-only: only copying is left.
    if (!m_entry.isReadOnly())
        (m_entry.*command)();
}

void WritingAids::undo() {
    whenWritable(&EntryEdit::undo);
}
void WritingAids::redo() {
    whenWritable(&EntryEdit::redo);
}
void WritingAids::cut() {
    whenWritable(&EntryEdit::cut);
}
void WritingAids::copy() {
    m_entry.copy();
}
void WritingAids::paste() {
    whenWritable(&EntryEdit::paste);
}

void WritingAids::updateEditItems() {
    // Undo stands for all five Edit items here: a command table that has it must have the other
    // four.
    if (!mnuEditUndo)
        return;
    const bool writable = !m_entry.isReadOnly();
    const bool selected = m_entry.textCursor().hasSelection();
    mnuEditUndo->setEnabled(writable && m_entry.document()->isUndoAvailable());
    mnuEditRedo->setEnabled(writable && m_entry.document()->isRedoAvailable());
    mnuEditCut->setEnabled(writable && selected);
    mnuEditCopy->setEnabled(selected);
    mnuEditPaste->setEnabled(writable && m_entry.canPaste());
}

void WritingAids::load() {
    m_language = m_settings.GetValue(kLanguage);
    const bool colours = switchOf(m_settings, kColours);
    const bool spelling = switchOf(m_settings, kSpelling);
    m_highlighter->setColouring(colours);
    m_spellingOn = spelling;
    m_highlighter->setSpellCheck(spelling ? m_spelling : nullptr);
    {
        // The values have just been read, so checking the items must not set off the handlers that
        // would store them again.
        const QSignalBlocker a(mnuViewColour);
        const QSignalBlocker b(mnuToolsSpelling);
        mnuViewColour->setChecked(colours);
        mnuToolsSpelling->setChecked(spelling);
    }
}

void WritingAids::loadDictionary() {
    if (!m_spellingOn || m_spelling->isLoading())
        return;
    // A language chosen while the check was off comes in when it is switched on.
    const bool otherChosen = m_spelling->isActive() && !m_language.isEmpty() &&
                             m_spelling->language() != m_language &&
                             m_spelling->languages().contains(m_language);
    // A load starts in two cases: no dictionary is active, or another one was chosen and is
    // installed. With "en_GB" active and "de_DE" chosen, "de_DE" is loaded if it is listed; if
    // not, "en_GB" stays and is not loaded anew at each call.
    if (!m_spelling->isActive() || otherChosen)
        m_spelling->loadInBackground(m_language, QLocale::system().name());
}

void WritingAids::followColours() {
    // The colours are taken from the palette as it is now, so a later change of palette needs
    // another call.
    const QPalette palette = m_entry.palette();
    m_highlighter->setColours(palette.color(QPalette::Text), palette.color(QPalette::Base));
}

void WritingAids::setColouring(bool on) {
    m_highlighter->setColouring(on);
    m_settings.SetValue(kColours, on);
}

void WritingAids::setSpelling(bool on) {
    // This comes before loadDictionary(), which returns at once while the check is off.
    m_spellingOn = on;
    m_settings.SetValue(kSpelling, on);
    m_highlighter->setSpellCheck(on ? m_spelling : nullptr);
    loadDictionary();
}

void WritingAids::setLanguage(const QString& language) {
    // The comparison is with the check's own language, not with m_language, so choosing the one
    // already in use stores nothing.
    if (language.isEmpty() || language == m_spelling->language())
        return;
    m_language = language;
    m_settings.SetValue(kLanguage, language);
    // While the check is off the choice is only kept; loadDictionary() brings it in when
    // setSpelling() turns the check on.
    if (m_spellingOn)
        m_spelling->loadInBackground(language, QLocale::system().name());
}

void WritingAids::prepare(OptionsDialog& dialog) {
    loadDictionary();          // the dialog may come before the first frame's work
    m_spelling->waitForLoad(); // its list of dictionaries comes with it
    const QStringList languages = m_spelling->languages();
    // The dialog starts at the active dictionary's language, else at the stored choice, else at
    // the default found for the system's locale among those installed.
    QString current = m_spelling->isActive() ? m_spelling->language() : m_language;
    if (current.isEmpty())
        current = SpellCheck::defaultLanguage(languages, QLocale::system().name());
    dialog.setSpelling(languages, current);
    // Qt drops this connection when the dialog is destroyed, so a new dialog has to be prepared
    // again.
    connect(&dialog, &OptionsDialog::spellingLanguageChosen, this, &WritingAids::setLanguage);
}

} // namespace inkwick
