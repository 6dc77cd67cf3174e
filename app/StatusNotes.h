// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QObject>
#include <QString>

class QMainWindow;

namespace inkwick {

// Notes a command leaves on the main window's status line for a while (what a picture
// import took out of a picture). The line shows for the note and goes with it, unless the
// draft's problem line still needs it.
class StatusNotes : public QObject {
    Q_OBJECT
public:
    explicit StatusNotes(QMainWindow& window);

    void show(const QString& text);

private:
    QMainWindow& m_window;
};

} // namespace inkwick
