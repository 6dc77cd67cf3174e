// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QEventLoop>
#include <QObject>
#include <QString>
#include <QUrl>
#include <optional>

class QWidget;

namespace inkwick {

class PreviewClient;

// The Preview command's window lives in the preview helper, yet behaves as a modal dialog of
// the main window: the main window takes no input until it is closed, and run() returns then.
class ModalPreview : public QObject {
    Q_OBJECT
public:
    ModalPreview(PreviewClient& client, QWidget& window);
    ~ModalPreview() override;

    // Shows the page and returns once its window has closed; the reason when the preview
    // could not be shown (the helper missing, refused or gone).
    std::optional<QString> run(const QUrl& page);

    // Ends the preview from outside (the program is closing).
    void cancel();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    PreviewClient& m_client;
    QWidget& m_window;
    QEventLoop m_loop;
    std::optional<QString> m_failure;
    bool m_running = false;
};

} // namespace inkwick
