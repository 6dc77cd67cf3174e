// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/WindowPreviews.h"

#include "app/LivePreview.h"
#include "app/ModalPreview.h"
#include "core/BlogFolderLock.h"
#include "core/FileError.h"
#include "editor/EntryEdit.h"
#include "preview/PreviewClient.h"
#include "publish/PreviewPage.h"
#include "publish/PublishContext.h"

#include <QGuiApplication>
#include <QMainWindow>

namespace inkwick {

namespace {

// Makes preview pages from the entry box's text and shows them through one PreviewClient, shared
// by the live window and the Preview command. Text changes drive the live preview, which asks
// livePage() for its content; preview() instead writes a file, waits in ModalPreview::run() and
// removes the file afterwards.
QString cannotShow(const QString& reason) {
    return QStringLiteral("The preview cannot be shown: %1").arg(reason);
}

// Only X11 lets a window of the helper sit inside the main window, beside the entry box.
QWidget* embeddingEntry(EntryEdit& entry) {
    return QGuiApplication::platformName() == QLatin1String("xcb") ? &entry : nullptr;
}

} // namespace

// m_client is declared before m_live, so it exists when LivePreview takes it. The lambdas read the
// context when called and so see a blog folder changed later. The closing slash marks the URL as a
// folder: resolved against "/home/me/blog", a relative "pic.png" would become "/home/me/pic.png".
WindowPreviews::WindowPreviews(QMainWindow& window, PublishContext& context, EntryEdit& entry,
                               QAction& liveItem, const QString& program,
                               std::function<const PublishedEntry*()> corrected)
    : QObject(&window), m_window(window), m_context(context), m_entry(entry),
      m_corrected(std::move(corrected)),
      m_client(
          new PreviewClient(program.isEmpty() ? PreviewClient::installedProgram() : program, this)),
      m_live(new LivePreview(
          *m_client, window, context.settings, liveItem, [this] { return livePage(); },
          [this] { return QUrl::fromLocalFile(m_context.values.blog + QLatin1Char('/')); },
          embeddingEntry(entry))) {
    connect(&entry, &QPlainTextEdit::textChanged, m_live, &LivePreview::entryChanged);
    connect(m_live, &LivePreview::failed, this, [this](const QString& reason) {
        m_context.ui.message(MsgIcon::Exclamation, QStringLiteral("Live Preview"),
                             cannotShow(reason));
    });
}

void WindowPreviews::preview() {
    const QString title = QStringLiteral("Preview");
    PreviewPage page(m_context);
    try {
        // Only the writing of the page runs inside the lock; the wait for the user to close the
        // window comes after it. A false result ends the command before anything is shown.
        if (!BlogFolderLock::run(
                m_context.values.blog, m_context.ui, title,
                [&] { page.write(m_entry.text(), m_corrected()); }, m_context.lockWaitMs))
            return;
    } catch (const FileError& error) {
        error.show(m_context.ui, title);
        return;
    }
    ModalPreview modal(*m_client, m_window);
    // The modal preview lives on the stack, so the pointer is set only around run(). A cancel()
    // that comes while run() waits finds it; at other times cancel() does nothing.
    m_modal = &modal;
    const std::optional<QString> failure = modal.run(QUrl::fromLocalFile(page.fileName()));
    m_modal = nullptr;
    if (failure)
        m_context.ui.message(MsgIcon::Exclamation, title, cannotShow(*failure));
    // The page is removed whether or not it could be shown, and a removal that fails gets its own
    // message.
    try {
        page.remove();
    } catch (const FileError& error) {
        error.show(m_context.ui, title);
    }
}

QString WindowPreviews::livePage() const {
    return m_published ? publishedNote()
                       : PreviewPage(m_context).text(m_entry.text(), m_corrected());
}

QString WindowPreviews::publishedNote() {
    return QStringLiteral(
        "<!DOCTYPE html>\n<html><head><meta charset=\"utf-8\"><title>Live Preview</title>"
        "<style>body { font: 1.1em sans-serif; margin: 2em; }</style></head>\n<body><p>The "
        "entry is published: it is in the blog folder now. The files it changed are on the "
        "Files to Upload list.</p></body></html>\n");
}

void WindowPreviews::cancel() {
    if (m_modal)
        m_modal->cancel();
}

} // namespace inkwick
