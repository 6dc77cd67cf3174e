// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/SaveReport.h"

#include "core/Ui.h"

#include <QStringList>
#include <cstdio>

namespace inkwick {

// Gathers the errors of a session save into one text and picks where it goes: a box with a
// question, a plain box, or the error output. The result tells the caller whether it may go on, so
// a Yes gives true although something stayed unsaved.
bool reportSave(const Session::SaveResult& result, Ui* ui, const QString& question) {
    QStringList problems;
    if (result.entryError)
        problems
            << QStringLiteral("The entry could not be saved: %1").arg(result.entryError->message());
    if (result.settingsError)
        problems << QStringLiteral("The settings could not be saved: %1")
                        .arg(result.settingsError->message());
    if (problems.isEmpty())
        return true;
    if (ui && !question.isEmpty())
        return ui->message(MsgIcon::Critical, QStringLiteral("Inkwick"),
                           problems.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n\r\n") +
                               question,
                           MsgButtons::YesNo) == MsgResult::Yes;
    // Without a question nobody can agree to go on, so both ways end in false. A question passed
    // without a ui is not asked.
    if (ui)
        ui->message(MsgIcon::Critical, QStringLiteral("Inkwick"),
                    problems.join(QStringLiteral("\r\n")));
    else
        std::fprintf(stderr, "inkwick: %s\n", qPrintable(problems.join(QLatin1Char('\n'))));
    return false;
}

} // namespace inkwick
