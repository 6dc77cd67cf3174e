// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/LivePane.h"

#include <QEvent>
#include <QLabel>
#include <QPushButton>
#include <QStackedLayout>
#include <QVBoxLayout>

namespace inkwick {

// Stacks two pages in one place: a frame around a native host widget, and a column with a reason
// and a Close button. showHost and showReason switch between them. The owner passes the id from
// hostWindow to whoever fills the host and learns of new sizes through hostResized, which the
// event filter on the host emits. The Close button only emits a signal; hiding the pane is left to
// the owner.
LivePane::LivePane(QWidget* parent)
    : QWidget(parent), m_stack(new QStackedLayout(this)), m_frame(new QWidget(this)),
      m_host(new QWidget(m_frame)), m_failure(new QWidget(this)), m_reason(new QLabel(m_failure)) {
    setObjectName(QStringLiteral("livePane"));
    m_host->setObjectName(QStringLiteral("livePreviewHost"));
    // Only the host becomes a native window, not the widgets around it: a native widget makes
    // its siblings native too, so it has a frame of its own.
    m_host->setAttribute(Qt::WA_DontCreateNativeAncestors);
    // Set after the attribute above, so the ancestors are already exempt whenever the native
    // window gets created.
    m_host->setAttribute(Qt::WA_NativeWindow);
    m_host->installEventFilter(this);
    auto* frameLayout = new QVBoxLayout(m_frame);
    frameLayout->setContentsMargins(0, 0, 0, 0);
    frameLayout->addWidget(m_host);

    m_reason->setObjectName(QStringLiteral("lblLiveReason"));
    m_reason->setWordWrap(true);
    m_reason->setAlignment(Qt::AlignCenter);
    m_reason->setTextInteractionFlags(Qt::TextSelectableByMouse);
    auto* close = new QPushButton(tr("Close"), m_failure);
    close->setObjectName(QStringLiteral("cmdLiveClose"));
    // A click on Close leaves the keyboard where it was, for instance in the entry box.
    close->setFocusPolicy(Qt::NoFocus);
    connect(close, &QPushButton::clicked, this, &LivePane::closeClicked);
    auto* column = new QVBoxLayout(m_failure);
    // The stretches at both ends keep the reason and the button in the middle of the height.
    column->addStretch();
    column->addWidget(m_reason);
    column->addWidget(close, 0, Qt::AlignHCenter);
    column->addStretch();

    // The first page added becomes the current one, so a new pane starts with the host showing.
    m_stack->addWidget(m_frame);
    m_stack->addWidget(m_failure);
}

quintptr LivePane::hostWindow() {
    return quintptr(m_host->winId());
}

QSize LivePane::hostSize() const {
    return m_host->size();
}

void LivePane::showHost() {
    m_stack->setCurrentWidget(m_frame);
}

void LivePane::showReason(const QString& reason) {
    m_reason->setText(reason);
    m_stack->setCurrentWidget(m_failure);
}

bool LivePane::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_host && event->type() == QEvent::Resize)
        Q_EMIT hostResized(m_host->size());
    // The resize is only watched, not consumed: the host must still handle it itself.
    return QWidget::eventFilter(watched, event);
}

} // namespace inkwick
