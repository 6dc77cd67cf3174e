// SPDX-License-Identifier: GPL-3.0-or-later
#include "preview/PreviewClient.h"

#include "preview/PreviewProtocol.h"

#include <QCoreApplication>
#include <QDir>
#include <QJsonArray>
#include <QJsonObject>

#include <cstdio>

namespace inkwick {

namespace {

QJsonArray rectToJson(const QRect& r) {
    return QJsonArray{r.x(), r.y(), r.width(), r.height()};
}

// Width first, then height: the helper takes the pair only when both numbers are above zero.
QJsonArray sizeToJson(const QSize& s) {
    return QJsonArray{s.width(), s.height()};
}

QRect rectFromJson(const QJsonValue& value) {
    const QJsonArray a = value.toArray();
    // Anything but a four-element array, a missing value included, gives a null rectangle; an
    // element that is not a number reads as 0.
    if (a.size() != 4)
        return {};
    return QRect(a[0].toInt(), a[1].toInt(), a[2].toInt(), a[3].toInt());
}

} // namespace

PreviewClient::PreviewClient(QString program, QObject* parent)
    : QObject(parent), m_program(std::move(program)) {
    // The helper's own messages (the sandbox note as root, the web engine's warnings) go
    // where the program's go.
    m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    connect(&m_process, &QProcess::readyReadStandardOutput, this, &PreviewClient::readEvents);
    // QProcess does not emit finished for a program that never started, so ensureStarted reports
    // that case itself.
    connect(&m_process, &QProcess::finished, this, &PreviewClient::processStopped);
    m_idle.setSingleShot(true);
    m_idle.setInterval(idleExitMs);
    connect(&m_idle, &QTimer::timeout, this, &PreviewClient::endIdleHelper);
}

PreviewClient::~PreviewClient() {
    // Whatever the helper still says while it quits reaches no one: the window and the
    // settings that would hear it may be gone already.
    blockSignals(true);
    if (!isRunning())
        return;
    if (!m_stopping) { // one ending for want of use has been asked already
        m_stopping = true;
        send(QJsonObject{{QStringLiteral("cmd"), QStringLiteral("quit")}});
        // The channel closes only once the queued quit line is written. The end of input that
        // follows stops the helper too, so it has two reasons to leave.
        m_process.closeWriteChannel();
    }
    // The helper ends at once when asked; one that does not holds up the program's exit,
    // and is said so on the error output, as is one that crashed on its way out.
    if (!m_process.waitForFinished(3000)) {
        std::fprintf(stderr,
                     "inkwick: the preview program %s did not end when asked; it "
                     "was stopped\n",
                     qPrintable(m_program));
        m_process.kill();
        // Reaps the killed process before m_process is destroyed. At worst the destructor blocks
        // for about four seconds, 3000 ms and then 1000 ms.
        m_process.waitForFinished(1000);
    } else if (m_process.exitStatus() == QProcess::CrashExit) {
        std::fprintf(stderr, "inkwick: the preview program %s crashed as it ended\n",
                     qPrintable(m_program));
    }
}

QString PreviewClient::installedProgram() {
    // With the program in /usr/bin and INKWICK_LIBDIR as "lib",
    // /usr/bin/../lib/inkwick/inkwick-preview becomes /usr/lib/inkwick/inkwick-preview.
    return QDir::cleanPath(QCoreApplication::applicationDirPath() +
                           QStringLiteral("/../" INKWICK_LIBDIR "/inkwick/inkwick-preview"));
}

// Every command that may start the helper calls this first and gives up on false, failed having
// been emitted by then. It blocks the caller while it waits for an old helper to end or a new one
// to start.
bool PreviewClient::ensureStarted() {
    if (isRunning() && m_stopping) {
        // Asked to end for want of use, it is on its way out: a new one takes over.
        if (!m_process.waitForFinished(3000)) {
            m_process.kill();
            m_process.waitForFinished(1000);
        }
    }
    if (isRunning())
        return true;
    // Half a line left by the previous helper would otherwise run into the first event of the new
    // one and spoil it. The old reason goes too, or a later stop would be blamed on it.
    m_pending.clear();
    m_lastError.clear();
    // Reset only now: while the old helper was being waited for, processStopped had to find it
    // true to stay silent.
    m_stopping = false;
    m_process.start(m_program, {});
    if (!m_process.waitForStarted(10000)) {
        // Taken before kill, which may change the error that QProcess reports.
        const QString reason = m_process.errorString();
        m_process.kill();
        Q_EMIT failed(QStringLiteral("The preview program %1 could not be started: %2")
                          .arg(m_program, reason));
        return false;
    }
    return true;
}

void PreviewClient::send(const QJsonObject& command) {
    m_process.write(PreviewProtocol::encode(command));
}

void PreviewClient::followWindows() {
    // Each call with no window shown starts the countdown afresh.
    if (isRunning() && !m_stopping && !m_pageShown && !m_liveShown)
        m_idle.start();
    else
        m_idle.stop();
}

void PreviewClient::endIdleHelper() {
    if (!isRunning() || m_stopping || m_pageShown || m_liveShown)
        return;
    // Its end is no failure: the next command starts it again.
    m_stopping = true;
    // m_stopping is already set, so processStopped takes the coming exit as expected and emits no
    // failure.
    send(QJsonObject{{QStringLiteral("cmd"), QStringLiteral("quit")}});
    m_process.closeWriteChannel();
}

void PreviewClient::showPage(const QUrl& page, quintptr parentWindow) {
    if (!ensureStarted())
        return;
    // The window id travels as a string because a JSON number is a double, exact only up to 2^53,
    // and a native id may be 64 bits wide.
    send(QJsonObject{{QStringLiteral("cmd"), QStringLiteral("page")},
                     {QStringLiteral("url"), page.toString(QUrl::FullyEncoded)},
                     {QStringLiteral("parent"), QString::number(parentWindow)}});
    // Set after ensureStarted, since waiting there for an old helper can run processStopped, which
    // clears both window flags.
    m_pageShown = true;
    followWindows();
}

void PreviewClient::closePage() {
    // m_pageShown stays as it is until the helper answers with page-closed; handle clears it then.
    if (isRunning())
        send(QJsonObject{{QStringLiteral("cmd"), QStringLiteral("page-close")}});
}

void PreviewClient::showLive(const QString& html, const QUrl& base, quintptr parentWindow,
                             const QRect& geometry, quintptr host) {
    if (!ensureStarted())
        return;
    QJsonObject command{{QStringLiteral("cmd"), QStringLiteral("live")},
                        {QStringLiteral("html"), html},
                        {QStringLiteral("base"), base.toString(QUrl::FullyEncoded)},
                        {QStringLiteral("parent"), QString::number(parentWindow)}};
    // An embedded window sits at 0,0 of its host, so only the size is sent: a geometry of 10,20
    // 400x300 goes out as [400,300]. The helper reads embed, geometry and parent only when it
    // first creates the live window.
    if (host != 0) {
        command.insert(QStringLiteral("embed"), QString::number(host));
        command.insert(QStringLiteral("size"), sizeToJson(geometry.size()));
    } else if (geometry.isValid()) {
        command.insert(QStringLiteral("geometry"), rectToJson(geometry));
    }
    send(command);
    m_liveShown = true;
    followWindows();
}

void PreviewClient::resizeLive(const QSize& size) {
    if (isRunning())
        send(QJsonObject{{QStringLiteral("cmd"), QStringLiteral("live-size")},
                         {QStringLiteral("size"), sizeToJson(size)}});
}

void PreviewClient::hideLive() {
    if (isRunning())
        send(QJsonObject{{QStringLiteral("cmd"), QStringLiteral("live-hide")}});
    // Cleared at once, unlike in closePage, so the idle countdown can begin without an event from
    // the helper.
    m_liveShown = false;
    followWindows();
}

void PreviewClient::requestText(const QString& window) {
    if (isRunning())
        send(QJsonObject{{QStringLiteral("cmd"), QStringLiteral("text")},
                         {QStringLiteral("window"), window}});
}

void PreviewClient::readEvents() {
    m_pending += m_process.readAllStandardOutput();
    // One read may bring several events or part of one. With one and a half lines in the buffer,
    // the first is handled and the half stays in m_pending for the next read.
    while (const std::optional<QJsonObject> event = PreviewProtocol::takeMessage(m_pending))
        handle(*event);
}

void PreviewClient::handle(const QJsonObject& event) {
    // An empty object, which stands for an undecodable line, has an empty name and matches no
    // branch below.
    const QString name = event.value(QStringLiteral("event")).toString();
    const bool ok = event.value(QStringLiteral("ok")).toBool();
    if (name == QLatin1String("page-loaded"))
        Q_EMIT pageLoaded(ok);
    else if (name == QLatin1String("page-closed")) {
        m_pageShown = false;
        // Flag and timer are settled before the signal, so a slot that shows a page again from
        // pageClosed is not undone afterwards.
        followWindows();
        Q_EMIT pageClosed();
    } else if (name == QLatin1String("live-loaded"))
        Q_EMIT liveLoaded(ok);
    else if (name == QLatin1String("live-closed")) {
        m_liveShown = false;
        followWindows();
        Q_EMIT liveClosed();
    } else if (name == QLatin1String("live-geometry"))
        Q_EMIT liveGeometryChanged(rectFromJson(event.value(QStringLiteral("geometry"))));
    else if (name == QLatin1String("text"))
        Q_EMIT textReady(event.value(QStringLiteral("window")).toString(),
                         event.value(QStringLiteral("text")).toString());
    else if (name == QLatin1String("error"))
        m_lastError = event.value(QStringLiteral("message")).toString();
}

void PreviewClient::processStopped() {
    // Events still in the pipe (the helper's reason, a last close) come first.
    readEvents();
    // No window outlives its process. Cleared after readEvents, and before failed is emitted, so
    // that a slot which starts the helper again finds a fresh state.
    m_pageShown = false;
    m_liveShown = false;
    m_idle.stop();
    if (m_stopping)
        return;
    QString reason = m_lastError;
    if (reason.isEmpty()) {
        reason = m_process.exitStatus() == QProcess::CrashExit
                     ? QStringLiteral("it crashed")
                     : QStringLiteral("it ended with exit code %1").arg(m_process.exitCode());
    }
    Q_EMIT failed(QStringLiteral("The preview program %1 stopped: %2").arg(m_program, reason));
}

} // namespace inkwick
