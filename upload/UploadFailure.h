// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

namespace inkwick {

class UploadDestination;

// Turns how rsync (and the ssh under it) ended into a message that names the destination
// and the reason in words a person can act on.
class UploadFailure {
public:
    enum class Reason {
        UnknownHostKey,
        ChangedHostKey,
        LoginRefused,
        Unreachable,
        ConnectionLost,
        MissingFolder,
        NotWritable,
        Unreadable, // a file on the list, on this computer
        NoRsyncThere,
        Other,
    };

    // exitCode: rsync's; errorOutput: what rsync and ssh wrote to the error output.
    static Reason classify(int exitCode, const QString& errorOutput);
    static QString message(const UploadDestination& destination, int exitCode,
                           const QString& errorOutput);
    // The files are in place, but the run's work folder stays on the server.
    static QString leftBehind(const UploadDestination& destination, const QString& folder,
                              int exitCode, const QString& errorOutput);
    // rsync (or ssh) could not be started at all.
    static QString notStarted(const QString& program, const QString& reason);
};

} // namespace inkwick
