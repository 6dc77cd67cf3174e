// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/HtmlCheckCommand.h"

#include "core/EntryBox.h"
#include "core/Ui.h"
#include "editor/HtmlCheck.h"
#include "settings/SettingsFile.h"

namespace inkwick {

namespace {

// Runs the HTML check on the entry box and turns its findings into marks, a list and a question.
// marked() is the shared first step of check() and mayPublish(), and it sets the marks anew from
// the current text. check() only reports, while mayPublish() decides whether publishing goes on
// and may change the text on the way.
const QString kCheckHtml = QStringLiteral("CheckHTML");
const QString kTitle = QStringLiteral("Check HTML");

// Marks every finding; returns them.
std::vector<HtmlFinding> marked(EntryBox& entry) {
    std::vector<HtmlFinding> found = HtmlCheck::findings(entry.text());
    QList<TextSpan> marks;
    for (const HtmlFinding& f : found)
        marks.append({f.start, f.length});
    // Also set when nothing was found, so the marks of an earlier check go away.
    entry.setMarks(marks);
    return found;
}

QString counted(const std::vector<HtmlFinding>& found) {
    return found.size() == 1 ? QStringLiteral("1 place")
                             : QStringLiteral("%1 places").arg(found.size());
}

} // namespace

bool HtmlCheckCommand::isOn(const SettingsFile& settings) {
    // Only "false" in any case, or "0", turns the check off, with blanks around it ignored: "
    // False " is off, while an empty value or "no" leaves it on.
    const QString value = settings.GetValue(kCheckHtml).trimmed();
    return value.compare(QLatin1String("false"), Qt::CaseInsensitive) != 0 &&
           value != QLatin1String("0");
}

void HtmlCheckCommand::setOn(SettingsFile& settings, bool on) {
    settings.SetValue(kCheckHtml, on);
}

void HtmlCheckCommand::check() {
    const std::vector<HtmlFinding> found = marked(m_entry);
    if (found.empty()) {
        m_ui.message(MsgIcon::Information, kTitle,
                     QStringLiteral("The entry's HTML has nothing a browser would have to guess."));
        return;
    }
    m_ui.message(MsgIcon::Exclamation, kTitle,
                 QStringLiteral("The entry's HTML has %1 that a browser or a feed reader may "
                                "read otherwise than you meant; they are marked in the entry:"
                                "\r\n\r\n")
                         .arg(counted(found)) +
                     HtmlCheck::listed(found));
}

bool HtmlCheckCommand::mayPublish() {
    if (!isOn(m_settings))
        return true;
    const std::vector<HtmlFinding> found = marked(m_entry);
    if (found.empty())
        return true;
    // The answer is the position in the list of buttons, so their order and the numbers compared
    // below must change together.
    const int choice = m_ui.choose(
        MsgIcon::Exclamation, kTitle,
        QStringLiteral("The entry's HTML has %1 that a browser or a feed reader may read "
                       "otherwise than you meant:\r\n\r\n")
                .arg(counted(found)) +
            HtmlCheck::listed(found) +
            QStringLiteral("\r\n\r\nFix and Publish mends them in the entry and publishes it; "
                           "Go Back returns to the entry with the places marked."),
        {QStringLiteral("Fix and Publish"), QStringLiteral("Publish As It Is"),
         QStringLiteral("Go Back")});
    if (choice == 0) {
        // One edit, so Undo in the editor brings back what was typed.
        m_entry.setText(HtmlCheck::fixed(m_entry.text()));
        // The marks are positions in the text before it was mended and would now point at the
        // wrong places.
        m_entry.setMarks({});
        return true;
    }
    if (choice == 1) {
        m_entry.setMarks({});
        return true;
    }
    // Every answer other than 0 and 1 ends here, not just Go Back, so nothing is published without
    // a clear choice. The marks stay.
    m_entry.setFocus();
    return false;
}

} // namespace inkwick
