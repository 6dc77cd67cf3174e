// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <optional>

namespace inkwick {

// Where the Upload command sends the blog's files: an SSH destination ([user@]host:folder,
// with an optional port), a local folder (a mounted share), a git working copy
// ("git: folder", the folder being the working copy or one inside it) whose commit is pushed
// to its upstream, or an rclone remote ("rclone: remote:bucket/path") of the person's own
// rclone configuration. Only names that cannot turn into an option, a daemon address or an
// rclone connection string are accepted.
class UploadDestination {
public:
    enum class Kind { None, Ssh, Folder, Git, Rclone };

    // The destination as typed in Options and stored in the settings file. Empty text is
    // None; anything else that is not a destination gives nothing and an error text.
    static std::optional<UploadDestination> parse(const QString& text, const QString& port,
                                                  QString* error = nullptr);

    Kind kind() const { return m_kind; }
    bool isSet() const { return m_kind != Kind::None; }
    const QString& user() const { return m_user; }
    const QString& host() const { return m_host; }
    int port() const { return m_port; } // 0: ssh's own choice
    // The remote folder as typed (empty: the login's home), the local folder, the folder
    // inside a git working copy, or for rclone the remote and its path ("remote:bucket/path").
    const QString& folder() const { return m_folder; }
    // The tool a destination needs on this computer, and the Debian package that brings it.
    QString tool() const;
    QString toolPackage() const;

    // What messages call it: the host, or the local folder.
    QString displayName() const;
    // rsync's destination argument. It ends in "/." so that a missing folder is an error,
    // not a folder rsync would make from a typing slip.
    QString rsyncTarget() const;
    // The ssh login, [user@]host, as ssh takes it (an IPv6 address without brackets).
    QString sshLogin() const;

private:
    QString loginAt(const QString& host) const; // [user@]host

    Kind m_kind = Kind::None;
    QString m_user;
    QString m_host;
    QString m_folder;
    int m_port = 0;
};

} // namespace inkwick
