// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QObject>
#include <QRect>
#include <QString>
#include <QTimer>
#include <QUrl>
#include <functional>

class QAction;
class QSplitter;
class QWidget;

namespace inkwick {

class LivePane;
class PreviewClient;
class SettingsFile;

// The live preview: the entry as the Preview command shows it, in a window of the preview
// helper, brought up to date a moment after typing stops. Where the platform lets one
// process's window sit inside another's (X11), the window is embedded in the main window beside
// the entry box, which then shares its place with it in a splitter; elsewhere it stands beside
// the main window. Whether it is open and where it stands (the splitter's sizes, or the
// window's place) are kept in the settings file between runs.
class LivePreview : public QObject {
    Q_OBJECT
public:
    // item: the View menu's switch, checked here while the window is open (its command
    // calls setOpen). page: the preview page's text for the entry as it stands; base: where
    // the page's own addresses (pictures, the style sheet) resolve.
    // entry: the entry box, for the embedded preview; none for a window of its own. The
    // splitter that puts the preview beside it is made when the preview is first opened, so
    // a run without it builds nothing for it.
    LivePreview(PreviewClient& client, QWidget& window, SettingsFile& settings, QAction& item,
                std::function<QString()> page, std::function<QUrl()> base,
                QWidget* entry = nullptr);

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
    static QString splitKey() { return QStringLiteral("LivePreviewSplit"); }

Q_SIGNALS:
    // The helper could not show the separate window; it is closed again. (The embedded
    // preview shows the reason in its own place.)
    void failed(const QString& reason);

private:
    void update();
    void stopped(const QString& reason);
    QRect placeBesideWindow() const;
    void storeGeometry(const QRect& geometry);
    LivePane& pane();
    QSplitter* splitEntryPlace();
    void showPane();
    void storeSplit();

    PreviewClient& m_client;
    QWidget& m_window;
    SettingsFile& m_settings;
    std::function<QString()> m_page;
    std::function<QUrl()> m_base;
    QWidget* m_entry;
    QSplitter* m_split = nullptr;
    LivePane* m_pane = nullptr; // made when the embedded preview is first opened
    QAction* m_action;
    QTimer m_timer;
    bool m_open = false;
};

} // namespace inkwick
