// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QObject>
#include <QProcess>
#include <QRect>
#include <QString>
#include <QTimer>
#include <QUrl>

class QJsonObject;

namespace inkwick {

// The program's side of the preview helper, inkwick-preview: the only process of the run that
// loads the web engine, so a crash or a refusal there (Chromium will not start as root without
// its sandbox switch) ends the preview and never the editor. The helper is started on first use
// and ended once no window of it has shown for a while (idleExitMs), which gives its memory
// back; after it stopped, for that or any reason, the next command starts it again.
//
// Two windows live in the helper: the preview window of the Preview command ("page"), and the
// live preview that follows typing ("live").
class PreviewClient : public QObject {
    Q_OBJECT
public:
    explicit PreviewClient(QString program = installedProgram(), QObject* parent = nullptr);
    ~PreviewClient() override;

    // <prefix>/<libdir>/inkwick/inkwick-preview beside <prefix>/bin.
    static QString installedProgram();

    // Shows the page file in the preview window, transient for the native window
    // parentWindow (0 for none). pageLoaded follows, and pageClosed once it is closed.
    void showPage(const QUrl& page, quintptr parentWindow);
    void closePage();

    // Shows (or updates) the live window with a page's text; addresses in it resolve against
    // base. The window keeps its scroll position across updates. geometry places the window
    // when it is first shown (an empty one lets the helper choose). With a host (a native
    // window of the program, on X11), the live window goes inside it, filling geometry's size.
    void showLive(const QString& html, const QUrl& base, quintptr parentWindow,
                  const QRect& geometry, quintptr host = 0);
    // The host of the embedded live window has a new size.
    void resizeLive(const QSize& size);
    void hideLive();

    // Asks for the text a window shows ("page" or "live"); textReady answers.
    void requestText(const QString& window);

    bool isRunning() const { return m_process.state() != QProcess::NotRunning; }
    // How long the helper is kept with no window shown; a minute unless a test says less.
    void setIdleExitMs(int ms) { m_idle.setInterval(ms); }
    static constexpr int idleExitMs = 60000;
    QString program() const { return m_program; }
    qint64 processId() const { return m_process.processId(); }

Q_SIGNALS:
    void pageLoaded(bool ok);
    void pageClosed();
    void liveLoaded(bool ok);
    // The person closed the live window.
    void liveClosed();
    void liveGeometryChanged(const QRect& geometry);
    void textReady(const QString& window, const QString& text);
    // The helper could not be started or has stopped; the reason names the program.
    void failed(const QString& reason);

private:
    bool ensureStarted();
    void send(const QJsonObject& command);
    void readEvents();
    void handle(const QJsonObject& event);
    void processStopped();
    // Keeps the helper while one of its windows shows, and counts down to its end otherwise.
    void followWindows();
    void endIdleHelper();

    QString m_program;
    QProcess m_process;
    QByteArray m_pending;
    QString m_lastError; // the helper's own word on why it stops, if it gave one
    bool m_stopping = false;
    bool m_pageShown = false;
    bool m_liveShown = false;
    QTimer m_idle;
};

} // namespace inkwick
