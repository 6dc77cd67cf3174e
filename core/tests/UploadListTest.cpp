// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/UploadList.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

using namespace inkwick;

namespace {

// Lines are compared whole and with case, so "Index.php" and "DELETE: index.php" are entries
// separate from "index.php". A repeated line keeps its first place.
TEST(UploadListTest, AddsEachExactLineOnceInTheOrderOfAdding) {
    UploadList list;
    QSignalSpy changed(&list, &UploadList::changed);
    // Seven calls, of which the second "rss.xml" and the second "index.php" add nothing, leave
    // five lines and five signals.
    for (const char* name : {"rss.xml", "index.php", "rss.xml", "Index.php", "DELETE: index.php",
                             "index.php", "2026_11.php"})
        list.FTP(QString::fromLatin1(name));
    EXPECT_EQ(list.lines(), (QStringList{"rss.xml", "index.php", "Index.php", "DELETE: index.php",
                                         "2026_11.php"}));
    EXPECT_EQ(changed.count(), 5); // only additions announce a change

    // Clearing a filled list announces one change; clearing an empty one announces none.
    list.clear();
    EXPECT_TRUE(list.lines().isEmpty());
    EXPECT_EQ(changed.count(), 6);
    list.clear();
    EXPECT_EQ(changed.count(), 6);

    list.FTP(QStringLiteral("rss.xml")); // after an upload, a name may come again
    EXPECT_EQ(list.lines(), QStringList{"rss.xml"});
}

TEST(UploadListTest, AddingManyLinesSkipsListedOnesAndAnnouncesOnce) {
    UploadList list;
    list.FTP(QStringLiteral("rss.xml"));
    // The spy is attached after the first line is in, so its count starts at 0 for the batch.
    QSignalSpy changed(&list, &UploadList::changed);
    // Duplicates are checked against the list and within the batch itself. Of five lines three are
    // new, the empty one among them, and they share a single signal.
    list.add({"index.php", "rss.xml", "index.php", "Index.php", ""});
    EXPECT_EQ(list.lines(), (QStringList{"rss.xml", "index.php", "Index.php", ""}));
    EXPECT_EQ(changed.count(), 1);
    list.add({"rss.xml", "Index.php"}); // nothing new: no announcement
    EXPECT_EQ(changed.count(), 1);
    EXPECT_TRUE(list.contains(QStringLiteral("Index.php")));

    list.clear(); // the lines may come again after an upload
    EXPECT_FALSE(list.contains(QStringLiteral("rss.xml")));
    // Whatever the duplicate check relies on must be emptied together with the lines, or this add
    // would be skipped.
    list.add({"rss.xml"});
    EXPECT_EQ(list.lines(), QStringList{"rss.xml"});
}

TEST(UploadListTest, RemoveTakesOffExactlyTheNamedLines) {
    UploadList list;
    for (const char* name : {"rss.xml", "index.php", "DELETE: index.php", "pic.jpg"})
        list.FTP(QString::fromLatin1(name));
    QSignalSpy changed(&list, &UploadList::changed);
    // Only whole, case-exact matches go: "Pic.jpg" and "gone.htm" match nothing, and "DELETE:
    // index.php" survives the removal of "index.php". Two lines leave with one signal.
    list.remove({"index.php", "Pic.jpg", "pic.jpg", "gone.htm"});
    EXPECT_EQ(list.lines(), (QStringList{"rss.xml", "DELETE: index.php"}));
    EXPECT_EQ(changed.count(), 1);
    list.remove({"gone.htm"});
    EXPECT_EQ(changed.count(), 1);
    EXPECT_FALSE(list.contains(QStringLiteral("index.php")));
    // A line added again goes to the end, not back to its former place.
    list.FTP(QStringLiteral("index.php")); // written again after the upload: listed again
    EXPECT_EQ(list.lines(), (QStringList{"rss.xml", "DELETE: index.php", "index.php"}));
}

} // namespace
