// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "upload/Uploader.h"

#include <QByteArray>
#include <QMap>
#include <QString>
#include <QStringList>
#include <functional>
#include <string>
#include <sys/types.h>

namespace inkwick::test {

// One upload (or destination check) run to its end, with everything it reported.
struct UploadRun {
    QStringList done; // lines reported done, in order
    QList<UploadProgress> progress;
    UploadOutcome outcome;
    bool finished = false;

    // Runs the job; onProgress may act on the run (cancel it, stop the server) as it goes,
    // afterStart on the blog folder once the run has made its plan.
    static UploadRun upload(Uploader& uploader, const UploadJob& job,
                            const std::function<void(const UploadRun&)>& onProgress = {},
                            const std::function<void()>& afterStart = {});
    static UploadRun check(Uploader& uploader, const UploadDestination& destination);

    // The list as the program leaves it: the lines not reported done.
    QStringList left(const QStringList& lines) const;
};

// A text as failure messages show it.
inline std::string str(const QString& text) {
    return text.toStdString();
}

// The system's rsync and ssh with a test's own options.
UploadTools tools(const QStringList& sshOptions, const QStringList& rsyncOptions = {});

// Files under a folder, by relative path, with their bytes (folders are left out).
QMap<QString, QByteArray> tree(const QString& folder);
// The files one to a line, each with its size and a digest of its bytes: trees compared as this
// text show in a failure which files differ.
std::string listing(const QMap<QString, QByteArray>& files);
void writeFile(const QString& path, const QByteArray& bytes);
// A blog folder's worth of pages and a picture, with the list that names them.
QStringList makeBlog(const QString& folder);

// A blog folder as someone else may have prepared it, in root/blog beside files outside it:
// notes.htm -> ../secret.txt, private -> ../private (a folder), and same.php -> index.php
// (a link that stays inside, still not sent).
struct LinkedBlog {
    explicit LinkedBlog(const QString& root);
    QString folder;
    QStringList plain;  // lines of plain files: sent
    QStringList linked; // lines through links: never sent, they stay
    QByteArray secret;  // what the outside files begin with
    QStringList lines() const { return plain + linked; }
};
// Whether any file under the folder holds these bytes.
bool holds(const QString& folder, const QByteArray& bytes);
// Every folder under `folder`, hidden ones too, by relative path.
QStringList folders(const QString& folder);

// Every process whose parent is `pid`, and theirs, from /proc: parents before children.
QList<pid_t> descendants(pid_t pid);
// Kills every rsync and ssh this test program runs, ours and the server's, with SIGKILL as a
// crash does, the deepest first (so the receiver has no time to tidy up after the sender),
// and returns once each is gone.
void killUploadProcesses();

// A blog whose last page, in a folder of its own, is large: at a low bandwidth limit an
// upload is caught while the receiver writes it, with the folder's first page waiting to be
// put in place beside it.
struct SlowBlog {
    explicit SlowBlog(const QString& folder);
    QStringList lines;
    QByteArray firstPage = "<html>January</html>\r\n";
    QByteArray lastPage;
    // Whether the receiver writing into `site` is part-way through the last page.
    bool caught(const QString& site) const;
};

// An upload of the slow blog into `site` killed part-way through its last page, then run
// again without a limit: in between the site's own files are as they were and what arrived
// waits in the work folders; afterwards the site holds exactly the blog's files.
void uploadKilledAndRunAgain(Uploader& slow, Uploader& fast, const UploadJob& job,
                             const QString& site, const SlowBlog& blog);

} // namespace inkwick::test
