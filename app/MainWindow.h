// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "app/CommandTargets.h"
#include "app/FreezableFileOps.h"
#include "app/UiUntilQuit.h"
#include "core/Clock.h"
#include "core/EditorLook.h"
#include "core/PublicValues.h"
#include "core/SessionValues.h"
#include "core/Ui.h"
#include "core/UploadList.h"
#include "publish/PublishContext.h"
#include "settings/Session.h"
#include "settings/SettingsFile.h"
#include "upload/UploadTools.h"

#include <QMainWindow>
#include <functional>
#include <memory>
#include <optional>
#include <tarrow/Tarrow.h>

class QAction;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QListWidget;
class QMenu;
class QPushButton;
class QToolButton;

namespace inkwick {

class AfterFirstFrame;
class ButtonRow;
class CommandTable;
class DrawingProgress;
class EditorCommands;
class EntryCorrection;
class EntryEdit;
class EntryKeyboard;
class LivePreview;
class PictureImport;
class PreviewClient;
class WindowPreviews;
class WindowDraftSaver;
class WritingAids;
class UploadCommand;
class FindReplaceDialog;
class HtmlCheckCommand;
struct GoogleItem;

class MainWindow;

// What a run is made of. Left empty, the program's own: Qt dialogs, the system clock, the
// per-user settings and entry files, the installed templates and the options dialog.
struct MainWindowSetup {
    Ui* ui = nullptr;
    const Clock* clock = nullptr;
    QString datfile;
    QString htmfile;
    QString ap;
    // Opens the options dialog modally and returns when it has closed.
    std::function<void(MainWindow&)> optionsDialog;
    // The preview helper program; empty for the installed one.
    QString previewProgram;
    // The programs Upload runs, and options tests add to them.
    UploadTools uploadTools;
    // How long a command waits for another program writing into the blog folder.
    int lockWaitMs = BlogFolderLock::defaultWaitMs;
};

// The main window: the button groups, the entry box and the menus, their commands all from
// one CommandTable. It owns everything that lives for a run (the values, the upload list, the
// settings store, the utility component) and the command objects that work on them; its own
// code only turns events into calls.
class MainWindow : public QMainWindow, private CommandTargets {
    Q_OBJECT
public:
    using Setup = MainWindowSetup;

    explicit MainWindow(Setup setup = {}, QWidget* parent = nullptr);
    ~MainWindow() override;

    // Start-up after the single-instance test: loads the settings and the session, makes
    // sure there is a blog folder and restores or begins the entry, then shows the window.
    // False when the first-run options dialog was cancelled: the window has then closed
    // (and saved what it had) and the program ends.
    bool startUp();

    // Saves the session and settings in their fixed order. Failures are shown when
    // `interactive`, else written to the error output (a signal or the desktop session
    // ending must not wait for a person).
    bool saveSession(bool interactive = true, const QString& question = {});

    // Shut-down: saves once, whichever way the window goes. Safe to call again.
    // False when a save failed and the person chose to keep the window open.
    bool shutDown(bool interactive = true);

    // The process is ending through exit() while the window stands (Qt's display connection
    // does that when it breaks): saves what shut-down would, without touching the screen.
    void saveOnExit(int status);

    // Closes the window from outside the event (a signal, the desktop session ending):
    // any open dialog is cancelled first, then the window closes and saves.
    void closeFromOutside();

    PublishContext& context() { return m_context; }
    PublicValues& values() { return m_values; }
    SessionValues& session() { return m_session; }
    UploadList& uploads() { return m_uploads; }
    UploadCommand& upload() { return *m_upload; }
    SettingsFile& settings() { return m_settings; }
    Ui& ui() { return *m_ui; }
    EntryEdit& entry() { return *txtEntry; }

    EditorLook editorLook() const { return m_look; }
    void setEditorLook(const EditorLook& look);

    bool entryAdded() const { return m_entryAdded; }
    PreviewClient& previewClient();
    LivePreview& livePreview();

    // Commands of the menus and the buttons that belong to the window itself.
    void mnuFileNew_Click() override;
    void mnuFilePreview_Click() override;
    void mnuFileAdd_Click() override;
    void mnuToolsOptions_Click() override;
    void mnuHelpContents_Click() override;
    void mnuHelpAbout_Click() override;
    void mnuHelpSendFeedback_Click() override;
    void cmdUploaded_Click();
    void SetGoogle();

    // Opens the options dialog modally (Tools, start-up and Add Entry use it).
    void openOptions();

    // The text About shows, with CR LF line breaks.
    static QString aboutText();

    // Every command of the window's menus, buttons and keys.
    CommandTable& commands() { return *m_table; }

    // A control or command by its object name, for tests and tools that drive the window.
    template <class T> T* control(const char* name) const {
        return findChild<T*>(QLatin1String(name));
    }

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void buildControls();
    void buildMenus();
    void connectCommands();
    // CommandTargets: the rest of the table's commands.
    EditorCommands& editor() override;
    void cmdTable_Click() override;
    void cmdFindReplace_Click() override;
    void cmdImage_Click() override;
    void cmdClipImg_Click() override;
    void mnuFileUpload_Click() override;
    void mnuFilePublished_Click() override;
    void mnuFileCancelEdit_Click() override;
    void mnuFileExit_Click() override;
    void mnuEditUndo_Click() override;
    void mnuEditRedo_Click() override;
    void mnuEditCut_Click() override;
    void mnuEditCopy_Click() override;
    void mnuEditPaste_Click() override;
    void mnuEditSelectAll_Click() override;
    void mnuViewLivePreview_Click(bool on) override;
    void mnuViewColour_Click(bool on) override;
    void mnuViewCheckHtml_Click() override;
    void mnuToolsSpelling_Click(bool on) override;
    void showGoogle(const GoogleItem& item);
    void refreshUploadList();
    void lockEditor(const QString& closingText);
    // Shuts the editor and every command but Upload and Published Entries, or opens them again
    // (while a published entry is corrected).
    void setEditorLocked(bool locked);
    void New();
    // Puts the saved entry into the editor; returns the text the file holds, when known.
    // shownAsOnDisk: the editor holds exactly that text.
    std::optional<QString> restoreEntry(bool& shownAsOnDisk);
    // The draft saver's writes: the entry, and the settings when its dates changed.
    void writeDraft(const QString& text);
    // published: the entry has just been added, so it is saved as an added one.
    Session::Snapshot snapshot(bool published) const;

    // The window's controls, by their object names.
    ButtonRow* m_row = nullptr;
    EntryEdit* txtEntry = nullptr;

    QMenu* mnuFile = nullptr;
    QAction* mnuFileAdd = nullptr;
    QMenu* mnuEdit = nullptr;
    QMenu* mnuView = nullptr;
    QMenu* mnuTools = nullptr;
    QAction* mnuToolsGoogle = nullptr;
    QAction* mnuToolsOptions = nullptr;
    QMenu* mnuHelp = nullptr;

    // The run's state.
    PublicValues m_values;
    SessionValues m_session;
    UploadList m_uploads;
    SettingsFile m_settings;
    tarrow::Tarrow m_tarrow;
    SystemClock m_systemClock;
    std::unique_ptr<Ui> m_ownUi;
    UiUntilQuit m_quitUi; // every command's Ui: once the program is to quit, nothing is asked
    // The blog folder's files: frozen once the quit has answered a question.
    FreezableFileOps m_blogFiles{[this] { return m_quitUi.answeredAQuestion(); }};
    Ui* m_ui = nullptr;
    const Clock* m_clock = nullptr;
    PublishContext m_context;
    std::function<void(MainWindow&)> m_optionsDialog;
    EditorLook m_look;

    // The command objects.
    CommandTable* m_table = nullptr;
    std::unique_ptr<EditorCommands> m_commands;
    std::unique_ptr<EntryKeyboard> m_keyboard;
    std::unique_ptr<PictureImport> m_pictures;
    std::unique_ptr<DrawingProgress> m_drawing; // a metafile's drawing, while it takes long
    std::unique_ptr<WindowDraftSaver> m_draft;
    SessionValues m_savedSession;  // the entry's dates as the settings file holds them
    WritingAids* m_aids = nullptr; // colouring, spelling, the clipboard and undo items
    std::unique_ptr<UploadCommand> m_upload;
    std::unique_ptr<HtmlCheckCommand> m_htmlCheck;
    FindReplaceDialog* m_replace = nullptr; // made on first use, only hidden in between
    WindowPreviews* m_previews = nullptr;
    AfterFirstFrame* m_firstFrame = nullptr;
    EntryCorrection* m_correction = nullptr; // published entries edited and deleted

    bool m_entryStepReached = false;
    bool m_entryAdded = false;
    bool m_shutDownDone = false;
    bool m_addLeftJournal = false; // the last Add Entry left its journal for the next one
    bool m_started = false;        // start-up has loaded the settings: closing saves them
    bool m_closingFromOutside = false;
};

} // namespace inkwick
