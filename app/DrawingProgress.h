// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "pictures/DrawingWait.h"

#include <QPointer>
#include <QProgressDialog>

class QWidget;

namespace inkwick {

// The wait for a picture's drawing, shown in front of the window: a line saying what is
// drawn, with Cancel, modal to the window so nothing else is done to the entry meanwhile.
class DrawingProgress final : public DrawingWait {
public:
    explicit DrawingProgress(QWidget& window) : m_window(&window) {}
    ~DrawingProgress() override;

    void begin(const QString& file, std::function<void()> cancel) override;
    void end() override;

    // The dialog while it shows; null otherwise.
    QProgressDialog* dialog() const { return m_dialog; }

private:
    QPointer<QWidget> m_window;
    QPointer<QProgressDialog> m_dialog;
};

} // namespace inkwick
