// SPDX-License-Identifier: GPL-3.0-or-later
#include "GitSite.h"

#include "upload/UploadTools.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <gtest/gtest.h>

namespace inkwick::test {

namespace {

// The configuration every git of the tests reads, made once for the test program.
const QString& testConfig() {
    // Declared before the file, so the folder exists when the lambda below runs; both are static,
    // so the configuration stays on disk until the test program ends.
    static QTemporaryDir dir;
    static const QString file = [] {
        const QString path = dir.filePath(QStringLiteral("gitconfig"));
        QFile f(path);
        if (f.open(QIODevice::WriteOnly))
            f.write("[user]\n\tname = Ann Writer\n\temail = ann@example.org\n"
                    "[init]\n\tdefaultBranch = main\n"
                    "[advice]\n\tdetachedHead = false\n");
        // Set in the test program's own environment, not in that of one child process, and only on
        // the first call.
        qputenv("GIT_CONFIG_GLOBAL", path.toLocal8Bit());
        qputenv("GIT_CONFIG_NOSYSTEM", "1");
        return path;
    }();
    return file;
}

} // namespace

GitRun git(const QStringList& args, const QByteArray& input) {
    // Comes before the environment for the child is built, so that the two variables are already
    // set by then.
    testConfig();
    QProcess p;
    // As Upload runs git: a GIT_DIR of the caller's (git's own hooks and `rebase --exec` set
    // one) must not turn these commands on another repository.
    p.setProcessEnvironment(UploadTools::environment());
    p.start(QStringLiteral("git"), args);
    p.write(input);
    // A git command that reads its standard input to the end would otherwise wait until the time
    // limit.
    p.closeWriteChannel();
    GitRun run;
    if (!p.waitForFinished(60000))
        p.kill();
    // After a kill this waits for the process to be gone, so that its exit status can be read;
    // after a normal end it returns at once.
    p.waitForFinished();
    run.exitCode = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    run.output = p.readAllStandardOutput();
    run.errors = QString::fromLocal8Bit(p.readAllStandardError());
    return run;
}

QByteArray gitOk(const QStringList& args) {
    const GitRun run = git(args);
    // EXPECT lets the test go on after a failure, so callers may get empty or partial output.
    EXPECT_EQ(run.exitCode, 0) << "git " << args.join(' ').toStdString() << ": "
                               << run.errors.toStdString();
    return run.output;
}

GitSite::GitSite(const QString& url, const QStringList& options) {
    gitOk({"init", "--quiet", "--bare", bare()});
    const QString seed = m_dir.filePath("seed");
    gitOk({"init", "--quiet", seed});
    QFile readme(seed + "/README");
    if (readme.open(QIODevice::WriteOnly))
        readme.write("The pages of the blog.\n");
    readme.close();
    gitOk({"-C", seed, "add", "README"});
    gitOk({"-C", seed, "commit", "--quiet", "-m", "Start"});
    // The branch must be in the bare repository before the clone, so that the working copy starts
    // on main with origin/main as its upstream.
    gitOk({"-C", seed, "push", "--quiet", bare(), "main"});
    gitOk(options + QStringList{"clone", "--quiet", url.isEmpty() ? bare() : url, work()});
}

QMap<QString, QByteArray> GitSite::tree(const QString& ref) const {
    QMap<QString, QByteArray> files;
    const QByteArray listing = gitOk({"--git-dir=" + bare(), "ls-tree", "-r", "-z", ref});
    for (const QByteArray& record : listing.split('\0')) {
        // A record reads "100644 blob <id>", a tab, then the path, so field 2 is the object id.
        // The piece after the last NUL is empty, has no tab and is skipped.
        const qsizetype tab = record.indexOf('\t');
        if (tab < 0)
            continue;
        const QList<QByteArray> fields = record.left(tab).split(' ');
        files.insert(QString::fromUtf8(record.mid(tab + 1)),
                     gitOk({"--git-dir=" + bare(), "cat-file", "blob",
                            QString::fromLatin1(fields.value(2))}));
    }
    return files;
}

int GitSite::commits(const QString& ref) const {
    return gitOk({"--git-dir=" + bare(), "rev-list", "--count", ref}).trimmed().toInt();
}

QString GitSite::message(const QString& ref) const {
    return QString::fromUtf8(
        gitOk({"--git-dir=" + bare(), "log", "-1", "--format=%B", ref}).trimmed());
}

QString GitSite::head(const QString& gitDir, const QString& ref) const {
    return QString::fromLatin1(gitOk({"--git-dir=" + gitDir, "rev-parse", ref}).trimmed());
}

bool GitSite::holds(const QByteArray& bytes) const {
    // This also reads objects no branch reaches, so bytes left by a refused push or a dropped
    // commit can be found too.
    return gitOk({"--git-dir=" + bare(), "cat-file", "--batch-all-objects", "--batch"})
        .contains(bytes);
}

void GitSite::setHook(const QString& name, const QByteArray& script) const {
    const QString file = bare() + "/hooks/" + name;
    QFile::remove(file);
    if (script.isEmpty())
        return;
    QFile f(file);
    if (f.open(QIODevice::WriteOnly))
        f.write(script);
    f.close();
    // Git runs a hook only if it is executable.
    QFile::setPermissions(file, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

} // namespace inkwick::test
