// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/UploadCommand.h"

#include "app/UploadDialog.h"
#include "core/FileError.h"

#include "publish/EntryDates.h"

#include <QAction>
#include <QApplication>
#include <QBoxLayout>
#include <QClipboard>
#include <QFile>
#include <QFileInfo>
#include <QKeySequence>
#include <QListWidget>
#include <QPushButton>

#include <cerrno>
#include <sys/stat.h>

namespace inkwick {

// Runs one upload at a time and keeps the window in step with it. run() checks the list and the
// destination, readies the dialog and starts the uploader; from then on the uploader's signals
// drive everything. Confirmed lines are counted and leave the list as they are reported, so a run
// that stops early keeps the rest for the next one. finished() hides the dialog, frees the held
// controls and reports the counts. The dialog exists only from the first run that gets past the
// checks.
UploadCommand::UploadCommand(PublishContext& context, UploadTools tools, QWidget* window)
    : m_context(context), m_window(window), m_uploader(std::move(tools)) {
    connect(&m_uploader, &Uploader::linesDone, this, [this](const QStringList& lines) {
        for (const QString& line : lines)
            ++(line.startsWith(UploadList::deletePrefix()) ? m_removed : m_sent);
        m_context.uploads.remove(lines);
    });
    connect(&m_uploader, &Uploader::progressChanged, this, [this](const UploadProgress& p) {
        if (m_dialog)
            m_dialog->showProgress(p);
    });
    connect(&m_uploader, &Uploader::finished, this, &UploadCommand::finished);
}

UploadCommand::~UploadCommand() = default;

void UploadCommand::addButtons(QBoxLayout* buttons, QListWidget* list, QAction& upload) {
    m_button = new QPushButton(tr("Upl&oad"), list->parentWidget());
    m_button->setObjectName(QStringLiteral("cmdUpload"));
    m_button->setToolTip(QStringLiteral("Send the listed files to the web server (%1)")
                             .arg(upload.shortcut().toString(QKeySequence::NativeText)));
    buttons->insertWidget(1, m_button);
    // The click goes through the action, so button, menu and key run the same command, and a
    // disabled action ignores the button too.
    connect(m_button, &QPushButton::clicked, &upload, &QAction::trigger);

    auto* copy = new QAction(tr("&Copy list"), list);
    copy->setObjectName(QStringLiteral("mnuCopyList"));
    list->addAction(copy);
    // Makes the list show its own actions as its context menu.
    list->setContextMenuPolicy(Qt::ActionsContextMenu);
    connect(copy, &QAction::triggered, this, [this] {
        QApplication::clipboard()->setText(m_context.uploads.lines().join(QLatin1Char('\n')));
    });
}

void UploadCommand::holdWhileRunning(const QList<QAction*>& actions,
                                     const QList<QWidget*>& widgets) {
    for (QAction* action : actions)
        m_held << action;
    for (QWidget* widget : widgets)
        m_held << widget;
    // Call this once: a second connection would run hold() twice for each start, and the second
    // pass would remember everything as disabled.
    connect(this, &UploadCommand::runningChanged, this, &UploadCommand::hold);
}

void UploadCommand::hold(bool running) {
    if (running) {
        // The states are noted before anything is shut. An object that is gone still gets an
        // entry, false, so that both lists keep the same indexes.
        m_heldEnabled.clear();
        for (const QPointer<QObject>& held : m_held)
            m_heldEnabled << (held && held->property("enabled").toBool());
    }
    for (qsizetype i = 0; i < m_held.size(); ++i) {
        // "enabled" is a property of actions and widgets alike, so one list serves both. With A on
        // and B off before the run, both are off during it and only A comes back. A state set by
        // others meanwhile is overwritten at the end.
        if (m_held[i])
            m_held[i]->setProperty("enabled", !running && m_heldEnabled.value(i));
    }
}

// Only asks: a Yes does not stop the run, which is left to stopAndWait().
bool UploadCommand::mayClose() {
    return !isRunning() || m_context.ui.message(
                               MsgIcon::Question, QStringLiteral("Upload"),
                               QStringLiteral("An upload is under way. Stop it and close Inkwick?"),
                               MsgButtons::YesNo) == MsgResult::Yes;
}

bool UploadCommand::isRunning() const {
    return m_uploader.isRunning();
}

void UploadCommand::run() {
    if (isRunning()) {
        // The dialog is there whenever a run goes, since it is made before the uploader starts.
        m_dialog->raise();
        m_dialog->activateWindow();
        return;
    }
    const QString title = QStringLiteral("Upload");
    const PublicValues& values = m_context.values;
    if (m_context.uploads.lines().isEmpty()) {
        m_context.ui.message(MsgIcon::Information, title,
                             QStringLiteral("There is nothing to upload: the list of files to "
                                            "upload is empty."));
        return;
    }
    QString error;
    const std::optional<UploadDestination> destination =
        UploadDestination::parse(values.uploaddest, values.uploadport, &error);
    if (!destination) {
        m_context.ui.message(MsgIcon::Exclamation, title, error);
        return;
    }
    // The text could be parsed, so nothing is wrong with its form; there is just no destination in
    // it, and the hint lists the forms it may take.
    if (!destination->isSet()) {
        m_context.ui.message(
            MsgIcon::Exclamation, title,
            QStringLiteral("There is no upload destination yet. Set one in Tools > Options: an "
                           "SSH destination such as user@example.org:public_html/blog, a local "
                           "folder, a git working copy (git: ~/pages) or an rclone remote "
                           "(rclone: site:bucket/blog)."));
        return;
    }
    // Only a local folder can be checked and made here. This comes before the dialog and the
    // counts are touched, so a No leaves everything as it was.
    if (destination->kind() == UploadDestination::Kind::Folder &&
        !offerFolder(destination->folder()))
        return;
    // Made once and reused, so that Cancel is connected a single time.
    if (!m_dialog) {
        m_dialog = new UploadDialog(m_window);
        connect(m_dialog, &UploadDialog::cancelRequested, &m_uploader, &Uploader::cancel);
    }
    // Zeroed before the start, because linesDone adds to these as the run goes.
    m_sent = m_removed = 0;
    m_dialog->begin(destination->displayName());
    UploadJob job{values.blog, m_context.uploads.lines(), *destination};
    // For example, "index" and "html" give "index.html".
    job.indexPage = values.indx + QLatin1Char('.') + values.ext;
    // The entry under way names a commit when its month page goes up with it.
    const SessionValues& session = m_context.session;
    if (session.shortdate != QLatin1String("new") &&
        job.lines.contains(session.blogmonth + QLatin1Char('.') + values.ext)) {
        const EntryDates dates(m_context);
        job.entry = dates.entryTitle();
        job.entryMark = dates.bookmark();
    }
    m_uploader.start(job);
    m_dialog->show();
    // Sent only once a run has started: the early returns above have held nothing, so they owe no
    // release.
    Q_EMIT runningChanged(true);
}

void UploadCommand::finished(const UploadOutcome& outcome) {
    m_dialog->hide();
    // The controls are freed before the boxes below, which wait for a person.
    Q_EMIT runningChanged(false);
    if (outcome.result == UploadOutcome::Result::Failed)
        m_context.ui.message(MsgIcon::Critical, QStringLiteral("Upload"), outcome.message);
    // Any other result gets no count in the status bar, though lines confirmed before the end are
    // already off the list.
    if (outcome.result != UploadOutcome::Result::Done)
        return;
    // One file sent and two removed read "Uploaded 1 file, removed 2"; the second part is left out
    // when nothing was removed.
    QString done = m_sent == 1 ? QStringLiteral("Uploaded 1 file")
                               : QStringLiteral("Uploaded %1 files").arg(m_sent);
    if (m_removed > 0)
        done += QStringLiteral(", removed %1").arg(m_removed);
    m_context.ui.status(done);
    // A run that is done may still carry a message, which is shown as a warning after the count.
    if (!outcome.message.isEmpty())
        m_context.ui.message(MsgIcon::Exclamation, QStringLiteral("Upload"), outcome.message);
}

bool UploadCommand::offerFolder(const QString& folder) {
    // exists() follows links, so a link whose target is missing is caught by isSymLink() instead.
    const QFileInfo there(folder);
    // Anything else in its place is rsync's to report, with its reason.
    if (there.exists() || there.isSymLink())
        return true;
    if (m_context.ui.message(
            MsgIcon::Question, QStringLiteral("Upload"),
            QStringLiteral("The upload folder '%1' does not exist. Make it now?").arg(folder),
            MsgButtons::YesNo) != MsgResult::Yes)
        return false;
    // Level by level, so that the message names the level that failed and the reason.
    QStringList levels;
    // The search starts at 1 to pass over the root's slash: "/srv/www/blog" gives "/srv" and
    // "/srv/www", and the whole path is added after the loop.
    for (qsizetype i = folder.indexOf(QLatin1Char('/'), 1); i > 0;
         i = folder.indexOf(QLatin1Char('/'), i + 1))
        levels << folder.left(i);
    levels << folder;
    for (const QString& level : levels) {
        // What is in the way (a file) is the next level's to report.
        if (QFileInfo::exists(level))
            continue;
        // The process's umask narrows the mode. When a level fails, the ones made before it stay.
        if (::mkdir(QFile::encodeName(level).constData(), 0777) != 0) {
            FileError::ofCall(level, QString(), errno)
                .tell(m_context.ui, MsgIcon::Exclamation, QStringLiteral("Upload"),
                      QStringLiteral("The upload folder could not be made: "));
            return false;
        }
    }
    return true;
}

void UploadCommand::stopAndWait() {
    m_uploader.cancelAndWait();
}

} // namespace inkwick
