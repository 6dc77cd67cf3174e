// SPDX-License-Identifier: GPL-3.0-or-later
// The journal of an interrupted Add Entry, as a blog folder from elsewhere may hold it, run
// through the recovery that start-up runs. Whatever the journal says, nothing outside the
// blog folder changes, and inside it only the files the journal names as its own steps, or
// the journal itself, set aside: no other name appears, none of the person's files goes.
//
// Input: the journal's bytes. "{INO}" stands for the inode of a temporary file the folder
// holds and "{DIR}" for the folder's device and inode, so inputs can reach the renames.
// Questions about a journal from another folder are answered Yes, so those reach them too.
#include "core/BlogPath.h"
#include "fuzz/FuzzBlog.h"
#include "fuzz/FuzzScratch.h"
#include "publish/AddEntry.h"
#include "publish/Transaction.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>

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
    blog.write(temp, "new page\n");
    QFile::link(QStringLiteral("../outside/victim.txt"), blog.path(linkedTemp));
    QFile::link(QStringLiteral("../outside"), blog.path(QStringLiteral("out")));

    struct stat folder {};
    ::stat(QFile::encodeName(blog.values.blog).constData(), &folder);
    QByteArray journal = fuzz::inputBytes(data, size);
    journal.replace("{INO}", QByteArray::number(inodeOf(blog.path(temp))));
    journal.replace("{DIR}",
                    QByteArray::number(folder.st_dev) + ' ' + QByteArray::number(folder.st_ino));
    blog.write(Transaction::journalLeaf(), journal);

    const QMap<QString, QByteArray> outsideBefore = treeOf(outside);
    const QMap<QString, QByteArray> before = treeOf(blog.values.blog);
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
    // may hold other bytes); a new name is only the journal set aside.
    const QMap<QString, QByteArray> after = treeOf(blog.values.blog);
    for (const QString& name :
         {QStringLiteral("index.php"), QStringLiteral("rss.xml"), QStringLiteral("out")})
        FUZZ_REQUIRE(after.contains(blog.values.blog + QLatin1Char('/') + name), name);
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
