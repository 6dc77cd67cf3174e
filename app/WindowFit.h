// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QObject>
#include <QSize>

class QWidget;

namespace inkwick {

// Keeps a window within the available area of its screen (the screen less its panels and
// docks) as it opens: controls of a larger window would lie off the screen. The window is
// fitted at once, and again when it first shows and its frame is known.
class WindowFit final : public QObject {
public:
    // Fits the window now and watches for its first showing; owned by the window.
    explicit WindowFit(QWidget& window);

    // `wanted`, each side cut to what `available` leaves beside the window's frame.
    static QSize within(const QSize& wanted, const QSize& available, const QSize& frame);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void fit();

    QWidget& m_window;
    bool m_shown = false;
};

} // namespace inkwick
