// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QUrl>
#include <QWidget>

class QWebEngineView;

namespace inkwick {

// A preview window: one web view, wb1, filling the window. Escape and the desktop's Close
// keys close it even while the page has the keyboard, which would otherwise take them.
class PreviewWindow : public QWidget {
    Q_OBJECT
public:
    explicit PreviewWindow(const QString& caption, QWidget* parent = nullptr);

    QWebEngineView* wb1() const { return m_view; }

    // Shows a page's text and brings back the scroll position the page had before, so a
    // window that follows typing does not jump to the top at every update.
    void setPageKeepingScroll(const QString& html, const QUrl& base);
    // The same for a page too large to be handed over as text, written to a file; html and
    // base are what the file holds, for updates in place.
    void loadKeepingScroll(const QUrl& file, const QString& html = QString(),
                           const QUrl& base = QUrl());
    // Puts a page's text in place of the page shown when the two differ only inside <body>,
    // and the shown one has loaded: the body's content is replaced without loading the page
    // again, so the new text shows at once and the scroll position, the style sheet and the
    // pictures stay. bodyReplaced follows. False, changing nothing, when it cannot be done.
    bool replaceBody(const QString& html, const QUrl& base);
    // Where the view's page is scrolled to, in the page's own (CSS) pixels.
    static QPointF scrollInCssPixels(const QWebEngineView& view);

Q_SIGNALS:
    void closed();
    // The body given to replaceBody is shown. (Had the page refused it, the page is loaded
    // whole instead, and the view's loadFinished follows.)
    void bodyReplaced();
    void geometryChanged(const QRect& geometry);

protected:
    void closeEvent(QCloseEvent* event) override;
    void moveEvent(QMoveEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void keepScroll();

    QWebEngineView* m_view;
    QPointF m_scroll;
    bool m_restoreScroll = false;
    // The page shown or being loaded, and whether it has loaded.
    QString m_html;
    QUrl m_base;
    bool m_loaded = false;
};

} // namespace inkwick
