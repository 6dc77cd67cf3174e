// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QObject>
#include <QPointer>
#include <QTimer>
#include <functional>
#include <vector>

class QWidget;
class QWindow;

namespace inkwick {

// Work the window's first frame does not need (the window's icon, loading the spelling
// dictionary, reopening the live preview) runs once the window has first been exposed, from
// the event loop, so the window appears as soon as what it shows is ready. A window that is
// shown but never exposed (started minimised) gets the work a moment later all the same.
class AfterFirstFrame : public QObject {
    Q_OBJECT
public:
    explicit AfterFirstFrame(QWidget& window);

    // Queues work for after the first frame; once that has passed, it runs at once.
    void then(std::function<void()> work);
    // Runs whatever still waits, now.
    void runNow();
    bool passed() const { return m_passed; }

    // How long a shown window may stay unexposed before the work runs anyway.
    static constexpr int unexposedMs = 1000;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void exposed();

    QWidget& m_window;
    QPointer<QWindow> m_handle;
    std::vector<std::function<void()>> m_work;
    QTimer m_unexposed;
    bool m_passed = false;
};

} // namespace inkwick
