// SPDX-License-Identifier: GPL-3.0-or-later
#include "preview/helper/PreviewServer.h"

#include "preview/PreviewProtocol.h"
#include "preview/helper/PreviewWindow.h"

#include <QCoreApplication>
#include <QFile>
#include <QGuiApplication>
#include <QJsonArray>
#include <QJsonObject>
#include <QSocketNotifier>
#include <QWebEnginePage>
#include <QWebEngineView>
#include <QWindow>
#include <cerrno>
#include <cstdlib>
#include <unistd.h>
#include <xcb/xcb.h>

namespace inkwick {

namespace {

// QWebEngineView::setHtml goes through a data address, which the engine limits to 2 MB;
// larger pages are loaded from a file.
constexpr qsizetype kLargestInlinePage = 1'500'000;

QString eventName(const char* name) {
    return QString::fromLatin1(name);
}

// X11 gives a key to the window under the pointer when that window lies inside the focused
// one. Without the key events in its mask, the embedded window lets them go on to the
// program's window around it, and so to the entry box, wherever the pointer rests.
void passKeysToTheHost(const QWindow& window) {
    auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    if (!x11)
        return;
    xcb_connection_t* connection = x11->connection();
    const auto id = xcb_window_t(window.winId());
    xcb_get_window_attributes_reply_t* attributes = xcb_get_window_attributes_reply(
        connection, xcb_get_window_attributes(connection, id), nullptr);
    if (!attributes)
        return;
    const uint32_t mask = attributes->your_event_mask &
                          ~uint32_t(XCB_EVENT_MASK_KEY_PRESS | XCB_EVENT_MASK_KEY_RELEASE);
    std::free(attributes);
    xcb_change_window_attributes(connection, id, XCB_CW_EVENT_MASK, &mask);
    xcb_flush(connection);
}

} // namespace

PreviewServer::PreviewServer(int commandFd, int eventFd, QObject* parent)
    : QObject(parent), m_commandFd(commandFd), m_eventFd(eventFd),
      m_notifier(new QSocketNotifier(commandFd, QSocketNotifier::Read, this)) {
    connect(m_notifier, &QSocketNotifier::activated, this, &PreviewServer::readCommands);
    m_geometryTimer.setSingleShot(true);
    m_geometryTimer.setInterval(300);
    connect(&m_geometryTimer, &QTimer::timeout, this, [this] {
        // An embedded window's place is the program's to keep.
        if (!m_live || m_liveEmbedded)
            return;
        const QRect g = m_live->geometry();
        send(QJsonObject{
            {QStringLiteral("event"), eventName("live-geometry")},
            {QStringLiteral("geometry"), QJsonArray{g.x(), g.y(), g.width(), g.height()}}});
    });
}

PreviewServer::~PreviewServer() {
    delete m_page;
    // The embedded window's host is its child, and the host owns the native window inside
    // it: gone first with the other children, it would take that window from under the
    // widget being destroyed. The host goes last.
    QWindow* host = m_live && m_live->windowHandle() ? m_live->windowHandle()->parent() : nullptr;
    if (host)
        static_cast<QObject*>(host)->setParent(nullptr);
    delete m_live;
    delete host;
}

void PreviewServer::readCommands() {
    char buffer[65536];
    const ssize_t n = ::read(m_commandFd, buffer, sizeof buffer);
    if (n < 0 && (errno == EINTR || errno == EAGAIN))
        return;
    if (n <= 0) {
        // The program has gone: nothing is left to show for.
        stop();
        return;
    }
    m_pending.append(buffer, n);
    while (const std::optional<QJsonObject> command = PreviewProtocol::takeMessage(m_pending))
        handle(*command);
}

void PreviewServer::stop() {
    m_notifier->setEnabled(false);
    // Not quit(): that first asks every window to close, and the live window inside the
    // program's, whose host is going away with the program, keeps the helper from quitting
    // until the program gives up waiting and kills it.
    QCoreApplication::exit(0);
}

void PreviewServer::send(const QJsonObject& event) {
    const QByteArray line = PreviewProtocol::encode(event);
    qsizetype done = 0;
    while (done < line.size()) {
        const ssize_t n = ::write(m_eventFd, line.constData() + done, size_t(line.size() - done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return; // the program is gone; the read side ends the helper
        done += n;
    }
}

void PreviewServer::attach(PreviewWindow& window, const QString& parentId) {
    const quintptr id = parentId.toULongLong();
    // Only X11 lets a window of one process stand over another's; elsewhere the window
    // manager places it as it likes.
    if (id == 0 || QGuiApplication::platformName() != QLatin1String("xcb"))
        return;
    window.winId(); // the native window must exist before it gets a transient parent
    const QWindow* current = window.windowHandle()->transientParent();
    if (current && current->winId() == WId(id))
        return;
    if (QWindow* owner = QWindow::fromWinId(WId(id))) {
        // Lives as long as the window that refers to it.
        static_cast<QObject*>(owner)->setParent(&window);
        window.windowHandle()->setTransientParent(owner);
    }
}

bool PreviewServer::embed(PreviewWindow& window, const QString& hostId) {
    const quintptr id = hostId.toULongLong();
    if (id == 0 || QGuiApplication::platformName() != QLatin1String("xcb"))
        return false;
    QWindow* host = QWindow::fromWinId(WId(id));
    if (!host)
        return false;
    // The program's entry box keeps the keyboard: the embedded view shows the page and
    // scrolls with the mouse, but never takes the focus.
    window.setWindowFlags(Qt::Window | Qt::FramelessWindowHint | Qt::WindowDoesNotAcceptFocus);
    window.winId();
    // Lives as long as the window that refers to it.
    static_cast<QObject*>(host)->setParent(&window);
    window.windowHandle()->setParent(host);
    passKeysToTheHost(*window.windowHandle());
    m_liveEmbedded = true;
    return true;
}

void PreviewServer::setEmbeddedSize(const QJsonValue& size) {
    const QJsonArray s = size.toArray();
    if (m_live && s.size() == 2 && s[0].toInt() > 0 && s[1].toInt() > 0)
        m_live->setGeometry(0, 0, s[0].toInt(), s[1].toInt());
}

PreviewWindow& PreviewServer::pageWindow() {
    if (!m_page) {
        m_page = new PreviewWindow(QStringLiteral("Blog Entry Preview"));
        connect(m_page, &PreviewWindow::closed, this, [this] {
            if (m_live)
                m_live->setEnabled(true);
            send(QJsonObject{{QStringLiteral("event"), eventName("page-closed")}});
        });
        connect(m_page->wb1(), &QWebEngineView::loadFinished, this, [this](bool ok) {
            send(QJsonObject{{QStringLiteral("event"), eventName("page-loaded")},
                             {QStringLiteral("ok"), ok}});
        });
    }
    return *m_page;
}

PreviewWindow& PreviewServer::liveWindow() {
    if (!m_live) {
        m_live = new PreviewWindow(QStringLiteral("Live Preview"));
        m_live->setObjectName(QStringLiteral("frmLivePreview"));
        connect(m_live, &PreviewWindow::closed, this, [this] {
            m_geometryTimer.stop();
            const QRect g = m_live->geometry();
            if (!m_liveEmbedded)
                send(QJsonObject{
                    {QStringLiteral("event"), eventName("live-geometry")},
                    {QStringLiteral("geometry"), QJsonArray{g.x(), g.y(), g.width(), g.height()}}});
            send(QJsonObject{{QStringLiteral("event"), eventName("live-closed")}});
        });
        connect(m_live, &PreviewWindow::geometryChanged, &m_geometryTimer,
                qOverload<>(&QTimer::start));
        connect(m_live->wb1(), &QWebEngineView::loadFinished, this, [this](bool ok) {
            send(QJsonObject{{QStringLiteral("event"), eventName("live-loaded")},
                             {QStringLiteral("ok"), ok}});
        });
        connect(m_live, &PreviewWindow::bodyReplaced, this, [this] {
            send(QJsonObject{{QStringLiteral("event"), eventName("live-loaded")},
                             {QStringLiteral("ok"), true},
                             {QStringLiteral("inPlace"), true}});
        });
    }
    return *m_live;
}

void PreviewServer::showLive(const QJsonObject& command) {
    const bool first = !m_live;
    PreviewWindow& window = liveWindow();
    const QString html = command.value(QStringLiteral("html")).toString();
    const QUrl base(command.value(QStringLiteral("base")).toString());
    if (window.replaceBody(html, base)) {
        // The new text went into the page shown; bodyReplaced tells when it is in.
    } else if (html.size() <= kLargestInlinePage || !m_largePages.isValid()) {
        window.setPageKeepingScroll(html, base);
    } else {
        // The file lives elsewhere, so the page is told where its own addresses lead.
        QString page = html;
        const qsizetype head = page.indexOf(QLatin1String("<head>"), 0, Qt::CaseInsensitive);
        const QString baseTag = QStringLiteral("<base href=\"%1\">")
                                    .arg(base.toString(QUrl::FullyEncoded).toHtmlEscaped());
        page.insert(head < 0 ? 0 : head + 6, baseTag);
        QFile file(m_largePages.filePath(QStringLiteral("live.htm")));
        if (file.open(QIODevice::WriteOnly | QIODevice::Truncate) &&
            file.write(page.toUtf8()) >= 0 && file.flush())
            window.loadKeepingScroll(QUrl::fromLocalFile(file.fileName()), html, base);
        else // shown where the page would be, so the old text is not taken for the new
            window.setPageKeepingScroll(
                QStringLiteral("<p>The page could not be written to '%1': %2</p>")
                    .arg(file.fileName().toHtmlEscaped(), file.errorString().toHtmlEscaped()),
                QUrl());
    }
    if (first && !embed(window, command.value(QStringLiteral("embed")).toString())) {
        const QJsonArray g = command.value(QStringLiteral("geometry")).toArray();
        if (g.size() == 4)
            window.setGeometry(g[0].toInt(), g[1].toInt(), g[2].toInt(), g[3].toInt());
        attach(window, command.value(QStringLiteral("parent")).toString());
    }
    if (m_liveEmbedded)
        setEmbeddedSize(command.value(QStringLiteral("size")));
    if (!window.isVisible())
        window.show();
}

void PreviewServer::sendText(const QString& which) {
    PreviewWindow* window = which == QLatin1String("live") ? m_live.data() : m_page.data();
    if (!window) {
        send(QJsonObject{{QStringLiteral("event"), eventName("text")},
                         {QStringLiteral("window"), which},
                         {QStringLiteral("text"), QString()}});
        return;
    }
    window->wb1()->page()->toPlainText([this, which](const QString& text) {
        send(QJsonObject{{QStringLiteral("event"), eventName("text")},
                         {QStringLiteral("window"), which},
                         {QStringLiteral("text"), text}});
    });
}

void PreviewServer::handle(const QJsonObject& command) {
    const QString name = command.value(QStringLiteral("cmd")).toString();
    if (name == QLatin1String("page")) {
        // The Preview command's window is modal to the program's window, and so to the live
        // view inside it.
        if (m_live && m_liveEmbedded)
            m_live->setEnabled(false);
        PreviewWindow& window = pageWindow();
        attach(window, command.value(QStringLiteral("parent")).toString());
        window.wb1()->load(QUrl(command.value(QStringLiteral("url")).toString()));
        window.show();
        window.raise();
        window.activateWindow();
        window.wb1()->setFocus();
    } else if (name == QLatin1String("page-close")) {
        if (m_page && m_page->isVisible())
            m_page->close();
    } else if (name == QLatin1String("live")) {
        showLive(command);
    } else if (name == QLatin1String("live-size")) {
        if (m_liveEmbedded)
            setEmbeddedSize(command.value(QStringLiteral("size")));
    } else if (name == QLatin1String("live-hide")) {
        if (m_live)
            m_live->hide();
    } else if (name == QLatin1String("text")) {
        sendText(command.value(QStringLiteral("window")).toString());
    } else if (name == QLatin1String("quit")) {
        stop();
    }
}

} // namespace inkwick
