// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QObject>
#include <QPointer>
#include <QStringList>

class QAction;
class QMenu;
class QPlainTextEdit;

namespace inkwick {

class EntryEdit;
class HtmlHighlighter;
class SettingsFile;
class SpellCheck;
class frmOptions;

// The writer's aids around the entry box: the colouring of its HTML, the spelling check with
// its context menu, Undo, Redo, Cut, Copy and Paste in the Edit menu, and the switches of
// the colouring (View menu) and the spelling check (Tools menu). The switches and the spelling
// language are kept in the settings file as soon as they change ("HTMLColours", "SpellCheck",
// "SpellLanguage"; an empty language is the locale's).
class WritingAids : public QObject {
    Q_OBJECT
public:
    // The menus get their items: Undo, Redo, Cut, Copy and Paste at the top of Edit,
    // "Colour HTML" at the end of View, "Check Spelling" in front of Tools' last item.
    struct Menus {
        QMenu& edit;
        QMenu& view;
        QMenu& tools;
    };
    WritingAids(EntryEdit& entry, SettingsFile& settings, Menus menus, QObject* parent);
    ~WritingAids() override;

    // Takes the switches and the language from the settings (start-up).
    void load();
    // Starts loading the dictionary in the background, when the check is on and has none.
    void loadDictionary();
    // The colours of the HTML follow the box's text and background colours.
    void followColours();
    // Gives the options dialog the dictionaries to choose from, and takes its choice.
    void prepare(frmOptions& dialog);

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
    void addEditItems(QMenu& edit);
    void addSwitches(QMenu& view, QMenu& tools);
    void setColouring(bool on);
    void setSpelling(bool on);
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
