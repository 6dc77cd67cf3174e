// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QMap>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

namespace inkwick::test {

struct GitRun {
    int exitCode = -1;
    QByteArray output;
    QString errors;
};

// The system's git with the test's own configuration: it reads nothing of the person's
// ~/.gitconfig or /etc/gitconfig (a signing or hook setting there would change the runs).
GitRun git(const QStringList& args, const QByteArray& input = {});
// The same for a step that must work; a failure is reported to the test.
QByteArray gitOk(const QStringList& args);

// A pages host's repository: a bare repository with one commit on main (README), and a
// working copy cloned from it, both in a temporary folder. `url` is where the clone is made
// from (the bare repository's path by default, or an ssh address of it), `options` the words
// git needs to reach it.
class GitSite {
public:
    explicit GitSite(const QString& url = {}, const QStringList& options = {});

    QString bare() const { return m_dir.filePath(QStringLiteral("site.git")); }
    QString work() const { return m_dir.filePath(QStringLiteral("work")); }
    QString folder() const { return m_dir.path(); }

    // The files of a branch of the bare repository, by path, with their bytes.
    QMap<QString, QByteArray> tree(const QString& ref = QStringLiteral("main")) const;
    int commits(const QString& ref = QStringLiteral("main")) const;
    QString message(const QString& ref = QStringLiteral("main")) const;
    QString head(const QString& gitDir, const QString& ref) const;
    // Whether any object of the bare repository holds these bytes.
    bool holds(const QByteArray& bytes) const;
    // A hook of the bare repository; an empty text removes it.
    void setHook(const QString& name, const QByteArray& script) const;

private:
    QTemporaryDir m_dir;
};

} // namespace inkwick::test
