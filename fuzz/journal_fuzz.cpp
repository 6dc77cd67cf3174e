// SPDX-License-Identifier: GPL-3.0-or-later
// The journal of an interrupted Add Entry, as a blog folder from elsewhere may hold it, run
// through the recovery that start-up runs. Whatever the journal says, nothing outside the
// blog folder changes, and inside it only the files the journal names as its own steps, or
// the journal itself, set aside: no other name appears, and none of the person's files goes
// but one the journal renames (a "remove" line naming the file by its inode, with the name
// it becomes there afterwards).
//
// Input: the journal's bytes. "{INO}" stands for the inode of a temporary file the folder
// holds, "{PAGE}" for the inode of the month page "2026_11.php" and "{DIR}" for the folder's
// device and inode, so inputs can reach the renames.
// Questions about a journal from another folder are answered Yes, so those reach them too.
#include "core/BlogPath.h"
#include "fuzz/FuzzBlog.h"
#include "fuzz/FuzzScratch.h"
#include "publish/AddEntry.h"
#include "publish/Transaction.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QMultiMap>
#include <QUrl>

#include <sys/stat.h>
#include <unistd.h>

using namespace inkwick;

namespace {

const QString temp = QStringLiteral(".inkwick-index.php.Ab12Cd.tmp");
const QString linkedTemp = QStringLiteral(".inkwick-rss.xml.Zz99Zz.tmp");

// Every entry under the folder with its bytes; a link as its target, a folder as such.
QMap<QString, QByteArray> treeOf(const QString& root) {
    QMap<QString, QByteArray> files;
    QDirIterator it(root, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString file = it.next();
        const QFileInfo info = it.fileInfo();
        QByteArray bytes;
        if (info.isSymLink()) {
            bytes = "-> " + QFile::encodeName(info.symLinkTarget());
        } else if (info.isDir()) {
            bytes = "<folder>";
        } else if (info.isFile()) {
            QFile f(file);
            bytes = f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<unreadable>");
        } else {
            bytes = "<special>";
        }
        files.insert(file, bytes);
    }
    return files;
}

// The names the journal renames away, with the inode each names and the name it becomes.
struct Renamed {
    quint64 inode;
    QString becomes;
};
QMultiMap<QString, Renamed> renamedBy(const QByteArray& journal) {
    QMultiMap<QString, Renamed> renamed;
    for (const QByteArray& line : journal.split('\n')) {
        const QList<QByteArray> f = line.split(' ');
        if (f.size() == 5 && f[0] == "remove")
            renamed.insert(QUrl::fromPercentEncoding(f[2]),
                           {f[3].toULongLong(), QUrl::fromPercentEncoding(f[4])});
    }
    return renamed;
}

quint64 inodeOf(const QString& path) {
    struct stat st {};
    return ::lstat(QFile::encodeName(path).constData(), &st) == 0 ? st.st_ino : 0;
}

void put(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size())
        fuzz::broken("fixture file written", path);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > (1 << 20))
        return 0;
    fuzz::FuzzBlog blog;
    const fuzz::FuzzScratch& scratch = fuzz::FuzzScratch::instance();
    const QString outside = scratch.path(QStringLiteral("outside"));
    QDir().mkpath(outside);
    put(outside + QStringLiteral("/victim.txt"), "the person's own file\n");
    blog.write(QStringLiteral("index.php"), "<!--New blog entry-->\n");
    blog.write(QStringLiteral("rss.xml"), "<rss/>\n");
    blog.write(QStringLiteral("2026_11.php"), "November\n");
    blog.write(temp, "new page\n");
    QFile::link(QStringLiteral("../outside/victim.txt"), blog.path(linkedTemp));
    QFile::link(QStringLiteral("../outside"), blog.path(QStringLiteral("out")));

    struct stat folder {};
    ::stat(QFile::encodeName(blog.values.blog).constData(), &folder);
    QByteArray journal = fuzz::inputBytes(data, size);
    journal.replace("{INO}", QByteArray::number(inodeOf(blog.path(temp))));
    journal.replace("{PAGE}",
                    QByteArray::number(inodeOf(blog.path(QStringLiteral("2026_11.php")))));
    journal.replace("{DIR}",
                    QByteArray::number(folder.st_dev) + ' ' + QByteArray::number(folder.st_ino));
    blog.write(Transaction::journalLeaf(), journal);

    const QMap<QString, QByteArray> outsideBefore = treeOf(outside);
    const QMap<QString, QByteArray> before = treeOf(blog.values.blog);
    const QStringList own = {QStringLiteral("index.php"), QStringLiteral("rss.xml"),
                             QStringLiteral("out"), QStringLiteral("2026_11.php")};
    QMap<QString, quint64> inodes;
    for (const QString& name : own)
        inodes.insert(name, inodeOf(blog.path(name)));
    for (int i = 0; i < 4; ++i)
        blog.ui.messageAnswers.push_back(MsgResult::Yes);

    AddEntry command(blog.ctx, {}, {});
    const AddEntry::Recovered outcome = command.recover();
    fuzz::note(QStringLiteral("outcome %1: %2")
                   .arg(int(outcome))
                   .arg(blog.ui.messageTexts().join(QLatin1Char('|'))));

    FUZZ_REQUIRE(treeOf(outside) == outsideBefore, QStringLiteral("outside the folder changed"));
    FUZZ_REQUIRE(treeOf(scratch.path(QString())).size() ==
                     treeOf(outside).size() + treeOf(blog.values.blog).size() + 2,
                 QStringLiteral("a file appeared beside the blog folder"));
    // Inside, the person's files stay: each is still there (a page the journal replaces
    // may hold other bytes) unless the journal renames it, and then its new name is there;
    // a new name is only the journal set aside.
    const QMap<QString, QByteArray> after = treeOf(blog.values.blog);
    const QMultiMap<QString, Renamed> renamed = renamedBy(journal);
    for (const QString& name : own) {
        if (after.contains(blog.values.blog + QLatin1Char('/') + name))
            continue;
        bool becameAnother = false;
        for (auto it = renamed.constFind(name); it != renamed.cend() && it.key() == name; ++it)
            becameAnother = becameAnother ||
                            (it->inode == inodes.value(name) &&
                             after.contains(blog.values.blog + QLatin1Char('/') + it->becomes));
        FUZZ_REQUIRE(becameAnother, QStringLiteral("gone without a new name: ") + name);
    }
    for (auto it = after.begin(); it != after.end(); ++it) {
        const QString leaf = it.key().mid(blog.values.blog.size() + 1);
        FUZZ_REQUIRE(
            before.contains(it.key()) ||
                leaf.startsWith(Transaction::journalLeaf() + QStringLiteral(".refused-")) ||
                !leaf.startsWith(QLatin1Char('.')),
            leaf);
        FUZZ_REQUIRE(!leaf.contains(QLatin1Char('/')), QStringLiteral("a folder made: ") + leaf);
    }
    for (const QString& line : blog.uploads.lines()) {
        const QString path = line.startsWith(QLatin1String("DELETE: ")) ? line.mid(8) : line;
        FUZZ_REQUIRE(BlogPath::isInside(path), line);
    }
    return 0;
}
