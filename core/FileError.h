// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <stdexcept>

namespace inkwick {

class Ui;
enum class MsgIcon;

// What the writer is told when a command fails: the file it concerns, what failed with it
// and the reason. Every failure that reaches a message box travels as one of these, thrown
// or returned, and show() puts it in front of the person.
//
// Two causes: the system refused (its own words and, where known, its error number), or the
// file holds something the command cannot work with (a sentence that names the file and
// says what to do), which the writer can set right in the file.
class FileError : public std::runtime_error {
public:
    enum class Cause { System, Content };

    // The system's reason for a failure with file; number is its error number, 0 when the
    // reason came without one (Qt words a failed call without its number).
    FileError(const QString& file, const QString& reason, int number = 0);
    // A failed system call on file, with what was being done ("could not be created"):
    // the reason is the system's description of number.
    static FileError ofCall(const QString& file, const QString& action, int number);
    // What file holds is not what the command needs; sentence is the whole explanation.
    static FileError inContent(const QString& file, const QString& sentence);

    Cause cause() const { return m_cause; }
    const QString& file() const { return m_file; }
    const QString& reason() const { return m_reason; }
    // The system's error number; without one, the number whose description the reason is,
    // and EIO for a reason of Qt's own (a folder standing where a page belongs, say).
    int number() const;
    // "'<file>': <reason>", "'<file>' <action>: <reason>", or the content sentence.
    QString message() const;

    // The same failure told with another number: a command that numbers its own failures
    // (the feed's) shows that number.
    FileError withNumber(int number) const;

    // Shows the failure under title: lead, the message, then after. A system failure is
    // shown as critical, a content failure as a warning the writer can act on.
    void show(Ui& ui, const QString& title, const QString& lead = {},
              const QString& after = {}) const;
    // As a warning, for a failure after the command's own work was done.
    void warn(Ui& ui, const QString& title, const QString& lead = {}) const;
    // With the icon a message of its own fixes.
    void tell(Ui& ui, MsgIcon icon, const QString& title, const QString& lead = {},
              const QString& after = {}) const;

private:
    FileError(Cause cause, const QString& file, const QString& action, const QString& reason,
              int number);

    Cause m_cause;
    QString m_file;
    QString m_action;
    QString m_reason;
    int m_number;
};

} // namespace inkwick
