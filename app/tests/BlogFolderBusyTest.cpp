// SPDX-License-Identifier: GPL-3.0-or-later
// A second program writing into the same blog folder: the window's commands wait for it
// briefly, then say so and change nothing; once it has finished they work as ever.
#include "WindowFixture.h"
#include "core/BlogFolderLock.h"
#include "testsupport/LockingChild.h"

#include <QAction>
#include <QDirIterator>
#include <QToolButton>

namespace inkwick::test {
namespace {

// Has a LockingChild hold the blog folder's lock while the window's commands are triggered, then
// compares the folder byte for byte with a snapshot from before. A refused command has to leave
// both the files and the entry text as they were and show one message under its own title. The
// first test also releases the lock and presses the same key again, so a refusal that left the
// window unable to publish would fail there.
class BlogFolderBusyTest : public WindowFixture {
protected:
    // Every file in the blog folder with its bytes, but the other program's lock.
    QMap<QString, QByteArray> tree() const {
        QMap<QString, QByteArray> files;
        QDirIterator it(blogFolder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString file = it.next();
            // The slash makes this match a whole file name, so a file whose name merely ends like
            // the lock's is still compared.
            if (!file.endsWith(QLatin1Char('/') + BlogFolderLock::leafName()))
                files.insert(file, read(file));
        }
        return files;
    }
};

TEST_F(BlogFolderBusyTest, AddEntryWaitsForTheOtherProgramAndLosesNothing) {
    MainWindow& w = startedWindow(QStringLiteral("Walk"));
    QTest::keyClicks(&w.entry(), QStringLiteral("Hello"));
    const QString entry = w.entry().text();
    const QMap<QString, QByteArray> before = tree();
    // Drops whatever start-up reported, so the count below is of the refusal alone.
    ui.messages.clear();

    LockingChild other(blogFolder);
    // Without the lock really held, F3 would publish and the checks below would fail for the wrong
    // reason.
    ASSERT_TRUE(other.holding());
    QTest::keyClick(&w.entry(), Qt::Key_F3);

    EXPECT_FALSE(w.entryAdded());
    ASSERT_EQ(ui.messages.size(), 1);
    EXPECT_EQ(ui.messages[0].title, QStringLiteral("Add Entry to Blog"));
    EXPECT_TRUE(ui.messages[0].text.contains(blogFolder)) << ui.messages[0].text.toStdString();
    for (const char* said :
         {"Another program is adding an entry to this blog", "The entry stays in the editor."})
        EXPECT_TRUE(ui.messages[0].text.contains(QLatin1String(said)))
            << ui.messages[0].text.toStdString();
    EXPECT_EQ(tree(), before);
    EXPECT_EQ(w.entry().text(), entry);
    // A published entry is locked; this one must stay editable for the second try.
    EXPECT_FALSE(w.entry().isReadOnly());

    other.release();
    QTest::keyClick(&w.entry(), Qt::Key_F3);
    ASSERT_TRUE(w.entryAdded()) << ui.messageTexts().join('\n').toStdString();
    // Two would mean that the refused key press had written its entry as well.
    EXPECT_EQ(read(blogFolder + QStringLiteral("/index.php")).count("Hello"), 1);
    EXPECT_FALSE(QFile::exists(blogFolder + QLatin1Char('/') + BlogFolderLock::leafName()));
}

TEST_F(BlogFolderBusyTest, PictureImportAndPreviewWaitForTheOtherProgramToo) {
    MainWindow& w = startedWindow(QStringLiteral("Walk"));
    QImage picture(8, 8, QImage::Format_RGB32);
    picture.fill(Qt::red);
    // Gives the import something to write, so that the lock is what stops it.
    ui.clipboard = picture;
    const QMap<QString, QByteArray> before = tree();
    const QString entry = w.entry().text();
    ui.messages.clear();

    LockingChild other(blogFolder);
    ASSERT_TRUE(other.holding());
    w.control<QToolButton>("cmdClipImg")->click();
    w.control<QAction>("mnuFilePreview")->trigger();

    EXPECT_EQ(tree(), before);
    EXPECT_EQ(w.entry().text(), entry);
    ASSERT_EQ(ui.messages.size(), 2) << ui.messageTexts().join('\n').toStdString();
    EXPECT_EQ(ui.messages[0].title, QStringLiteral("Import Image"));
    EXPECT_EQ(ui.messages[1].title, QStringLiteral("Preview"));
}

} // namespace
} // namespace inkwick::test
