// SPDX-License-Identifier: GPL-3.0-or-later
#include "preview/helper/PreviewWindow.h"

#include <QCloseEvent>
#include <QShortcut>
#include <QVBoxLayout>
#include <QWebEnginePage>
#include <QWebEngineView>

namespace inkwick {

PreviewWindow::PreviewWindow(const QString& caption, QWidget* parent)
    : QWidget(parent, Qt::Window), m_view(new QWebEngineView(this)) {
    setObjectName(QStringLiteral("frmPreview"));
    setWindowTitle(caption);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_view->setObjectName(QStringLiteral("wb1"));
    layout->addWidget(m_view);
    for (const QKeySequence& keys :
         {QKeySequence(QKeySequence::Cancel), QKeySequence(QKeySequence::Close)}) {
        auto* shortcut = new QShortcut(keys, this);
        shortcut->setContext(Qt::WindowShortcut);
        connect(shortcut, &QShortcut::activated, this, &QWidget::close);
    }
    connect(m_view, &QWebEngineView::loadFinished, this, [this](bool) {
        if (!m_restoreScroll)
            return;
        m_restoreScroll = false;
        m_view->page()->runJavaScript(
            QStringLiteral("window.scrollTo(%1, %2);").arg(m_scroll.x()).arg(m_scroll.y()));
    });
    resize(800, 600);
}

QPointF PreviewWindow::scrollInCssPixels(const QWebEngineView& view) {
    // The page reports its scroll position in device pixels (Qt 6.4), while the page's own
    // scrollTo() takes CSS pixels: on a scaled screen the place would double at every update.
    return view.page()->scrollPosition() / view.devicePixelRatioF();
}

void PreviewWindow::keepScroll() {
    m_scroll = scrollInCssPixels(*m_view);
    m_restoreScroll = !m_scroll.isNull();
}

void PreviewWindow::setPageKeepingScroll(const QString& html, const QUrl& base) {
    keepScroll();
    m_view->setHtml(html, base);
}

void PreviewWindow::loadKeepingScroll(const QUrl& file) {
    keepScroll();
    m_view->load(file);
}

void PreviewWindow::closeEvent(QCloseEvent* event) {
    event->accept();
    Q_EMIT closed();
}

void PreviewWindow::moveEvent(QMoveEvent* event) {
    QWidget::moveEvent(event);
    Q_EMIT geometryChanged(geometry());
}

void PreviewWindow::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    Q_EMIT geometryChanged(geometry());
}

} // namespace inkwick
