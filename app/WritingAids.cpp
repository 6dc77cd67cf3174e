// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/WritingAids.h"

#include "app/frmOptions.h"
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

const QString kColours = QStringLiteral("HTMLColours");
const QString kSpelling = QStringLiteral("SpellCheck");
const QString kLanguage = QStringLiteral("SpellLanguage");

// A switch of the settings file: on unless stored as false.
bool switchOf(const SettingsFile& settings, const QString& key) {
    const QString value = settings.GetValue(key).trimmed();
    return value.compare(QLatin1String("false"), Qt::CaseInsensitive) != 0 &&
           value != QLatin1String("0");
}

QAction* makeItem(QMenu& menu, QAction* before, const char* name, const QString& caption,
                  const QList<QKeySequence>& shortcuts = {}) {
    auto* action = new QAction(caption, &menu);
    action->setObjectName(QLatin1String(name));
    action->setShortcuts(shortcuts);
    action->setShortcutContext(Qt::WindowShortcut);
    menu.insertAction(before, action);
    return action;
}

} // namespace

WritingAids::WritingAids(EntryEdit& entry, SettingsFile& settings, Menus menus, QObject* parent)
    : QObject(parent), m_entry(entry), m_entryAlive(&entry), m_settings(settings),
      m_highlighter(new HtmlHighlighter(this)), m_spelling(new SpellCheck(this)) {
    m_highlighter->attach(entry.document());
    m_highlighter->setSpellCheck(m_spelling);
    entry.extendContextMenu = [this](QMenu& menu, const QTextCursor& at) {
        if (m_spellingOn && !m_entry.isReadOnly())
            addSpellingItems(menu, m_entry, *m_highlighter, *m_spelling, at.position());
    };
    connect(m_spelling, &SpellCheck::changed, this, [this] {
        // Without any dictionary there is nothing to switch on; the setting stays as it is.
        if (m_spelling->isLoading() || !m_spelling->languages().isEmpty())
            return;
        const QSignalBlocker quiet(mnuToolsSpelling);
        mnuToolsSpelling->setChecked(false);
        mnuToolsSpelling->setEnabled(false);
    });
    addEditItems(menus.edit);
    addSwitches(menus.view, menus.tools);
}

WritingAids::~WritingAids() {
    // The window may let the box go first.
    if (m_entryAlive)
        m_entryAlive->extendContextMenu = nullptr;
}

void WritingAids::addEditItems(QMenu& edit) {
    QAction* before = edit.actions().value(0); // Select All
    mnuEditUndo = makeItem(edit, before, "mnuEditUndo", tr("&Undo"), {QKeySequence::Undo});
    mnuEditRedo = makeItem(
        edit, before, "mnuEditRedo", tr("&Redo"),
        {QKeySequence(Qt::CTRL | Qt::Key_Y), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z)});
    edit.insertSeparator(before);
    mnuEditCut = makeItem(edit, before, "mnuEditCut", tr("Cu&t"), {QKeySequence::Cut});
    mnuEditCopy = makeItem(edit, before, "mnuEditCopy", tr("&Copy"), {QKeySequence::Copy});
    mnuEditPaste = makeItem(edit, before, "mnuEditPaste", tr("&Paste"), {QKeySequence::Paste});
    edit.insertSeparator(before);

    connect(mnuEditUndo, &QAction::triggered, this, [this] { whenWritable(&EntryEdit::undo); });
    connect(mnuEditRedo, &QAction::triggered, this, [this] { whenWritable(&EntryEdit::redo); });
    connect(mnuEditCut, &QAction::triggered, this, [this] { whenWritable(&EntryEdit::cut); });
    connect(mnuEditPaste, &QAction::triggered, this, [this] { whenWritable(&EntryEdit::paste); });
    connect(mnuEditCopy, &QAction::triggered, &m_entry, &EntryEdit::copy);

    connect(&m_entry, &EntryEdit::undoAvailable, this, &WritingAids::updateEditItems);
    connect(&m_entry, &EntryEdit::redoAvailable, this, &WritingAids::updateEditItems);
    connect(&m_entry, &EntryEdit::copyAvailable, this, &WritingAids::updateEditItems);
    connect(QApplication::clipboard(), &QClipboard::dataChanged, this,
            &WritingAids::updateEditItems);
    connect(&edit, &QMenu::aboutToShow, this, &WritingAids::updateEditItems);
    updateEditItems();
}

void WritingAids::whenWritable(void (QPlainTextEdit::*command)()) {
    // A published entry is read-only: only copying is left.
    if (!m_entry.isReadOnly())
        (m_entry.*command)();
}

void WritingAids::updateEditItems() {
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

void WritingAids::addSwitches(QMenu& view, QMenu& tools) {
    if (!view.isEmpty())
        view.addSeparator();
    mnuViewColour = makeItem(view, nullptr, "mnuViewColour", tr("&Colour HTML"));
    QAction* before = tools.actions().value(tools.actions().size() - 1); // Options
    tools.insertSeparator(before);
    mnuToolsSpelling = makeItem(tools, before, "mnuToolsSpelling", tr("Check &Spelling"));
    tools.insertSeparator(before);
    for (QAction* item : {mnuViewColour, mnuToolsSpelling}) {
        item->setCheckable(true);
        item->setChecked(true);
    }
    connect(mnuViewColour, &QAction::toggled, this, &WritingAids::setColouring);
    connect(mnuToolsSpelling, &QAction::toggled, this, &WritingAids::setSpelling);
}

void WritingAids::load() {
    m_language = m_settings.GetValue(kLanguage);
    const bool colours = switchOf(m_settings, kColours);
    const bool spelling = switchOf(m_settings, kSpelling);
    m_highlighter->setColouring(colours);
    m_spellingOn = spelling;
    m_highlighter->setSpellCheck(spelling ? m_spelling : nullptr);
    {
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
    if (!m_spelling->isActive() || otherChosen)
        m_spelling->loadInBackground(m_language, QLocale::system().name());
}

void WritingAids::followColours() {
    const QPalette palette = m_entry.palette();
    m_highlighter->setColours(palette.color(QPalette::Text), palette.color(QPalette::Base));
}

void WritingAids::setColouring(bool on) {
    m_highlighter->setColouring(on);
    m_settings.SetValue(kColours, on);
}

void WritingAids::setSpelling(bool on) {
    m_spellingOn = on;
    m_settings.SetValue(kSpelling, on);
    m_highlighter->setSpellCheck(on ? m_spelling : nullptr);
    loadDictionary();
}

void WritingAids::setLanguage(const QString& language) {
    if (language.isEmpty() || language == m_spelling->language())
        return;
    m_language = language;
    m_settings.SetValue(kLanguage, language);
    if (m_spellingOn)
        m_spelling->loadInBackground(language, QLocale::system().name());
}

void WritingAids::prepare(frmOptions& dialog) {
    loadDictionary();          // the dialog may come before the first frame's work
    m_spelling->waitForLoad(); // its list of dictionaries comes with it
    const QStringList languages = m_spelling->languages();
    QString current = m_spelling->isActive() ? m_spelling->language() : m_language;
    if (current.isEmpty())
        current = SpellCheck::defaultLanguage(languages, QLocale::system().name());
    dialog.setSpelling(languages, current);
    connect(&dialog, &frmOptions::spellingLanguageChosen, this, &WritingAids::setLanguage);
}

} // namespace inkwick
