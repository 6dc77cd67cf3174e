// SPDX-License-Identifier: GPL-3.0-or-later
#include "upload/UploadPlan.h"
#include "UploadRun.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace inkwick;
using namespace inkwick::test;

namespace {

QStringList names(const QList<UploadPlan::Item>& items) {
    QStringList out;
    for (const UploadPlan::Item& item : items)
        out << item.name;
    return out;
}

// The blog folder decides a file named by both kinds of line: the list keeps a line where
// it was first added, so "index.php" can stand before the "DELETE: index.php" of a rename
// that was later undone.
TEST(UploadPlan, SendsWhatIsThereAndRemovesWhatIsGone) {
    QTemporaryDir dir;
    writeFile(dir.filePath("index.php"), "12345");
    writeFile(dir.filePath("pics/a.jpg"), "jpg");
    writeFile(dir.filePath("old.htm"), "still here");
    QDir(dir.path()).mkpath("folder");
    const QStringList lines = {"index.php",
                               "DELETE: index.php", // renamed away, then back
                               "index.htm",
                               "DELETE: index.htm", // renamed back: gone again
                               "pics/a.jpg",
                               "DELETE: old.htm", // only a DELETE line: removed on the server
                               "missing.php",         "folder", "../outside.txt",
                               "DELETE: /etc/passwd", ""};
    const UploadPlan plan = UploadPlan::make(lines, dir.path());

    EXPECT_EQ(names(plan.sends), QStringList({"index.php", "pics/a.jpg"}));
    EXPECT_EQ(plan.sends[0].lines, QStringList({"index.php", "DELETE: index.php"}));
    EXPECT_EQ(plan.bytes, 8);
    EXPECT_EQ(names(plan.deletes), QStringList({"index.htm", "old.htm"}));
    EXPECT_EQ(plan.deletes[0].lines, QStringList({"index.htm", "DELETE: index.htm"}));
    QStringList kept;
    for (const UploadPlan::Kept& k : plan.kept)
        kept << k.line;
    EXPECT_EQ(kept,
              QStringList({"../outside.txt", "DELETE: /etc/passwd", "", "missing.php", "folder"}));

    EXPECT_TRUE(UploadPlan::unchanged(plan.sends[0], dir.path()));
    writeFile(dir.filePath("index.php"), "123456");
    EXPECT_FALSE(UploadPlan::unchanged(plan.sends[0], dir.path()));
}

QMap<QString, QString> keptReasons(const UploadPlan& plan) {
    QMap<QString, QString> kept;
    for (const UploadPlan::Kept& k : plan.kept)
        kept.insert(k.line, k.reason);
    return kept;
}

// Lines that name something outside the blog folder, or a way through a symbolic link, send
// and remove nothing: each stays with its reason. The settings file and a journal refuse such
// lines already; the plan is the last word before rsync.
TEST(UploadPlan, NothingOutsideTheBlogFolderAndNoLinkIsSentOrRemoved) {
    QTemporaryDir root;
    const QString blog = root.filePath("blog");
    writeFile(root.filePath("secret.txt"), "secret");
    writeFile(root.filePath("outside/page.htm"), "outside");
    writeFile(blog + "/index.php", "page");
    ASSERT_TRUE(QFile::link("../secret.txt", blog + "/notes.htm"));
    ASSERT_TRUE(QFile::link(root.filePath("outside"), blog + "/out"));
    ASSERT_TRUE(QFile::link("index.php", blog + "/same.php")); // a link that stays inside
    ASSERT_TRUE(QFile::link("nowhere", blog + "/dangling.htm"));
    const QStringList hostile = {"../../../etc/passwd",
                                 "DELETE: ../../*",
                                 "/root/.ssh/id_rsa",
                                 "DELETE: /etc/passwd",
                                 "pics//a.jpg",
                                 "./index.php",
                                 "DELETE: ",
                                 "",
                                 QString("a") + QChar(0x1b) + "b.php",
                                 "index\n.php"};
    const QStringList links = {"notes.htm", "out/page.htm", "same.php", "dangling.htm"};
    const UploadPlan plan = UploadPlan::make(
        QStringList{"index.php"} + hostile + links + QStringList{"DELETE: out/old.htm"}, blog);

    EXPECT_EQ(names(plan.sends), QStringList{"index.php"});
    // Removing on the server goes by name inside the destination: a link here changes nothing.
    EXPECT_EQ(names(plan.deletes), QStringList{"out/old.htm"});
    const QMap<QString, QString> kept = keptReasons(plan);
    EXPECT_EQ(kept.size(), hostile.size() + links.size());
    for (const QString& line : hostile)
        EXPECT_TRUE(kept.value(line).startsWith("it names no file inside the blog folder ("))
            << str(line) << ": " << str(kept.value(line));
    for (const QString& line : links)
        EXPECT_TRUE(kept.value(line).contains("symbolic link"))
            << str(line) << ": " << str(kept.value(line));
}

// The folder that rsync writes into on the server until the files are in place is the
// upload's own: no line sends into it or removes it, at the top or in a folder, even when the
// blog folder holds a file by that name. A name that only looks like it is sent.
TEST(UploadPlan, TheWorkFolderOnTheServerIsNeverSentOrRemoved) {
    QTemporaryDir dir;
    const QStringList work = {".inkwick-upload/index.php", "DELETE: .inkwick-upload",
                              "pics/.inkwick-upload", "DELETE: pics/.inkwick-upload/a.jpg"};
    writeFile(dir.filePath(".inkwick-upload/index.php"), "a page");
    writeFile(dir.filePath("pics/.inkwick-upload"), "a file by that name");
    writeFile(dir.filePath(".inkwick-uploads.htm"), "a page");
    const UploadPlan plan = UploadPlan::make(
        work + QStringList{".inkwick-uploads.htm", "DELETE: old.inkwick-upload"}, dir.path());

    EXPECT_EQ(names(plan.sends), QStringList{".inkwick-uploads.htm"});
    EXPECT_EQ(names(plan.deletes), QStringList{"old.inkwick-upload"});
    const QMap<QString, QString> kept = keptReasons(plan);
    QStringList sorted = work;
    sorted.sort();
    EXPECT_EQ(QStringList(kept.keys()), sorted);
    for (const QString& line : work)
        EXPECT_EQ(str(kept.value(line)), "'.inkwick-upload' is the folder the upload keeps its "
                                         "unfinished files in on the server")
            << str(line);
}

} // namespace
