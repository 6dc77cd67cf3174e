// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/UploadList.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

using namespace inkwick;

namespace {

TEST(UploadListTest, AddsEachExactLineOnceInTheOrderOfAdding) {
    UploadList list;
    QSignalSpy changed(&list, &UploadList::changed);
    for (const char* name : {"rss.xml", "index.php", "rss.xml", "Index.php", "DELETE: index.php",
                             "index.php", "2026_11.php"})
        list.add(QString::fromLatin1(name));
    EXPECT_EQ(list.lines(), (QStringList{"rss.xml", "index.php", "Index.php", "DELETE: index.php",
                                         "2026_11.php"}));
    EXPECT_EQ(changed.count(), 5); // only additions announce a change

    list.clear();
    EXPECT_TRUE(list.lines().isEmpty());
    EXPECT_EQ(changed.count(), 6);
    list.clear();
    EXPECT_EQ(changed.count(), 6);

    list.add(QStringLiteral("rss.xml")); // after an upload, a name may come again
    EXPECT_EQ(list.lines(), QStringList{"rss.xml"});
}

TEST(UploadListTest, AddingManyLinesSkipsListedOnesAndAnnouncesOnce) {
    UploadList list;
    list.add(QStringLiteral("rss.xml"));
    QSignalSpy changed(&list, &UploadList::changed);
    list.add({"index.php", "rss.xml", "index.php", "Index.php", ""});
    EXPECT_EQ(list.lines(), (QStringList{"rss.xml", "index.php", "Index.php", ""}));
    EXPECT_EQ(changed.count(), 1);
    list.add({"rss.xml", "Index.php"}); // nothing new: no announcement
    EXPECT_EQ(changed.count(), 1);
    EXPECT_TRUE(list.contains(QStringLiteral("Index.php")));

    list.clear(); // the lines may come again after an upload
    EXPECT_FALSE(list.contains(QStringLiteral("rss.xml")));
    list.add(QStringList{"rss.xml"});
    EXPECT_EQ(list.lines(), QStringList{"rss.xml"});
}

TEST(UploadListTest, RemoveTakesOffExactlyTheNamedLines) {
    UploadList list;
    for (const char* name : {"rss.xml", "index.php", "DELETE: index.php", "pic.jpg"})
        list.add(QString::fromLatin1(name));
    QSignalSpy changed(&list, &UploadList::changed);
    list.remove({"index.php", "Pic.jpg", "pic.jpg", "gone.htm"});
    EXPECT_EQ(list.lines(), (QStringList{"rss.xml", "DELETE: index.php"}));
    EXPECT_EQ(changed.count(), 1);
    list.remove({"gone.htm"});
    EXPECT_EQ(changed.count(), 1);
    EXPECT_FALSE(list.contains(QStringLiteral("index.php")));
    list.add(QStringLiteral("index.php")); // written again after the upload: listed again
    EXPECT_EQ(list.lines(), (QStringList{"rss.xml", "DELETE: index.php", "index.php"}));
}

// The rule the settings file, a journal and Upload itself apply to every line: the path after
// an optional "DELETE: " is a relative path of plain names inside the blog folder.
TEST(UploadListTest, ALineIsAcceptedOnlyWhenItsPathStaysInsideTheBlogFolder) {
    const struct {
        QString line;
        bool accepted;
    } cases[] = {
        {"index.php", true},
        {"pics/2026/a.jpg", true},
        {"DELETE: old.php", true},
        {QString::fromUtf8("caf\xc3\xa9 page.htm"), true},
        {"DELETE:../x", true}, // no prefix: one odd name inside the folder
        {"../../../etc/passwd", false},
        {"DELETE: ../../*", false},
        {"/root/.ssh/id_rsa", false},
        {"DELETE: /etc/passwd", false},
        {"pics/../../x", false},
        {"./index.php", false},
        {"pics//a.jpg", false},
        {"pics/", false},
        {"", false},
        {"DELETE: ", false},
        {"DELETE: DELETE: ../x", true}, // the prefix is taken once: a name inside
        {"a\nb.php", false},
        {QString("nul") + QChar(0) + ".php", false},
        {QString("esc") + QChar(0x1b) + ".php", false},
        {QString(256, 'a'), false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(UploadList::lineFault(c.line).isEmpty(), c.accepted) << c.line.toStdString();
}

TEST(UploadListTest, ShownLinesCannotBreakOrFloodAMessage) {
    EXPECT_EQ(UploadList::shown(QString("a\r\nb") + QChar(0x1b) + QChar(0x7f)),
              "a\\x0d\\x0ab\\x1b\\x7f");
    EXPECT_EQ(UploadList::shown(QString::fromUtf8("caf\xc3\xa9")),
              QString::fromUtf8("caf\xc3\xa9"));
    EXPECT_EQ(UploadList::shown(QString(10000, 'x')), QString(200, 'x') + "...");
}

} // namespace
