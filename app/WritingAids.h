#pragma once

#include <QObject>
#include <QStringList>

class QAction;
class QMenu;

namespace inkwick {

class EntryEdit;
class HtmlHighlighter;
class SettingsFile;
class SpellCheck;
class frmOptions;

// The writer's aids around the entry box: the colouring of its HTML, the spelling check with
// its context menu, Undo, Redo, Cut, Copy and Paste in the Edit menu, and the two switches in
// the Tools menu. The switches and the spelling language are kept in the settings file as
// soon as they change ("HTMLColours", "SpellCheck", "SpellLanguage"; an empty language is
// the locale's).
class WritingAids : public QObject {
    Q_OBJECT
public:
    WritingAids(EntryEdit& entry, SettingsFile& settings, QObject* parent);
    ~WritingAids() override;

    // Undo, Redo, Cut, Copy and Paste, in front of `before` (Select All).
    void addEditItems(QMenu& edit, QAction* before);
    // "Colour HTML" and "Check Spelling", in front of `before` (Options).
    void addToolsItems(QMenu& tools, QAction* before);

    // Takes the switches and the language from the settings (start-up) and starts loading
    // the dictionary in the background.
    void load();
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
    QAction* mnuToolsColour = nullptr;
    QAction* mnuToolsSpelling = nullptr;

private:
    void setColouring(bool on);
    void setSpelling(bool on);
    void setLanguage(const QString& language);
    void updateEditItems();

    EntryEdit& m_entry;
    SettingsFile& m_settings;
    HtmlHighlighter* m_highlighter;
    SpellCheck* m_spelling;
    QString m_language; // as chosen; empty: the locale's
    bool m_spellingOn = true;
};

} // namespace inkwick
