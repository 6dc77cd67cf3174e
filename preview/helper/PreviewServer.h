// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QObject>
#include <QPointer>
#include <QTemporaryDir>
#include <QTimer>

class QJsonObject;
class QJsonValue;
class QSocketNotifier;

namespace inkwick {

class PreviewWindow;

// The helper's end of the pipe: commands come on one file descriptor, events go out on
// another. When the program goes away (its end of the pipe closes), the helper quits.
class PreviewServer : public QObject {
    Q_OBJECT
public:
    PreviewServer(int commandFd, int eventFd, QObject* parent = nullptr);
    ~PreviewServer() override;

private:
    void readCommands();
    // Ends the helper at once: the program has asked it to, or has gone.
    void stop();
    void handle(const QJsonObject& command);
    void send(const QJsonObject& event);
    PreviewWindow& pageWindow();
    PreviewWindow& liveWindow();
    void showLive(const QJsonObject& command);
    // Puts the live window inside the program's native window host, filling it; false when
    // the host cannot be had.
    bool embed(PreviewWindow& window, const QString& hostId);
    void setEmbeddedSize(const QJsonValue& size);
    void sendText(const QString& which);
    // Places a window over the program's window the way its own dialogs would be.
    void attach(PreviewWindow& window, const QString& parentId);

    int m_commandFd;
    int m_eventFd;
    QSocketNotifier* m_notifier;
    QByteArray m_pending;
    QPointer<PreviewWindow> m_page;
    QPointer<PreviewWindow> m_live;
    QTimer m_geometryTimer; // the live window's place is reported once it settles
    bool m_liveEmbedded = false;
    QTemporaryDir m_largePages;
};

} // namespace inkwick
