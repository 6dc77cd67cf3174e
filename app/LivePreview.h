// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QObject>
#include <QRect>
#include <QString>
#include <QTimer>
#include <QUrl>
#include <functional>

class QAction;
class QWidget;

namespace inkwick {

class PreviewClient;
class SettingsFile;

// The live preview: the entry as the Preview command shows it, in a window of the preview
// helper beside the main window, brought up to date a moment after typing stops. Whether it
// is open and where it stands are kept in the settings file between runs.
class LivePreview : public QObject {
    Q_OBJECT
public:
    // page: the preview page's text for the entry as it stands; base: where the page's
    // own addresses (pictures, the style sheet) resolve.
    LivePreview(PreviewClient& client, QWidget& window, SettingsFile& settings,
                std::function<QString()> page, std::function<QUrl()> base);

    // The View menu's item: checked while the window is open.
    QAction* action() const { return m_action; }

    // At start-up: opens the window again when it was open at the end of the last run.
    void restore();
    void setOpen(bool open);
    bool isOpen() const { return m_open; }

    // The entry changed: the window follows once typing has paused.
    void entryChanged();

    static constexpr int delayMs = 300;
    static QString openKey() { return QStringLiteral("LivePreview"); }
    static QString geometryKey() { return QStringLiteral("LivePreviewGeometry"); }

Q_SIGNALS:
    // The helper could not show the window; it is closed again.
    void failed(const QString& reason);

private:
    void update();
    QRect placeBesideWindow() const;
    void storeGeometry(const QRect& geometry);

    PreviewClient& m_client;
    QWidget& m_window;
    SettingsFile& m_settings;
    std::function<QString()> m_page;
    std::function<QUrl()> m_base;
    QAction* m_action;
    QTimer m_timer;
    bool m_open = false;
};

} // namespace inkwick
