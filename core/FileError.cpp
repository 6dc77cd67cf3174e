// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/FileError.h"

#include "core/Ui.h"

#include <cerrno>
#include <cstring>

namespace inkwick {

namespace {

// Puts a failure into one sentence and keeps its parts beside it. The public constructor and the
// static makers end in the private constructor, where messageOf words the text for what();
// message() words it again from the stored parts. show() and warn() only choose an icon and hand
// over to tell().
QString systemReason(int number) {
    return QString::fromLocal8Bit(std::strerror(number));
}

QString messageOf(FileError::Cause cause, const QString& file, const QString& action,
                  const QString& reason) {
    if (cause == FileError::Cause::Content)
        return reason;
    // The arg() calls with several texts fill all places in one pass, so a "%2" inside a file name
    // stays as it is.
    if (action.isEmpty())
        return QStringLiteral("'%1': %2").arg(file, reason);
    return QStringLiteral("'%1' %2: %3").arg(file, action, reason);
}

} // namespace

// The base class is built before the members, so the sentence is made from the parameters.
FileError::FileError(Cause cause, const QString& file, const QString& action, const QString& reason,
                     int number)
    : std::runtime_error(messageOf(cause, file, action, reason).toStdString()), m_cause(cause),
      m_file(file), m_action(action), m_reason(reason), m_number(number) {}

FileError::FileError(const QString& file, const QString& reason, int number)
    : FileError(Cause::System, file, {}, reason, number) {}

FileError FileError::ofCall(const QString& file, const QString& action, int number) {
    return FileError(Cause::System, file, action, systemReason(number), number);
}

FileError FileError::inContent(const QString& file, const QString& sentence) {
    return FileError(Cause::Content, file, {}, sentence, 0);
}

int FileError::number() const {
    if (m_number != 0)
        return m_number;
    // Looks the number up backwards: a reason that reads exactly like strerror's text for 13 gives
    // 13. The match depends on the locale in force.
    for (int number = 1; number < 256; ++number) {
        if (m_reason == systemReason(number))
            return number;
    }
    return EIO;
}

QString FileError::message() const {
    return messageOf(m_cause, m_file, m_action, m_reason);
}

FileError FileError::withNumber(int number) const {
    return FileError(m_cause, m_file, m_action, m_reason, number);
}

void FileError::show(Ui& ui, const QString& title, const QString& lead,
                     const QString& after) const {
    tell(ui, m_cause == Cause::Content ? MsgIcon::Exclamation : MsgIcon::Critical, title, lead,
         after);
}

void FileError::warn(Ui& ui, const QString& title, const QString& lead) const {
    tell(ui, MsgIcon::Exclamation, title, lead);
}

void FileError::tell(Ui& ui, MsgIcon icon, const QString& title, const QString& lead,
                     const QString& after) const {
    ui.message(icon, title, lead + message() + after);
}

} // namespace inkwick
