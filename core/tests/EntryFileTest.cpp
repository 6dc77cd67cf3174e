#include "core/EntryFile.h"
#include "core/FileError.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace inkwick;

namespace {

TEST(EntryFileTest, DraftComesBackExactlyAsTypedAndIsUtf8OnDisk) {
    QTemporaryDir dir;
    const QString file = dir.filePath("Inkwick.htm");
    const QString typed =
        QStringLiteral("<p>Caf\u00E9 \u4E2D\u6587 \U0001F600</p>\r\nnext\nline &amp;");
    writeEntryFile(typed, file);
    EXPECT_EQ(readEntryFile(file), typed);

    QFile raw(file);
    ASSERT_TRUE(raw.open(QIODevice::ReadOnly));
    EXPECT_EQ(raw.readAll(), typed.toUtf8());

    writeEntryFile(QStringLiteral("x"), file); // a shorter draft leaves nothing of the longer
    EXPECT_EQ(QFileInfo(file).size(), 1);
}

TEST(EntryFileTest, MissingDraftIsEmptyAndFailuresNameTheFile) {
    QTemporaryDir dir;
    const QString file = dir.filePath("Inkwick.htm");
    EXPECT_TRUE(readEntryFile(file).isEmpty());
    EXPECT_FALSE(QFile::exists(file));

    const QString nowhere = dir.filePath("gone/Inkwick.htm");
    try {
        writeEntryFile(QStringLiteral("text"), nowhere);
        ADD_FAILURE() << "wrote into a folder that does not exist";
    } catch (const FileError& e) {
        EXPECT_EQ(e.file(), nowhere);
        EXPECT_FALSE(e.reason().isEmpty());
    }
    EXPECT_THROW(readEntryFile(dir.path()), FileError); // a folder is no draft
}

} // namespace
