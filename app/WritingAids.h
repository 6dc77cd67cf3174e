// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QObject>
#include <QPointer>
#include <QStringList>

class QAction;
class QMenu;
class QPlainTextEdit;

namespace inkwick {

class CommandTable;
class EntryEdit;
class HtmlHighlighter;
class SettingsFile;
class SpellCheck;
class OptionsDialog;

// The writer's aids around the entry box: the colouring of its HTML, the spelling check with
// its context menu, Undo, Redo, Cut, Copy and Paste of the Edit menu, and the switches of
// the colouring (View menu) and the spelling check (Tools menu). The menu items are rows of
// the command table; this keeps their state. The switches and the spelling
// language are kept in the settings file as soon as they change ("HTMLColours", "SpellCheck",
// "SpellLanguage"; an empty language is the locale's).
class WritingAids : public QObject {
    Q_OBJECT
public:
    // The items are the table's; editMenu brings the Edit items up to date as it opens.
    WritingAids(EntryEdit& entry, SettingsFile& settings, const CommandTable& commands,
                QMenu& editMenu, QObject* parent);
    ~WritingAids() override;

    // Takes the switches and the language from the settings (start-up).
    void load();
    // Starts loading the dictionary in the background, when the check is on and has none.
    void loadDictionary();
    // The colours of the HTML follow the box's text and background colours.
    void followColours();
    // Gives the options dialog the dictionaries to choose from, and takes its choice.
    void prepare(OptionsDialog& dialog);

    // The Edit items' work: all but Copy only while the box is writable (a published entry
    // can still be copied).
    void undo();
    void redo();
    void cut();
    void copy();
    void paste();
    // The switches, as the items toggle them; each is kept in the settings.
    void setColouring(bool on);
    void setSpelling(bool on);

    HtmlHighlighter& highlighter() { return *m_highlighter; }
    SpellCheck& spelling() { return *m_spelling; }

    QAction* mnuEditUndo = nullptr;
    QAction* mnuEditRedo = nullptr;
    QAction* mnuEditCut = nullptr;
    QAction* mnuEditCopy = nullptr;
    QAction* mnuEditPaste = nullptr;
    QAction* mnuViewColour = nullptr;
    QAction* mnuToolsSpelling = nullptr;

private:
    void followEditItems(QMenu& editMenu);
    void setLanguage(const QString& language);
    void updateEditItems();
    void whenWritable(void (QPlainTextEdit::*command)());

    EntryEdit& m_entry;
    QPointer<EntryEdit> m_entryAlive;
    SettingsFile& m_settings;
    HtmlHighlighter* m_highlighter;
    SpellCheck* m_spelling;
    QString m_language; // as chosen; empty: the locale's
    bool m_spellingOn = true;
};

} // namespace inkwick
