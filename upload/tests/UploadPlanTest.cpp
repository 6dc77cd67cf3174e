// SPDX-License-Identifier: GPL-3.0-or-later
#include "upload/UploadPlan.h"
#include "UploadRun.h"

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

} // namespace
