// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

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
    // The same for a page too large to be handed over as text, written to a file.
    void loadKeepingScroll(const QUrl& file);
    // Where the view's page is scrolled to, in the page's own (CSS) pixels.
    static QPointF scrollInCssPixels(const QWebEngineView& view);

Q_SIGNALS:
    void closed();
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
};

} // namespace inkwick
