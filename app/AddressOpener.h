// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QObject>
#include <QString>

class QProcess;

namespace inkwick {

// Hands a web or mailto: address to the desktop's handler (xdg-open) without waiting for it,
// and tells when that failed: the handler could not be started, or it found no program for
// the address. The address is one argument of the handler, never read by a shell.
class AddressOpener final : public QObject {
    Q_OBJECT
public:
    explicit AddressOpener(QString program = QStringLiteral("xdg-open"), QObject* parent = nullptr);
    // A handler still running (xdg-open waits for a browser it started itself where the
    // desktop has no launcher of its own) is ended; the browser stays.
    ~AddressOpener() override;

    void open(const QString& address);

Q_SIGNALS:
    // The handler has ended; reason is empty when it opened the address, else why not.
    void settled(const QString& address, const QString& reason);

private:
    QString m_program;
};

} // namespace inkwick
