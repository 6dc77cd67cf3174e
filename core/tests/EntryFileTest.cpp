// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/EntryFile.h"
#include "core/FileError.h"
#include "testsupport/FaultyFileOps.h"

#include <QDir>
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

// Bytes that are not UTF-8 are read as the Latin-1 character of the same value, every
// well-formed sequence around them as UTF-8, and the read says it was not exact.
TEST(EntryFileTest, BytesThatAreNotUtf8ReadAsLatin1) {
    struct Case {
        const char* name;
        QByteArray bytes;
        QString text;
        bool exact;
    };
    const Case cases[] = {
        {"utf-8", "caf\xc3\xa9 \xe4\xb8\xad \xf0\x9f\x98\x80",
         QStringLiteral("caf\u00e9 \u4e2d \U0001F600"), true},
        {"byte-order mark kept", "\xef\xbb\xbfx", QStringLiteral("\ufeffx"), true},
        {"latin-1", "caf\xe9", QStringLiteral("caf\u00e9"), false},
        {"mixed", "\xc3\xa9\xe9\xc3\xa9", QStringLiteral("\u00e9\u00e9\u00e9"), false},
        {"lone continuation", "a\x80z", QStringLiteral("a\u0080z"), false},
        {"overlong", "\xc0\xaf", QStringLiteral("\u00c0\u00af"), false},
        {"surrogate", "\xed\xa0\x80", QStringLiteral("\u00ed\u00a0\u0080"), false},
        {"above U+10FFFF", "\xf4\x90\x80\x80", QStringLiteral("\u00f4\u0090\u0080\u0080"), false},
        {"cut short at the end", "x\xe2\x82", QStringLiteral("x\u00e2\u0082"), false},
    };
    QTemporaryDir dir;
    const QString file = dir.filePath("Inkwick.htm");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QFile out(file);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
        out.write(c.bytes);
        out.close();
        bool exact = !c.exact;
        EXPECT_EQ(readEntryFile(file, &exact), c.text);
        EXPECT_EQ(exact, c.exact);
        if (c.exact) { // and what reads exactly writes back the same bytes
            EXPECT_EQ(c.text.toUtf8(), c.bytes);
        }
    }
}

TEST(EntryFileTest, KeptAsideByteForByteUnderAFreeName) {
    QTemporaryDir dir;
    const QString file = dir.filePath("Inkwick.htm");
    const QDateTime now(QDate(2026, 12, 17), QTime(21, 41, 7));
    const QString stamped = file + QStringLiteral(".unreadable-20261217-214107");
    for (const QString& expected : {stamped, stamped + QStringLiteral("-1")}) {
        QFile out(file);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write("caf\xe9");
        out.close();
        EXPECT_EQ(keepEntryFileAside(file, now), expected);
        EXPECT_FALSE(QFile::exists(file));
        QFile kept(expected);
        ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
        EXPECT_EQ(kept.readAll(), QByteArray("caf\xe9"));
    }
    // A dangling link holds a name as well, and nothing is moved through it.
    ASSERT_TRUE(QFile::link(dir.filePath("nowhere"), stamped + QStringLiteral("-2")));
    QFile(file).open(QIODevice::WriteOnly);
    EXPECT_EQ(keepEntryFileAside(file, now), stamped + QStringLiteral("-3"));
    EXPECT_FALSE(QFile::exists(dir.filePath("nowhere")));
    EXPECT_THROW(keepEntryFileAside(dir.filePath("missing"), now), FileError);
}

// Start-up's reading of the draft: what the editor gets, whether this run may save over the
// file, and what the person is told, with the move aside working or failing.
TEST(EntryFileTest, RestoreKeepsEveryDraftItCannotUseExactly) {
    struct Case {
        const char* name;
        bool folder; // a folder where the draft should be: it cannot be read
        QByteArray bytes;
        bool moveFails;
        bool load, save;
        const char* told; // part of the message; empty: nothing to tell
    };
    const Case cases[] = {
        {"utf-8", false, "caf\xc3\xa9", false, true, true, ""},
        {"latin-1", false, "caf\xe9", false, true, true, "kept unchanged as"},
        {"latin-1, not movable", false, "caf\xe9", true, true, false, "Permission denied"},
        {"unreadable", true, "", false, true, true, "It is kept as"},
        {"unreadable, not movable", true, "", true, false, false, "left as it is"},
    };
    const QDateTime now(QDate(2026, 12, 17), QTime(21, 41, 7));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir dir;
        const QString file = dir.filePath("Inkwick.htm");
        if (c.folder) {
            ASSERT_TRUE(QDir().mkpath(file));
        } else {
            QFile out(file);
            ASSERT_TRUE(out.open(QIODevice::WriteOnly));
            out.write(c.bytes);
        }
        test::FaultyFileOps ops;
        if (c.moveFails)
            ops.failAt(test::FaultyFileOps::Step::RenameNew, 1, EACCES);
        const EntryFileRestore found = restoreEntryFile(file, now, ops);
        EXPECT_EQ(found.load, c.load);
        EXPECT_EQ(found.save, c.save);
        if (*c.told) {
            EXPECT_TRUE(found.message.contains(QLatin1String(c.told)))
                << found.message.toStdString();
        } else {
            EXPECT_TRUE(found.message.isEmpty()) << found.message.toStdString();
        }
        EXPECT_EQ(found.text, c.folder ? QString() : QStringLiteral("caf\u00e9"));
        // Only a text that is exactly the file's counts as saved.
        EXPECT_EQ(found.onDisk.has_value(), !*c.told);
        const QString kept = file + QStringLiteral(".unreadable-20261217-214107");
        EXPECT_EQ(QFileInfo::exists(file), c.moveFails || !*c.told);
        EXPECT_EQ(QFileInfo::exists(kept), *c.told && !c.moveFails);
        if (!c.folder) {
            QFile left(c.moveFails || !*c.told ? file : kept);
            ASSERT_TRUE(left.open(QIODevice::ReadOnly));
            EXPECT_EQ(left.readAll(), c.bytes);
        }
    }
}

} // namespace
