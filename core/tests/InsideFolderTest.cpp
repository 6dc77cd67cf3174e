// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/InsideFolder.h"
#include "core/FileError.h"
#include "core/FolderText.h"
#include "core/PublicValues.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace inkwick;

namespace {

// root/blog is the blog folder; root/outside.txt lies beside it.
class InsideFolderTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(root.isValid());
        ASSERT_TRUE(QDir(root.path()).mkpath("blog/sub"));
        QFile outside(at("outside.txt"));
        ASSERT_TRUE(outside.open(QIODevice::WriteOnly));
        ASSERT_TRUE(QFile::link(at("blog"), at("blog-link")));
    }
    QString at(const QString& relative) const { return root.path() + '/' + relative; }
    void link(const QString& target, const QString& name) const {
        ASSERT_TRUE(QFile::link(target, at(name))) << name.toStdString();
    }

    QTemporaryDir root;
};

TEST_F(InsideFolderTest, PathsStayInsideAsWrittenAndOnceLinksAreFollowed) {
    link(at("outside.txt"), "blog/header.php");         // a link out of the folder
    link(at("nothing-yet.txt"), "blog/20261217_1.jpg"); // a dangling link out of it
    link("../outside.txt", "blog/relative.php");        // a relative link out of it
    link("blog.css", "blog/style.css");                 // a link to a file inside
    link(at("blog/missing.css"), "blog/later.css");     // a dangling link inside
    link(at("blog/header.php"), "blog/chain.php");      // a link to a link out of it

    const struct {
        const char* path; // relative to root
        bool inside;
    } cases[] = {
        {"blog/index.php", true},
        {"blog/blog.css", true},
        {"blog/sub/page.htm", true},
        {"blog/style.css", true},
        {"blog/later.css", true},
        {"blog-link/index.php", false}, // not as written
        {"blog/../victim.php", false},
        {"blog/sub/../x", true},
        {"outside.txt", false},
        {"blog2/index.php", false},
        {"blog", false},
        {"blog/.", false},
        {"blog/header.php", false},
        {"blog/20261217_1.jpg", false},
        {"blog/relative.php", false},
        {"blog/chain.php", false},
        {"blog-link/header.php", false},
    };
    for (const auto& c : cases) {
        const QString relative = QString::fromLatin1(c.path);
        EXPECT_EQ(isInsideFolder(at("blog"), at(relative)), c.inside) << c.path;
        // The folder named through a link is the same folder.
        if (relative.startsWith("blog/")) {
            EXPECT_EQ(isInsideFolder(at("blog-link"), at("blog-link" + relative.mid(4))), c.inside)
                << c.path << " (through a link to the folder)";
        }
    }
    EXPECT_FALSE(isInsideFolder(QString(), at("blog/index.php")));
    EXPECT_THROW(requireInsideFolder(at("blog"), at("blog/header.php")), FileError);
    EXPECT_NO_THROW(requireInsideFolder(at("blog"), at("blog/index.php")));
}

TEST_F(InsideFolderTest, BlogFilesAreLeafNamesAndTargetsDoNotLeadOut) {
    link(at("outside.txt"), "blog/header.php");
    PublicValues values;
    values.blog = at("blog");
    EXPECT_EQ(values.blogFile("index.php"), at("blog/index.php"));
    EXPECT_EQ(values.blogFile("...php"), at("blog/...php"));
    for (const char* bad : {"../victim.php", "", ".", "..", "sub/x.php", "/etc/passwd"})
        EXPECT_THROW(values.blogFile(QString::fromLatin1(bad)), FileError) << bad;
    EXPECT_THROW(values.blogFile(QStringLiteral("a") + QChar(0) + "b"), FileError);

    // Reading through a link is the person's choice; writing through one out of the folder
    // is refused, naming the file and the folder.
    EXPECT_EQ(values.blogFile("header.php"), at("blog/header.php"));
    try {
        values.blogTarget("header.php");
        ADD_FAILURE() << "a write through a link out of the folder was allowed";
    } catch (const FileError& e) {
        EXPECT_EQ(e.file(), at("blog/header.php"));
        EXPECT_TRUE(e.reason().contains(at("blog"))) << e.message().toStdString();
    }
    EXPECT_EQ(values.blogTarget("footer.php"), at("blog/footer.php"));
}

TEST(FolderTextTest, HomeIsTildeAndOtherPathsMustBeFull) {
    const QString home = QDir::homePath();
    const struct {
        const char* typed;
        std::optional<QString> folder;
    } cases[] = {
        {"~", home},
        {"~/", home},
        {"~/blog", home + "/blog"},
        {"~/blog/", home + "/blog"},
        {"/srv//blog/../blog/", QStringLiteral("/srv/blog")},
        {"/", QStringLiteral("/")},
        {"relblog", std::nullopt},
        {"./blog", std::nullopt},
        {"~blog", std::nullopt}, // another user's home is not looked up
        {"~other/blog", std::nullopt},
        {":blog", std::nullopt}, // a resource path to Qt, relative to the system
        {"", std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(fullFolderPath(QString::fromLatin1(c.typed)), c.folder) << c.typed;
}

} // namespace
