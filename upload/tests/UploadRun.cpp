// SPDX-License-Identifier: GPL-3.0-or-later
#include "UploadRun.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QDirIterator>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QTimer>

namespace inkwick::test {

namespace {

UploadRun wait(Uploader& uploader, const std::function<bool()>& begin,
               const std::function<void(const UploadRun&)>& onProgress,
               const std::function<void()>& afterStart = {}) {
    UploadRun run;
    QEventLoop loop;
    const auto c1 = QObject::connect(&uploader, &Uploader::linesDone,
                                     [&](const QStringList& lines) { run.done << lines; });
    const auto c2 =
        QObject::connect(&uploader, &Uploader::progressChanged, [&](const UploadProgress& p) {
            run.progress << p;
            if (onProgress)
                onProgress(run);
        });
    const auto c3 = QObject::connect(&uploader, &Uploader::finished, [&](const UploadOutcome& o) {
        run.outcome = o;
        run.finished = true;
        loop.quit();
    });
    if (begin()) {
        if (afterStart)
            afterStart();
        QTimer::singleShot(120000, &loop, &QEventLoop::quit);
        if (!run.finished)
            loop.exec();
    }
    QObject::disconnect(c1);
    QObject::disconnect(c2);
    QObject::disconnect(c3);
    return run;
}

} // namespace

UploadRun UploadRun::upload(Uploader& uploader, const UploadJob& job,
                            const std::function<void(const UploadRun&)>& onProgress,
                            const std::function<void()>& afterStart) {
    return wait(
        uploader, [&] { return uploader.start(job); }, onProgress, afterStart);
}

UploadRun UploadRun::check(Uploader& uploader, const UploadDestination& destination) {
    return wait(uploader, [&] { return uploader.check(destination); }, {});
}

QStringList UploadRun::left(const QStringList& lines) const {
    QStringList rest;
    for (const QString& line : lines) {
        if (!done.contains(line))
            rest << line;
    }
    return rest;
}

UploadTools tools(const QStringList& sshOptions, const QStringList& rsyncOptions) {
    UploadTools t;
    t.sshOptions = sshOptions;
    t.rsyncOptions = rsyncOptions;
    return t;
}

QMap<QString, QByteArray> tree(const QString& folder) {
    QMap<QString, QByteArray> files;
    QDirIterator it(folder, QDir::Files | QDir::Hidden | QDir::System,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        QFile f(path);
        if (f.open(QIODevice::ReadOnly))
            files.insert(QDir(folder).relativeFilePath(path), f.readAll());
    }
    return files;
}

void writeFile(const QString& path, const QByteArray& bytes) {
    QDir().mkpath(QFileInfo(path).path());
    QFile f(path);
    if (f.open(QIODevice::WriteOnly))
        f.write(bytes);
}

QStringList makeBlog(const QString& folder) {
    writeFile(folder + "/index.php", "<html>index</html>\r\n");
    writeFile(folder + "/2026_11.php", "<html>November</html>\r\n");
    writeFile(folder + "/rss.xml", "<rss/>\r\n");
    writeFile(folder + "/blog.css", "body{}\r\n");
    QByteArray picture(300 * 1024, '\0');
    for (qsizetype i = 0; i < picture.size(); ++i)
        picture[i] = char((i * 7919) % 251);
    writeFile(folder + "/20261217a.jpg", picture);
    // Files of the blog folder that are not on the list must stay at home.
    writeFile(folder + "/~index.php", "template");
    writeFile(folder + "/temp.htm", "preview");
    return {"index.php", "2026_11.php", "rss.xml", "blog.css", "20261217a.jpg"};
}

LinkedBlog::LinkedBlog(const QString& root)
    : folder(root + "/blog"), secret("outside the blog folder") {
    writeFile(root + "/secret.txt", secret + " (secret.txt)");
    writeFile(root + "/private/key.htm", secret + " (key.htm)");
    writeFile(folder + "/index.php", "<html>index</html>\r\n");
    writeFile(folder + "/pics/a.jpg", "a picture");
    QFile::link("../secret.txt", folder + "/notes.htm");
    QFile::link(root + "/private", folder + "/private");
    QFile::link("index.php", folder + "/same.php");
    plain = {"index.php", "pics/a.jpg"};
    linked = {"notes.htm", "private/key.htm", "private", "same.php"};
}

bool holds(const QString& folder, const QByteArray& bytes) {
    QDirIterator it(folder, QDir::Files | QDir::Hidden | QDir::System,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        QFile f(it.next());
        if (f.open(QIODevice::ReadOnly) && f.readAll().contains(bytes))
            return true;
    }
    return false;
}

} // namespace inkwick::test
