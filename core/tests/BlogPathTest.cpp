// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/BlogPath.h"
#include "core/FileError.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace inkwick;

namespace {

// Checks which names BlogPath accepts and that reading, sending and opening for writing stay
// inside the blog folder. The first test needs no files; the others build a fresh folder tree with
// links and fifos that try to lead out of it. Each kind of access has its own rule: reading
// follows a link that stays inside, while sending refuses links altogether.
TEST(BlogPathTest, NamesThatAreNoPlainLeaf) {
    struct Case {
        QString name;
        bool leaf;
        bool path;
    };
    // A leaf is a single name, a path may have several, so pictures/a.jpg passes only as a path.
    // The two long names sit on either side of the limit: 255 characters pass, 256 do not.
    const Case cases[] = {
        {"index.php", true, true},
        {".inkwick-index.php.Ab12Cd.tmp", true, true},
        {"2026_12.php", true, true},
        {QString::fromUtf8("caf\xc3\xa9.htm"), true, true},
        {"pictures/a.jpg", false, true},
        {"", false, false},
        {".", false, false},
        {"..", false, false},
        {"../outside/victim.txt", false, false},
        {"a/../b", false, false},
        {"a//b", false, false},
        {"a/", false, false},
        {"/etc/passwd", false, false},
        {QString("in") + QChar(0) + "dex", false, false},
        {"line\nbreak", false, false},
        {"tab\there", false, false},
        {QString("del") + QChar(0x7f), false, false},
        {QString(255, 'a'), true, true},
        {QString(256, 'a'), false, false},
        {QString(QChar(0xd800)) + "x", false, false}, // a lone surrogate names no file
    };
    for (const Case& c : cases) {
        EXPECT_EQ(BlogPath::isLeaf(c.name), c.leaf) << c.name.toStdString();
        EXPECT_EQ(BlogPath::isInside(c.name), c.path) << c.name.toStdString();
        // The fault text must agree with the yes-or-no answer: empty exactly when the name is a
        // leaf.
        EXPECT_EQ(BlogPath::leafFault(c.name).isEmpty(), c.leaf) << c.name.toStdString();
    }
}

// root/blog is the blog folder; root/outside holds what must never be reached from it.
class BlogPathFolderTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(root.isValid());
        ASSERT_TRUE(QDir(root.path()).mkpath("blog/sub"));
        ASSERT_TRUE(QDir(root.path()).mkpath("outside"));
        put("outside/secret.txt", "secret");
        put("blog/index.php", "page");
        put("blog/sub/a.jpg", "picture");
    }
    QString at(const QString& relative) const { return root.path() + '/' + relative; }
    QString blog() const { return at("blog"); }
    // The file is closed, and so flushed, when it goes out of scope; the tests can read it back at
    // once.
    void put(const QString& relative, const QByteArray& bytes) const {
        QFile file(at(relative));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }
    // A relative target is stored as given and resolves from the folder the link lies in:
    // ../outside in blog means root/outside.
    void link(const QString& target, const QString& name) const {
        ASSERT_TRUE(QFile::link(target, at(name))) << name.toStdString();
    }

    QTemporaryDir root;
};

TEST_F(BlogPathFolderTest, ReadsOnlyWhatLiesInsideTheFolder) {
    link("../outside/secret.txt", "blog/relative.php");
    link(at("outside/secret.txt"), "blog/absolute.php");
    link("../outside", "blog/out");
    link("index.php", "blog/same.php"); // stays inside
    EXPECT_EQ(BlogPath::readBytes(blog(), u"index.php"), "page");
    EXPECT_EQ(BlogPath::readBytes(blog(), u"sub/a.jpg"), "picture");
    // A missing page reads as empty bytes, unlike an escaping path, which throws.
    EXPECT_EQ(BlogPath::readBytes(blog(), u"missing.php"), QByteArray());
    // Covers a link as the last name, a link as a folder on the way, and plain .. steps without a
    // link.
    for (const char* escape : {"relative.php", "absolute.php", "out/secret.txt",
                               "../outside/secret.txt", "sub/../../outside/secret.txt"}) {
        EXPECT_THROW(BlogPath::readBytes(blog(), QString::fromLatin1(escape)), FileError) << escape;
    }
    // A link that stays inside is followed for reading, never for what is sent.
    EXPECT_EQ(BlogPath::readBytes(blog(), u"same.php"), "page");
    EXPECT_THROW(BlogPath::readBytes(blog(), u"same.php", BlogPath::Links::None), FileError);
}

TEST_F(BlogPathFolderTest, AFifoOrAFolderIsNoPage) {
    ASSERT_EQ(::mkfifo(QFile::encodeName(at("blog/fifo.php")).constData(), 0600), 0);
    // Opening a fifo for reading normally waits for a writer, and there is none here, so a
    // blocking open would hang the test.
    EXPECT_THROW(BlogPath::readBytes(blog(), u"fifo.php"), FileError); // and does not block
    EXPECT_THROW(BlogPath::readBytes(blog(), u"sub"), FileError);
}

TEST_F(BlogPathFolderTest, WhatUploadMaySend) {
    link("../outside/secret.txt", "blog/notes.htm");
    link("index.php", "blog/same.php");
    link("../outside", "blog/out");
    ASSERT_EQ(::mkfifo(QFile::encodeName(at("blog/fifo")).constData(), 0600), 0);
    EXPECT_EQ(BlogPath::plainFileFault(blog(), u"index.php"), QString());
    EXPECT_EQ(BlogPath::plainFileFault(blog(), u"sub/a.jpg"), QString());
    // same.php is refused although its target lies inside, and missing.php is a fault here
    // although readBytes takes it as empty.
    for (const char* refused : {"notes.htm", "same.php", "out/secret.txt", "fifo", "sub",
                                "missing.php", "../outside/secret.txt", "/etc/passwd"}) {
        EXPECT_FALSE(BlogPath::plainFileFault(blog(), QString::fromLatin1(refused)).isEmpty())
            << refused;
    }
}

TEST_F(BlogPathFolderTest, OpensForWritingNeverThroughALinkOut) {
    // The target does not exist yet, so an open with O_CREAT that followed the link would create
    // it outside the folder.
    link(at("outside/new.txt"), "blog/dangling.php");
    const int fd = BlogPath::open(blog(), u"dangling.php", O_WRONLY | O_CREAT | O_CLOEXEC,
                                  BlogPath::Links::Inside, 0644);
    EXPECT_LT(fd, 0);
    if (fd >= 0)
        ::close(fd);
    // Checked apart from the descriptor, because an open that created the file and then reported
    // failure would pass the first check.
    EXPECT_FALSE(QFile::exists(at("outside/new.txt")));
}

} // namespace
