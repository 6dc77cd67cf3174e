// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/UniqueFd.h"

#include <QString>
#include <functional>

namespace inkwick {

class Ui;

// Only one program at a time writes into a blog folder: every command that writes there
// (Add Entry, applying options, picture imports, completing an interrupted Add Entry)
// holds this lock, a file inside the folder locked with flock(2). The system lets go of
// it when its program ends in any way, so a crash never leaves the folder locked; the file
// is removed when the lock is released.
class BlogFolderLock {
public:
    enum class State {
        Unlocked, // not tried yet, or released
        Locked,
        NoFolder, // the folder does not exist: nothing can be written there anyway
        Busy,     // another program holds the lock
        Failed,   // the lock file cannot be made: see reason()
    };

    explicit BlogFolderLock(QString folder);
    ~BlogFolderLock();
    BlogFolderLock(const BlogFolderLock&) = delete;
    BlogFolderLock& operator=(const BlogFolderLock&) = delete;

    // How long a command waits for another program to finish with the folder.
    static constexpr int defaultWaitMs = 2000;

    // Tries to take the lock, waiting up to waitMs for a holder to finish.
    State lock(int waitMs = defaultWaitMs);
    void unlock();
    State state() const { return m_state; }
    // The system's reason when Failed.
    const QString& reason() const { return m_reason; }
    // The process id written by the holder when Busy, 0 when unknown.
    qint64 holder() const { return m_holder; }
    // What to tell the person when the lock is Busy or Failed.
    QString message() const;

    // The lock file's name inside the blog folder; an upload leaves it out.
    static QString leafName() { return QStringLiteral(".inkwick-lock"); }

    // Runs command while holding the lock on folder. When another program holds it (after
    // a short wait) or it cannot be made, says so in a message box with the given title
    // and returns false without running the command. A folder that does not exist runs
    // the command unlocked: the command itself reports the missing folder. `kept` ends the
    // message with what the person keeps ("The entry stays in the editor.").
    static bool run(const QString& folder, Ui& ui, const QString& title,
                    const std::function<void()>& command, int waitMs = defaultWaitMs,
                    const QString& kept = QString());

private:
    State tryOnce();

    QString m_folder;
    QString m_path;
    UniqueFd m_fd;
    State m_state = State::Unlocked;
    QString m_reason;
    qint64 m_holder = 0;
};

} // namespace inkwick
