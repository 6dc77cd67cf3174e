// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/MainWindow.h"

#include "app/AfterFirstFrame.h"
#include "app/BuildInfo.h"
#include "app/ButtonRow.h"
#include "app/CommandTable.h"
#include "app/DrawingProgress.h"
#include "app/EditorLookStyle.h"
#include "app/EntryCorrection.h"
#include "app/HtmlCheckCommand.h"
#include "app/LivePreview.h"
#include "app/MainAreaLayout.h"
#include "app/ModalBoxes.h"
#include "app/OptionsDialog.h"
#include "app/QtUi.h"
#include "app/SaveReport.h"
#include "app/StatusNotes.h"
#include "app/UploadCommand.h"
#include "app/WindowDraftSaver.h"
#include "app/WindowFit.h"
#include "app/WindowPlace.h"
#include "app/WindowPreviews.h"
#include "app/WritingAids.h"
#include "core/AppPaths.h"
#include "core/BlogFolderLock.h"
#include "core/EntryFile.h"
#include "core/FileBytes.h"
#include "core/FileError.h"
#include "editor/EditorCommands.h"
#include "editor/EntryEdit.h"
#include "editor/EntryKeyboard.h"
#include "editor/FindReplaceDialog.h"
#include "editor/TableDialog.h"
#include "pictures/PictureImport.h"
#include "publish/AddEntry.h"
#include "publish/EntryDates.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QFileInfo>
#include <QGroupBox>
#include <QIcon>
#include <QListWidget>
#include <QMenuBar>
#include <QPushButton>
#include <cstdio>

static void initResources() {
    Q_INIT_RESOURCE(inkwick);
}

namespace inkwick {

MainWindow::MainWindow(Setup setup, QWidget* parent)
    : QMainWindow(parent), m_ownUi(setup.ui ? nullptr : std::make_unique<QtUi>(this)),
      m_quitUi(setup.ui ? *setup.ui : *m_ownUi), m_ui(&m_quitUi),
      m_clock(setup.clock), m_context{m_values,  m_session,
                                      m_uploads, m_settings,
                                      m_tarrow,  setup.clock ? *setup.clock : m_systemClock,
                                      m_quitUi,  m_blogFiles},
      m_optionsDialog(std::move(setup.optionsDialog)) {
    m_context.lockWaitMs = setup.lockWaitMs;
    initResources();
    if (!m_clock)
        m_clock = &m_systemClock;
    if (!m_optionsDialog) {
        m_optionsDialog = [](MainWindow& window) {
            OptionsDialog dialog(
                window.context(), window.editorLook(), [&window] { window.saveSession(); },
                &window);
            dialog.setUploadTools(window.upload().tools());
            connect(&dialog, &OptionsDialog::editorLookChanged, &window,
                    [&window](const EditorLook& look) { window.setEditorLook(look); });
            window.m_aids->prepare(dialog);
            dialog.exec();
        };
    }

    // Steps 2 and 3 of start-up: where the templates, the settings and the entry live.
    m_values.ap = setup.ap.isEmpty() ? AppPaths::templatesFolder() : setup.ap;
    m_values.datfile = setup.datfile.isEmpty() ? AppPaths::datfile() : setup.datfile;
    m_values.htmfile = setup.htmfile.isEmpty() ? AppPaths::htmfile() : setup.htmfile;

    m_upload = std::make_unique<UploadCommand>(m_context, std::move(setup.uploadTools), this);
    setObjectName(QStringLiteral("frmBlog"));
    setWindowTitle(QStringLiteral("Inkwick"));
    m_firstFrame = new AfterFirstFrame(*this);
    // The theme search and the drawing of the icon at every size wait for the first frame.
    m_firstFrame->then([this] {
        setWindowIcon(QIcon::fromTheme(QStringLiteral("io.github.inkwick.Inkwick"),
                                       QIcon(QStringLiteral(":/icons/inkwick.svg"))));
    });
    // The commands come first: the buttons and the menus are made from them.
    m_table = new CommandTable(*this, this);
    buildControls();
    buildMenus();

    m_commands = std::make_unique<EditorCommands>(*txtEntry, *m_ui, m_tarrow);
    m_keyboard = std::make_unique<EntryKeyboard>(*txtEntry, *m_commands);
    m_keyboard->googleChanged = [this](const GoogleItem& item) { showGoogle(item); };
    txtEntry->setEvents(m_keyboard.get());
    m_pictures =
        std::make_unique<PictureImport>(m_values, m_session, m_uploads, *txtEntry, *m_ui, m_tarrow);
    m_drawing = std::make_unique<DrawingProgress>(*this);
    m_pictures->setDrawingWait(m_drawing.get());
    auto* notes = new StatusNotes(*this);
    m_pictures->setStatusLine([notes](const QString& text) { notes->show(text); });
    m_draft = std::make_unique<WindowDraftSaver>(*this, *txtEntry,
                                                 [this](const QString& t) { writeDraft(t); });
    m_correction = new EntryCorrection(m_context,
                                       {*this, *txtEntry, *m_draft, m_entryAdded,
                                        [this](bool locked) { setEditorLocked(locked); },
                                        [this] { saveSession(false); }},
                                       this);
    connectCommands();
    m_previews =
        new WindowPreviews(*this, m_context, *txtEntry, *m_table->action("mnuViewLivePreview"),
                           setup.previewProgram, [this] { return m_correction->corrected(); });
    m_aids = new WritingAids(*txtEntry, m_settings, *m_table, *mnuEdit, this);
    m_htmlCheck = std::make_unique<HtmlCheckCommand>(*txtEntry, *m_ui, m_settings);

    setEditorLook(m_look);
    // 825 by 485 pixels below the menu bar, or wider when this desktop's fonts make the button
    // row wider, so that every group shows at the start.
    resize(qMax(825, m_row->sizeHint().width()), 485 + menuBar()->sizeHint().height());
    new WindowFit(*this);
}

MainWindow::~MainWindow() {
    // The dialogs and the keyboard refer to the entry box: let them go first.
    txtEntry->setEvents(nullptr);
}

void MainWindow::buildControls() {
    auto* central = new QWidget(this);
    central->setObjectName(QStringLiteral("central"));
    auto* area = new MainAreaLayout(central);
    area->setContentsMargins(0, 0, 0, 0);
    area->setSpacing(0);

    m_row = new ButtonRow(*m_table, *m_upload, central);

    txtEntry = new EntryEdit(central);
    txtEntry->setObjectName(QStringLiteral("txtEntry"));
    txtEntry->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    txtEntry->setAccessibleName(QStringLiteral("Entry"));
    txtEntry->setAccessibleDescription(
        QStringLiteral("The HTML source of the blog entry being written"));

    area->setTop(m_row);
    area->setEntry(txtEntry);
    central->setMinimumSize(1, 1);
    setCentralWidget(central);
    // The entry box takes the focus first.
    setTabOrder(txtEntry, m_row->entryGroups().first());
}

void MainWindow::buildMenus() {
    // A null name is a separator.
    const auto addItems = [this](QMenu* menu, std::initializer_list<const char*> names) {
        for (const char* name : names) {
            if (name)
                menu->addAction(m_table->action(name));
            else
                menu->addSeparator();
        }
    };
    const auto addMenu = [this](const char* name, const QString& caption) {
        QMenu* menu = menuBar()->addMenu(caption);
        menu->setObjectName(QLatin1String(name));
        return menu;
    };
    mnuFile = addMenu("mnuFile", tr("&File"));
    addItems(mnuFile, {"mnuFileNew", "mnuFilePreview", "mnuFileAdd", "mnuFileUpload", nullptr,
                       "mnuFilePublished", "mnuFileCancelEdit", nullptr, "mnuFileExit"});
    mnuEdit = addMenu("mnuEdit", tr("&Edit"));
    addItems(mnuEdit, {"mnuEditUndo", "mnuEditRedo", nullptr, "mnuEditCut", "mnuEditCopy",
                       "mnuEditPaste", nullptr, "mnuEditSelectAll"});
    mnuView = addMenu("mnuView", tr("&View"));
    addItems(mnuView, {"mnuViewLivePreview", nullptr, "mnuViewColour", "mnuViewCheckHtml"});
    mnuTools = addMenu("mnuTools", tr("&Tools"));
    addItems(mnuTools, {"mnuToolsGoogle", nullptr, "mnuToolsSpelling", nullptr, "mnuToolsOptions"});
    mnuHelp = addMenu("mnuHelp", tr("&Help"));
    addItems(mnuHelp, {"mnuHelpContents", "mnuHelpAbout", "mnuHelpSendFeedback"});

    mnuFileAdd = m_table->action("mnuFileAdd");
    mnuToolsGoogle = m_table->action("mnuToolsGoogle");
    mnuToolsGoogle->setEnabled(false); // until something is selected
    mnuToolsOptions = m_table->action("mnuToolsOptions");
}

void MainWindow::connectCommands() {
    // Every command's keys reach it from the entry box, ahead of the box's own use of a key.
    txtEntry->addActions(m_table->actions());

    // The typing aids: a click only toggles and gives the focus back to the entry.
    connect(m_row->autoBR(), &QCheckBox::toggled, this, [this](bool on) {
        m_keyboard->setAutoBR(on);
        txtEntry->setFocus();
    });
    connect(m_row->autoNbsp(), &QCheckBox::toggled, this, [this](bool on) {
        m_keyboard->setAutoNbsp(on);
        txtEntry->setFocus();
    });
    // A choice in the size list (by the person or from the settings) applies its preset.
    connect(m_row->picSize(), &QComboBox::activated, this,
            [this](int index) { m_pictures->setPicSize(index); });

    connect(m_row->uploadedButton(), &QPushButton::clicked, this, &MainWindow::cmdUploaded_Click);
    connect(&m_uploads, &UploadList::changed, this, &MainWindow::refreshUploadList);
    m_upload->holdWhileRunning({mnuFileAdd, mnuToolsOptions, m_table->action("mnuFilePublished")},
                               {m_row->uploadedButton()});
}

EditorCommands& MainWindow::editor() {
    return *m_commands;
}

void MainWindow::cmdTable_Click() {
    TableDialog::run(*txtEntry, *m_ui, this);
}

void MainWindow::cmdFindReplace_Click() {
    if (!m_replace)
        m_replace = new FindReplaceDialog(*txtEntry, *m_ui, this);
    m_replace->showModal();
}

void MainWindow::cmdImage_Click() {
    m_draft->saveNow();
    BlogFolderLock::run(
        m_values.blog, *m_ui, QStringLiteral("Import Image"), [this] { m_pictures->cmdImage(); },
        m_context.lockWaitMs);
}

void MainWindow::cmdClipImg_Click() {
    m_draft->saveNow();
    BlogFolderLock::run(
        m_values.blog, *m_ui, QStringLiteral("Import Image"), [this] { m_pictures->cmdClipImg(); },
        m_context.lockWaitMs);
}

void MainWindow::mnuFileUpload_Click() {
    m_upload->run();
}

void MainWindow::mnuFileExit_Click() {
    close();
}

void MainWindow::mnuEditUndo_Click() {
    m_aids->undo();
}
void MainWindow::mnuEditRedo_Click() {
    m_aids->redo();
}
void MainWindow::mnuEditCut_Click() {
    m_aids->cut();
}
void MainWindow::mnuEditCopy_Click() {
    m_aids->copy();
}
void MainWindow::mnuEditPaste_Click() {
    m_aids->paste();
}

void MainWindow::mnuEditSelectAll_Click() {
    m_commands->SelectAll();
    SetGoogle();
}

void MainWindow::mnuViewLivePreview_Click(bool on) {
    m_previews->live().setOpen(on);
}
void MainWindow::mnuViewColour_Click(bool on) {
    m_aids->setColouring(on);
}
void MainWindow::mnuViewCheckHtml_Click() {
    m_htmlCheck->check();
}
void MainWindow::mnuToolsSpelling_Click(bool on) {
    m_aids->setSpelling(on);
}

void MainWindow::SetGoogle() {
    showGoogle(m_commands->SetGoogle());
}

void MainWindow::showGoogle(const GoogleItem& item) {
    mnuToolsGoogle->setText(item.caption);
    // Once an entry is published the Tools menu stays shut.
    mnuToolsGoogle->setEnabled(item.enabled && !m_entryAdded);
}

void MainWindow::refreshUploadList() {
    // The list grows line by line or is emptied: add only what is new, so a long saved list
    // is not shown afresh for every file a command lists.
    const QStringList& lines = m_uploads.lines();
    const int shown = m_row->uploadList()->count();
    if (shown > lines.size() ||
        (shown > 0 && m_row->uploadList()->item(shown - 1)->text() != lines[shown - 1])) {
        m_row->uploadList()->clear();
        m_row->uploadList()->addItems(lines);
        return;
    }
    if (shown < lines.size())
        m_row->uploadList()->addItems(lines.mid(shown));
}

void MainWindow::cmdUploaded_Click() {
    m_uploads.clear();
    txtEntry->setFocus();
}

void MainWindow::setEditorLook(const EditorLook& look) {
    m_look = look;
    applyEditorLook(*txtEntry, look, 10.5);
    m_aids->followColours();
}

// ---- Start-up and shut-down ----

bool MainWindow::startUp() {
    // Temporary files that a crash left beside the settings and the saved entry: only one
    // Inkwick runs, so none of them is being written now.
    removeStaleTemporaryFiles(QFileInfo(m_values.datfile).path());
    removeStaleTemporaryFiles(QFileInfo(m_values.htmfile).path());
    // 4 and 5: the settings file, then every value in its fixed order.
    m_settings.LoadFile(m_values.datfile);
    m_started = true;
    std::optional<int> picSize;
    EditorLook look = m_look;
    const Session::LoadReport loaded =
        Session::load(m_settings, m_values, m_session, m_uploads, look, picSize);
    m_savedSession = m_session;
    setEditorLook(look);
    WindowPlace::restore(*this, m_settings);
    m_aids->load();
    if (picSize) {
        m_row->picSize()->setCurrentIndex(*picSize);
        m_pictures->applyPicSize(*picSize);
    }
    refreshUploadList();
    if (!m_settings.brokenReason().isEmpty()) {
        const QString kept =
            m_settings.brokenCopy().isEmpty()
                ? QString()
                : QStringLiteral(" and was kept as '%1'").arg(m_settings.brokenCopy());
        m_ui->message(MsgIcon::Exclamation, QStringLiteral("Inkwick"),
                      QStringLiteral("The settings file could not be read (%1)%2. Inkwick starts "
                                     "with its default settings.")
                          .arg(m_settings.brokenReason(), kept));
    }
    if (const QString refused = loaded.message(m_values.datfile); !refused.isEmpty())
        m_ui->message(MsgIcon::Exclamation, QStringLiteral("Inkwick"), refused);
    // A signal or the end of the desktop session may close the window while any question of
    // start-up is open; start-up then goes no further.
    if (m_shutDownDone)
        return false;

    // 6: there must be a blog folder; the person chooses one or ends the program.
    if (m_values.blog.isEmpty() || !m_tarrow.DirExists(m_values.blog)) {
        show();
        QString text = QStringLiteral(
            "Please now set the location of your blog folder (the folder that contains your "
            "blog's HTML/PHP files).  If you are using this program for the first time, this "
            "should be a new, empty folder that can be used from now on to store your blog "
            "files.  Otherwise, set the location to the one used by this program previously.");
        // A folder stored as a relative path by an earlier version is offered, filled in.
        if (m_values.blog.isEmpty() && !loaded.blogUnderHome.isEmpty()) {
            m_values.blog = loaded.blogUnderHome;
            text += QStringLiteral("\n\nThe settings name the blog folder as '%1', which does "
                                   "not say where it lies; the folder '%2' in your home folder "
                                   "is filled in.")
                        .arg(m_settings.GetValue(QStringLiteral("blog")), loaded.blogUnderHome);
        }
        m_ui->message(MsgIcon::Information, QStringLiteral("Blog Folder Required"), text);
        if (m_shutDownDone)
            return false;
        m_values.exitUnlessOptionsApplied = true;
        openOptions();
        if (m_values.exitUnlessOptionsApplied && m_values.blog == loaded.blogUnderHome)
            m_values.blog.clear(); // only offered: a cancel stores nothing new
        if (m_values.exitUnlessOptionsApplied || m_shutDownDone) {
            close();
            return false;
        }
    }

    // An Add Entry that a crash interrupted is completed or undone first.
    AddEntry::recoverLocked(m_context,
                            [this] { Session::save(m_settings, snapshot(false)).throwIfFailed(); });
    refreshUploadList();
    if (m_shutDownDone)
        return false;

    // 7: continue the unfinished entry, or begin a new one; from now on it is kept saved.
    bool shownAsOnDisk = false;
    const std::optional<QString> onDisk = restoreEntry(shownAsOnDisk);
    if (m_shutDownDone)
        return false;
    if (m_entryStepReached)
        m_draft->start(onDisk, shownAsOnDisk);
    m_correction->recover(); // a correction a crash interrupted
    // 8: the title from the values now in force (New has set it already).
    setWindowTitle(EntryDates(m_context).windowTitle());

    show();
    txtEntry->setFocus();
    SetGoogle();
    // Everything the person can type into is loaded; what only helps can come a moment later.
    m_firstFrame->then([this] {
        if (m_shutDownDone)
            return; // closed before its first frame: nothing more to start
        m_aids->loadDictionary();
        m_previews->live().restore();
    });
    return true;
}

std::optional<QString> MainWindow::restoreEntry(bool& shownAsOnDisk) {
    if (m_session.shortdate == QStringLiteral("new")) {
        m_entryStepReached = true;
        New();
        return std::nullopt;
    }
    const EntryFileRestore found = restoreEntryFile(m_values.htmfile, m_clock->now());
    if (!found.message.isEmpty())
        m_ui->message(MsgIcon::Exclamation, QStringLiteral("Inkwick"), found.message);
    if (!found.load)
        return std::nullopt;
    m_entryStepReached = found.save;
    // Loading is no edit of the person's: one Ctrl+Z must not empty the restored entry.
    shownAsOnDisk = txtEntry->load(found.text);
    if (found.text.isEmpty() &&
        EntryDates(m_context).today(QStringLiteral("YYYYMMDD")) != m_session.shortdate) {
        shownAsOnDisk = false;
        New();
    }
    return found.onDisk;
}

void MainWindow::writeDraft(const QString& text) {
    if (m_correction->active())
        return m_correction->save(text); // the new entry waits in its file as it was
    writeEntryFile(text, m_values.htmfile);
    if (m_session == m_savedSession)
        return;
    // New stamped other dates: without them the next start would not continue this entry.
    Session::Snapshot s = snapshot(false);
    s.entryStepReached = false; // written just now
    Session::save(m_settings, s).throwIfFailed();
    m_savedSession = m_session;
}

void MainWindow::New() {
    EntryDates(m_context).New(
        *txtEntry, [this] { m_commands->cmdTitleh4(); },
        [this](const QString& title) { setWindowTitle(title); });
}

Session::Snapshot MainWindow::snapshot(bool published) const {
    Session::Snapshot s;
    s.values = m_values;
    s.session = m_session;
    s.uploads = m_uploads.lines();
    s.look = m_look;
    if (m_row->picSize()->currentIndex() >= 0)
        s.picSizeIndex = m_row->picSize()->currentIndex();
    s.entryText = m_correction->active() ? m_correction->setAside() : txtEntry->text();
    s.fileMenuEnabled = !m_entryAdded && !published;
    s.entryStepReached = m_entryStepReached;
    return s;
}

bool MainWindow::saveSession(bool interactive, const QString& question) {
    if (!m_started)
        return true;
    WindowPlace::store(*this, m_settings);
    const Session::Snapshot s = snapshot(false);
    const Session::SaveResult result = Session::save(m_settings, s);
    if (!result.settingsError)
        m_savedSession = m_session;
    if (!result.entryError && s.entryStepReached && s.fileMenuEnabled)
        m_draft->savedElsewhere(s.entryText);
    return reportSave(result, interactive ? m_ui : nullptr, question);
}

bool MainWindow::shutDown(bool interactive) {
    if (m_shutDownDone)
        return true;
    m_shutDownDone = true;
    m_upload->stopAndWait(); // what it confirmed leaves the list before the list is saved
    // The window holds the only copy of what could not be saved: the person may keep it.
    if (!saveSession(interactive, QStringLiteral("Close Inkwick anyway? What could not be "
                                                 "saved is lost.")) &&
        interactive) {
        m_shutDownDone = false;
        return false;
    }
    m_draft->stop();
    // The find and replace dialog lives hidden between uses; it goes with the run.
    delete m_replace;
    m_replace = nullptr;
    return true;
}

void MainWindow::saveOnExit(int status) {
    if (!m_started || m_shutDownDone)
        return;
    m_shutDownDone = true;
    std::fprintf(stderr,
                 "inkwick: ending (status %d) before the window closed, as when the display "
                 "connection is lost; saving the entry and the settings first\n",
                 status);
    saveSession(false);
}

void MainWindow::closeEvent(QCloseEvent* event) {
    if (!m_closingFromOutside && !m_upload->mayClose())
        return event->ignore();
    if (!shutDown(!m_closingFromOutside))
        return event->ignore();
    event->accept();
}

void MainWindow::closeFromOutside() {
    m_closingFromOutside = true;
    // Nothing more is asked, and what is open now counts as cancelled, so the commands (or
    // start-up) behind the open boxes run out instead of acting on an answer.
    m_quitUi.quit();
    m_previews->cancel();
    ModalBoxes::closeAll(this);
    close();
}

// ---- Commands ----

void MainWindow::mnuFileNew_Click() {
    if (m_correction->active())
        return; // New stamps the dates of a new entry
    m_draft->saveNow();
    New();
    m_draft->unsaved(); // new dates, even when the text stays empty
    SetGoogle();
}

PreviewClient& MainWindow::previewClient() {
    return m_previews->client();
}

LivePreview& MainWindow::livePreview() {
    return m_previews->live();
}

void MainWindow::mnuFilePreview_Click() {
    m_draft->saveNow();
    m_previews->preview();
}

void MainWindow::mnuFileAdd_Click() {
    if (m_correction->active())
        return m_correction->update();
    if (m_entryAdded)
        return; // one run publishes one entry
    // An entry whose journal was left is in the blog already: only the journal is finished.
    if (!m_addLeftJournal && !m_htmlCheck->mayPublish())
        return;
    // Nothing but the command itself saves the settings while it runs.
    const DraftSaver::Hold hold(*m_draft);
    const AddEntry* running = nullptr;
    AddEntry add(
        m_context, [this] { openOptions(); },
        [this, &running] {
            // The command saves once the entry is in the blog, and after it completed one
            // that a crash had interrupted.
            const bool published = running && running->published();
            if (published) { // from here on the entry is no draft, whatever happens next
                m_entryAdded = true;
                m_draft->stop();
            }
            // The command shows a failure itself; it must see it as a FileError.
            Session::save(m_settings, snapshot(published)).throwIfFailed();
        });
    running = &add;
    if (m_addLeftJournal)
        add.resumeAfterLeftJournal();
    AddEntryResult result;
    BlogFolderLock::run(
        m_values.blog, *m_ui, QStringLiteral("Add Entry to Blog"),
        [&] { result = add.run(txtEntry->text()); }, m_context.lockWaitMs,
        QStringLiteral("The entry stays in the editor."));
    m_addLeftJournal = add.leftJournal();
    if (result.published)
        lockEditor(result.closingText);
}

void MainWindow::lockEditor(const QString& closingText) {
    m_entryAdded = true;
    setEditorLocked(true);
    txtEntry->setText(closingText);
}

void MainWindow::setEditorLocked(bool locked) {
    // The File menu stays open for Upload and Published Entries; the menus' own shortcuts would
    // still reach their items, and the entry's commands the box: all of them are shut.
    const QList<QAction*> left = {m_table->action("mnuFileUpload"),
                                  m_table->action("mnuFilePublished")};
    for (QMenu* menu : {mnuFile, mnuTools}) {
        menu->menuAction()->setEnabled(!locked || menu == mnuFile);
        for (QAction* action : menu->actions()) // the search waits for a selection
            action->setEnabled((!locked && action != mnuToolsGoogle) || left.contains(action));
    }
    for (QAction* action : m_table->actions(CommandScope::Entry))
        action->setEnabled(!locked);
    for (QGroupBox* group : m_row->entryGroups())
        group->setEnabled(!locked);
    txtEntry->setReadOnly(locked);
    // Locked, the box holds a closing text; opened for a correction, an entry again.
    if (m_previews)
        m_previews->setPublished(locked);
}

void MainWindow::mnuFilePublished_Click() {
    m_correction->choose();
}

void MainWindow::mnuFileCancelEdit_Click() {
    m_correction->cancel();
}

void MainWindow::openOptions() {
    // The program is closing: as if the dialog had been cancelled.
    if (m_quitUi.quitting())
        return;
    const DraftSaver::Hold hold(*m_draft); // the dialog saves the settings itself
    m_optionsDialog(*this);
}

void MainWindow::mnuToolsOptions_Click() {
    openOptions();
}

void MainWindow::mnuHelpContents_Click() {
    m_ui->openAddress(BuildInfo::helpAddress());
}

QString MainWindow::aboutText() {
    return QStringLiteral("Inkwick - generate blog files for upload.  ") + BuildInfo::company() +
           QStringLiteral(".\r\n\r\nVersion: ") + BuildInfo::version() +
           QStringLiteral("\r\n\r\n") + BuildInfo::website();
}

void MainWindow::mnuHelpAbout_Click() {
    m_ui->message(MsgIcon::Information, QStringLiteral("About Inkwick"), aboutText());
}

void MainWindow::mnuHelpSendFeedback_Click() {
    m_ui->openAddress(QStringLiteral("mailto:") + BuildInfo::feedbackEmail() +
                      QStringLiteral("?subject=Inkwick Feedback"));
}

} // namespace inkwick
