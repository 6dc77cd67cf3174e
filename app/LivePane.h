// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QSize>
#include <QString>
#include <QWidget>

class QLabel;
class QStackedLayout;

namespace inkwick {

// The live preview's place inside the main window, beside the entry box: a native window that
// the preview helper puts its own window into, or, once the helper has stopped, the reason.
class LivePane : public QWidget {
    Q_OBJECT
public:
    explicit LivePane(QWidget* parent = nullptr);

    // The native window that holds the helper's window; made on first use.
    quintptr hostWindow();
    QSize hostSize() const;

    // Shows the helper's window again, after a reason was shown.
    void showHost();
    void showReason(const QString& reason);

Q_SIGNALS:
    void hostResized(const QSize& size);
    // The person closed the reason.
    void closeClicked();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QStackedLayout* m_stack;
    QWidget* m_frame;
    QWidget* m_host;
    QWidget* m_failure;
    QLabel* m_reason;
};

} // namespace inkwick
