// SPDX-License-Identifier: GPL-3.0-or-later
#include "preview/helper/PreviewWindow.h"

#include <QCloseEvent>
#include <QJsonArray>
#include <QJsonDocument>
#include <QPointer>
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
    connect(m_view, &QWebEngineView::loadStarted, this, [this] { m_loaded = false; });
    connect(m_view, &QWebEngineView::loadFinished, this, [this](bool ok) {
        m_loaded = ok;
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
    m_html = html;
    m_base = base;
    m_loaded = false;
    m_view->setHtml(html, base);
}

void PreviewWindow::loadKeepingScroll(const QUrl& file, const QString& html, const QUrl& base) {
    keepScroll();
    m_html = html;
    m_base = base;
    m_loaded = false;
    m_view->load(file);
}

namespace {

// Puts the new body's content in place of the old one's, touching only what differs: the
// content is read as a page of its own would read it (no script in it runs), the nodes at the
// front and the back that are as they were stay, and the others are exchanged. The page then
// lays out again only what changed. %1 is an array holding the new content.
constexpr char kReplaceBody[] = R"((function (html) {
    const fresh = new DOMParser().parseFromString('<!DOCTYPE html><body>' + html, 'text/html').body;
    const body = document.body;
    const old = body.childNodes, now = fresh.childNodes;
    let front = 0;
    while (front < old.length && front < now.length && old[front].isEqualNode(now[front]))
        ++front;
    let back = 0;
    while (back < old.length - front && back < now.length - front &&
           old[old.length - 1 - back].isEqualNode(now[now.length - 1 - back]))
        ++back;
    const behind = back > 0 ? old[old.length - back] : null;
    for (let n = old.length - back - front; n > 0; --n)
        body.removeChild(old[front]);
    const added = Array.prototype.slice.call(now, front, now.length - back);
    for (const node of added)
        body.insertBefore(document.adoptNode(node), behind);
    return true;
})(%1[0]))";

// Where the content of the page's body begins (behind "<body ...>") and ends (at
// "</body>"); false when the page has no such body.
bool bodyOf(const QString& html, qsizetype* begin, qsizetype* end) {
    const qsizetype open = html.indexOf(QLatin1String("<body"), 0, Qt::CaseInsensitive);
    const qsizetype close = html.lastIndexOf(QLatin1String("</body>"), -1, Qt::CaseInsensitive);
    const qsizetype behind = open < 0 ? -1 : html.indexOf(u'>', open);
    if (behind < 0 || close <= behind)
        return false;
    *begin = behind + 1;
    *end = close;
    return true;
}

} // namespace

bool PreviewWindow::replaceBody(const QString& html, const QUrl& base) {
    qsizetype begin = 0, end = 0, shownBegin = 0, shownEnd = 0;
    if (!m_loaded || base != m_base || !bodyOf(html, &begin, &end) ||
        !bodyOf(m_html, &shownBegin, &shownEnd) ||
        QStringView(html).left(begin) != QStringView(m_html).left(shownBegin) ||
        QStringView(html).mid(end) != QStringView(m_html).mid(shownEnd))
        return false;
    if (html == m_html) {
        Q_EMIT bodyReplaced();
        return true;
    }
    m_html = html;
    // The body's text as a script's string: JSON is what the page's script reads.
    const QByteArray text =
        QJsonDocument(QJsonArray{html.mid(begin, end - begin)}).toJson(QJsonDocument::Compact);
    m_view->page()->runJavaScript(
        QString::fromLatin1(kReplaceBody).arg(QString::fromUtf8(text)),
        [window = QPointer<PreviewWindow>(this)](const QVariant& done) {
            if (!window)
                return;
            if (!done.toBool()) { // the page would not take it: loaded whole instead
                window->setPageKeepingScroll(window->m_html, window->m_base);
                return;
            }
            Q_EMIT window->bodyReplaced();
        });
    return true;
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
