// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/ApplyOptions.h"

#include "OptionsFixture.h"
#include "publish/BlogFolder.h"
#include "publish/MonthNavigation.h"
#include "publish/PageHeader.h"
#include "publish/RssFeed.h"
#include "settings/Session.h"
#include "testsupport/LockingChild.h"

#include <QDir>
#include <gmock/gmock.h>
#include <optional>

namespace inkwick::test {
namespace {

using ::testing::HasSubstr;
using ::testing::IsSupersetOf;
using ::testing::Not;

// Drives ApplyOptions with the fields of the options dialog and checks what one press leaves
// behind: files in the blog folder, upload list, stored settings, live values, messages and status
// text. A test usually builds a blog with publishedBlog, takes fieldsNow, edits a field or two and
// calls press. The fixture's values, settings, uploads and ui are shared by all these steps, so
// changes to values must come before the press that should see them as the former state. The
// outcome separates input that is refused (Invalid) from work that could not be done (Failed), and
// tests of both check that the old state is still in force.
class ApplyOptionsTest : public OptionsFixture {
protected:
    // The fields as the dialog shows them for the values now in force.
    OptionsFields fieldsNow() const {
        // The look, upload destination and port are not copied from values and keep their
        // defaults; a test that needs them sets them itself.
        OptionsFields f;
        f.blogFolder = values.blog;
        f.cssFile = values.css;
        f.url = values.blogfolurl;
        f.index = values.indx;
        f.ext = values.ext;
        // The title is kept as HTML but typed as plain text, so it is converted here. Without
        // this, a stored "&amp;" would look like an edit and be escaped again.
        f.rssTitle = tarrow.HTML2PT(values.rsstitle);
        f.rssEntries = QString::number(values.rssentries);
        f.rssShow = values.rssshow;
        return f;
    }

    ApplyOptions::Outcome press(const OptionsFields& f) {
        // The former options are read from values at the moment of the press, before apply can
        // change them. A test may therefore set values.ext or values.rssentries directly and have
        // that count as the state before the change.
        return apply.apply(f, FormerOptions::of(values));
    }

    // A blog in its second month: November archived, December's index page and redirect
    // page, header, footer, navigation, and a feed with one item of each month.
    void publishedBlog() {
        // The generators run for real instead of the test writing fixed text, so the pages,
        // navigation and feed have the form that apply will later have to rewrite. Only the two
        // entry pages are plain text, which makes it easy to see where their content ends up.
        BlogFolder blog(context);
        blog.ReCopyTemplates();
        put(QStringLiteral("2026_11.php"), "november entries");
        put(QStringLiteral("index.php"), "december entries");
        blog.redirect();
        PageHeader(context).GenHeader();
        MonthNavigation(context).blognav();
        RssFeed feed(context);
        // The month is moved back for the first item so that it belongs to the archive, then set
        // to December for the second. It must end on December: the current month decides which
        // item links to the index page and which month page is the redirect.
        session.blogmonth = QStringLiteral("2026_11");
        QString november = QStringLiteral("November text");
        feed.GenXML(november, QStringLiteral("November item"), QStringLiteral("b1"));
        session.blogmonth = QStringLiteral("2026_12");
        QString december = QStringLiteral("December text");
        feed.GenXML(december, QStringLiteral("December item"), QStringLiteral("b2"));
        // Building the blog fills the upload list itself. Both lists are emptied so that whatever
        // a test finds in them comes from its own press.
        uploads.clear();
        ui.messages.clear();
    }

    QString feed() const { return QString::fromLatin1(get(QStringLiteral("rss.xml"))); }
    QStringList messageTitles() const {
        QStringList titles;
        for (const auto& m : ui.messages)
            titles << m.title;
        return titles;
    }

    // Stays empty until apply hands over a look, so a test can tell a press that never got that
    // far from one that passed on a default look.
    std::optional<EditorLook> lookGiven;
    // Counts calls of the save callback: 1 after a press that was applied, 0 after one that
    // stopped before storing anything.
    int saves = 0;
    ApplyOptions apply{context, [this](const EditorLook& look) { lookGiven = look; },
                       [this] { ++saves; }};
};

TEST_F(ApplyOptionsTest, ExtensionChangeRenamesEveryPageAndListsTheOldNames) {
    publishedBlog();
    OptionsFields f = fieldsNow();
    f.ext = QStringLiteral("htm");

    ASSERT_EQ(press(f), ApplyOptions::Outcome::Applied);

    // Each renamed page needs two upload lines, the new name to send and the old one to delete on
    // the server. For example, header gives "header.htm" and "DELETE: header.php"; without the
    // second, the old page would stay online.
    for (const char* leaf : {"2026_11", "2026_12", "header", "footer", "index"}) {
        SCOPED_TRACE(leaf);
        const QString name = QString::fromLatin1(leaf);
        EXPECT_TRUE(exists(name + QStringLiteral(".htm")));
        EXPECT_FALSE(exists(name + QStringLiteral(".php")));
        EXPECT_THAT(uploads.lines(),
                    IsSupersetOf({name + QStringLiteral(".htm"),
                                  QStringLiteral("DELETE: ") + name + QStringLiteral(".php")}));
    }
    EXPECT_EQ(get(QStringLiteral("2026_11.htm")), "november entries");
    EXPECT_EQ(get(QStringLiteral("index.htm")), "december entries");
    // The redirect page of the current month leads to the renamed index page.
    EXPECT_THAT(get(QStringLiteral("2026_12.htm")).toStdString(), HasSubstr("index.htm"));
    EXPECT_THAT(get(QStringLiteral("2026_12.htm")).toStdString(), Not(HasSubstr("index.php")));
    EXPECT_THAT(get(QStringLiteral("blognav.htm")).toStdString(), HasSubstr("\"2026_11.htm\""));
    // These two keep their names whatever the page extension is. They are uploaded because the
    // links inside them changed, and so have no DELETE line in the full list below.
    EXPECT_THAT(uploads.lines(),
                IsSupersetOf({QStringLiteral("blognav.htm"), QStringLiteral("rss.xml")}));
    // Month pages, header and footer, the index page, then navigation and feed.
    EXPECT_EQ(
        uploads.lines(),
        (QStringList{"2026_11.htm", "DELETE: 2026_11.php", "2026_12.htm", "DELETE: 2026_12.php",
                     "header.htm", "DELETE: header.php", "footer.htm", "DELETE: footer.php",
                     "index.htm", "DELETE: index.php", "blognav.htm", "rss.xml", "sitemap.xml"}));
    // Both the current month's item and the archived one link to .htm pages.
    const std::string rss = feed().toStdString();
    // Item b2 is of the current month and links to the index page, while b1 is of an archived
    // month and links to that month's page. Both kinds of link carry the extension, so both have
    // to follow the change.
    EXPECT_THAT(rss, HasSubstr("<link>https://blog.example.org/index.htm#b2</link>"));
    EXPECT_THAT(rss, HasSubstr("<link>https://blog.example.org/2026_11.htm#b1</link>"));
    // The "#" limits this check to links that lead to an entry.
    EXPECT_THAT(rss, Not(HasSubstr(".php#")));

    EXPECT_EQ(settings.GetValue(QStringLiteral("ext")), QStringLiteral("htm"));
    EXPECT_TRUE(ui.messages.isEmpty()) << ui.messageTexts().join(u'|').toStdString();
    EXPECT_EQ(saves, 1);
    // Two month pages, header, footer and the index page.
    EXPECT_EQ(ui.statuses, QStringList{QStringLiteral("Renamed 5 pages to .htm")});
}

TEST_F(ApplyOptionsTest, ExtensionChangeReplacesOnlyTheTrailingExtension) {
    // An extension that also occurs in the file name shows up a careless replacement. Changing
    // every "1" in "2011_01.1" to "2" would give "2022_02.2"; the right result is "2011_01.2".
    values.ext = QStringLiteral("1");
    put(QStringLiteral("2011_01.1"), "january");
    put(QStringLiteral("index.1"), "february");
    OptionsFields f = fieldsNow();
    f.ext = QStringLiteral("2");

    ASSERT_EQ(press(f), ApplyOptions::Outcome::Applied);

    EXPECT_EQ(get(QStringLiteral("2011_01.2")), "january");
    EXPECT_THAT(uploads.lines(),
                IsSupersetOf({QStringLiteral("2011_01.2"), QStringLiteral("DELETE: 2011_01.1")}));
}

TEST_F(ApplyOptionsTest, IndexNameChangeRenamesTheIndexPageAndRewritesTheRedirect) {
    publishedBlog();
    OptionsFields f = fieldsNow();
    f.index = QStringLiteral("home");

    ASSERT_EQ(press(f), ApplyOptions::Outcome::Applied);

    EXPECT_EQ(get(QStringLiteral("home.php")), "december entries");
    EXPECT_FALSE(exists(QStringLiteral("index.php")));
    // The current month's page only forwards to the index page. Its own name stays the same here,
    // but its target does not, so it has to be written and uploaded again.
    EXPECT_THAT(get(QStringLiteral("2026_12.php")).toStdString(), HasSubstr("home.php"));
    EXPECT_THAT(get(QStringLiteral("2026_12.php")).toStdString(), Not(HasSubstr("index.php")));
    EXPECT_THAT(uploads.lines(),
                IsSupersetOf({QStringLiteral("home.php"), QStringLiteral("DELETE: index.php"),
                              QStringLiteral("2026_12.php"), QStringLiteral("rss.xml")}));
    const std::string rss = feed().toStdString();
    // Only the current month's item goes through the index page. The archived item keeps its
    // 2026_11.php link, since the extension has not changed.
    EXPECT_THAT(rss, HasSubstr("<link>https://blog.example.org/home.php#b2</link>"));
    EXPECT_THAT(rss, HasSubstr("<link>https://blog.example.org/2026_11.php#b1</link>"));
    EXPECT_EQ(settings.GetValue(QStringLiteral("index")), QStringLiteral("home"));
    EXPECT_EQ(ui.statuses, QStringList{QStringLiteral("Renamed the index page to home.php")});
}

TEST_F(ApplyOptionsTest, BothChangedMoveTheIndexPageStraightToItsNewName) {
    publishedBlog();
    OptionsFields f = fieldsNow();
    f.index = QStringLiteral("home");
    f.ext = QStringLiteral("htm");

    ASSERT_EQ(press(f), ApplyOptions::Outcome::Applied);

    EXPECT_EQ(get(QStringLiteral("home.htm")), "december entries");
    EXPECT_FALSE(exists(QStringLiteral("index.php")));
    // Two separate renames, index.php to index.htm and then to home.htm, would leave the right
    // file in the end but put index.htm on the upload list. Neither the folder nor the list may
    // show that name.
    EXPECT_FALSE(exists(QStringLiteral("index.htm")));
    EXPECT_FALSE(uploads.contains(QStringLiteral("index.htm")));
    EXPECT_THAT(uploads.lines(),
                IsSupersetOf({QStringLiteral("home.htm"), QStringLiteral("DELETE: index.php"),
                              QStringLiteral("2026_11.htm"), QStringLiteral("2026_12.htm")}));
    EXPECT_THAT(get(QStringLiteral("2026_12.htm")).toStdString(), HasSubstr("home.htm"));
    // The index page moves after the navigation is regenerated, then the feed follows.
    EXPECT_EQ(
        uploads.lines(),
        (QStringList{"2026_11.htm", "DELETE: 2026_11.php", "2026_12.htm", "DELETE: 2026_12.php",
                     "header.htm", "DELETE: header.php", "footer.htm", "DELETE: footer.php",
                     "blognav.htm", "home.htm", "DELETE: index.php", "rss.xml", "sitemap.xml"}));
    const std::string rss = feed().toStdString();
    EXPECT_THAT(rss, HasSubstr("<link>https://blog.example.org/home.htm#b2</link>"));
    EXPECT_THAT(rss, HasSubstr("<link>https://blog.example.org/2026_11.htm#b1</link>"));
    EXPECT_TRUE(ui.messages.isEmpty()) << ui.messageTexts().join(u'|').toStdString();
}

TEST_F(ApplyOptionsTest, TrailingSeparatorsAreDropped) {
    OptionsFields f = fieldsNow();
    f.blogFolder = values.blog + QLatin1Char('/');
    f.url = QStringLiteral("https://blog.example.org/");
    // Copied before the press, because apply writes values.blog and the comparison would otherwise
    // be with its own result.
    const QString folder = values.blog;

    ASSERT_EQ(press(f), ApplyOptions::Outcome::Applied);

    EXPECT_EQ(values.blog, folder);
    EXPECT_EQ(settings.GetValue(QStringLiteral("blog")), folder);
    EXPECT_EQ(values.blogfolurl, QStringLiteral("https://blog.example.org"));
    EXPECT_EQ(settings.GetValue(QStringLiteral("blogfolurl")),
              QStringLiteral("https://blog.example.org"));
    // The same folder, so nothing says it changed.
    EXPECT_TRUE(ui.messages.isEmpty());
}

TEST_F(ApplyOptionsTest, TheBlogFolderIsAFullPathAndTildeIsTheHomeFolder) {
    // A home of the test's own, and a working folder that must stay empty.
    const QByteArray home = qgetenv("HOME");
    const QString work = QDir::currentPath();
    ASSERT_TRUE(QDir(root.path()).mkpath(QStringLiteral("home")));
    ASSERT_TRUE(QDir(root.path()).mkpath(QStringLiteral("work")));
    qputenv("HOME", root.filePath(QStringLiteral("home")).toLocal8Bit());
    ASSERT_TRUE(QDir::setCurrent(root.filePath(QStringLiteral("work"))));
    // A failed ASSERT returns from the test at once, so the home and working folders are put back
    // by a destructor. Both belong to the whole process, and later tests would otherwise run with
    // the changed ones.
    struct Restore {
        QByteArray home;
        QString work;
        ~Restore() {
            qputenv("HOME", home);
            QDir::setCurrent(work);
        }
    } restore{home, work};

    // "~" alone or before a slash is expanded, and doubled or trailing slashes go: "~/a//b/"
    // becomes home/a/b. Paths relative to the working folder are refused, and so is "~x/b", where
    // the tilde is not followed by a slash.
    const struct {
        const char* typed;
        const char* stored; // under root; nullptr: refused
    } cases[] = {
        {"~/blog", "home/blog"}, {"~", "home"},     {"~/a//b/", "home/a/b"},
        {"relblog", nullptr},    {"~x/b", nullptr}, {"./blog", nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        ui.messages.clear();
        // Accepted cases store a folder and change values.blog. Both are reset for each case, or
        // the refused ones further down would find the "blog" key of an earlier case.
        settings = SettingsFile{};
        values.blog = root.filePath(QStringLiteral("blog"));
        OptionsFields f = fieldsNow();
        f.blogFolder = QString::fromLatin1(c.typed);

        if (c.stored) {
            ASSERT_EQ(press(f), ApplyOptions::Outcome::Applied);
            const QString folder = root.filePath(QString::fromLatin1(c.stored));
            EXPECT_EQ(values.blog, folder);
            EXPECT_EQ(settings.GetValue(QStringLiteral("blog")), folder);
            // A template in the expanded folder shows that the files went there too, and not just
            // that the path was stored.
            EXPECT_TRUE(QFile::exists(folder + QStringLiteral("/~index.php")));
        } else {
            ASSERT_EQ(press(f), ApplyOptions::Outcome::Invalid);
            ASSERT_EQ(ui.messages.size(), 1);
            EXPECT_EQ(ui.messages[0].title, QStringLiteral("Blog Folder Location"));
            EXPECT_THAT(ui.messages[0].text.toStdString(), HasSubstr("full path"));
            EXPECT_FALSE(settings.contains(QStringLiteral("blog")));
            EXPECT_EQ(values.blog, root.filePath(QStringLiteral("blog")));
        }
        // Catches a path that was used as typed, which would leave a folder such as "relblog", or
        // one really called "~", in the working folder. Hidden entries are counted as well.
        EXPECT_EQ(QDir().entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
                  QStringList())
            << "made in the working folder";
    }
}

TEST_F(ApplyOptionsTest, ABlogFolderInUseByAnotherProgramIsLeftAlone) {
    publishedBlog();
    LockingChild other(values.blog);
    // Makes sure the lock is held before the press; otherwise the test could fail for a reason
    // that has nothing to do with apply.
    ASSERT_TRUE(other.holding());
    OptionsFields f = fieldsNow();
    f.ext = QStringLiteral("htm");

    ASSERT_EQ(press(f), ApplyOptions::Outcome::Failed);

    ASSERT_EQ(messageTitles(), QStringList{QStringLiteral("Options")});
    EXPECT_THAT(ui.messages[0].text.toStdString(), HasSubstr(values.blog.toStdString()));
    EXPECT_TRUE(exists(QStringLiteral("index.php")));
    EXPECT_FALSE(exists(QStringLiteral("index.htm")));
    EXPECT_FALSE(settings.contains(QStringLiteral("ext")));
    EXPECT_EQ(values.ext, QStringLiteral("php"));
    EXPECT_TRUE(uploads.lines().isEmpty());

    // Once it has finished, the same OK goes through.
    other.release();
    ui.messages.clear();
    // The same fields can be used again because the failed press left values.ext at php, so this
    // press still sees a change from php to htm.
    ASSERT_EQ(press(f), ApplyOptions::Outcome::Applied);
    EXPECT_TRUE(exists(QStringLiteral("index.htm")));
}

TEST_F(ApplyOptionsTest, FeedItemCountTakesOnlyWholeNumbersFromZeroToAHundred) {
    const struct {
        const char* typed;
        // 20 is the number in force before each press, so it stands for input that was ignored. A
        // fraction is cut off before the range is checked: "100.9" becomes 100 and is accepted,
        // while "150" is not. Zero is a valid count, and spaces around the number do not matter.
        qint16 expected;
    } cases[] = {{"150", 20},  {"-1", 20},     {"abc", 20}, {"", 20},
                 {"10.9", 10}, {"100.9", 100}, {"0", 0},    {" 7 ", 7}};
    publishedBlog();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        // Earlier rows leave their own number behind, such as 10 or 100. Without this reset, a
        // refused input would keep that one instead of 20.
        values.rssentries = 20;
        uploads.clear();
        clock.advance(60); // a feed made again says when
        OptionsFields f = fieldsNow();
        f.rssEntries = QString::fromLatin1(c.typed);

        ASSERT_EQ(press(f), ApplyOptions::Outcome::Applied);

        EXPECT_EQ(values.rssentries, c.expected);
        // A changed number regenerates the feed; an unchanged one leaves it alone.
        EXPECT_EQ(uploads.contains(QStringLiteral("rss.xml")), c.expected != 20);
    }
}

TEST_F(ApplyOptionsTest, NewNestedFolderIsCreatedLevelByLevelAndGetsTheTemplates) {
    const QString folder = root.filePath(QStringLiteral("Blogs/Mine"));
    OptionsFields f = fieldsNow();
    f.blogFolder = folder;

    ASSERT_EQ(press(f), ApplyOptions::Outcome::Applied);

    EXPECT_TRUE(QDir(folder).exists());
    EXPECT_EQ(values.blog, folder);
    ASSERT_EQ(ui.messages.size(), 1);
    EXPECT_EQ(ui.messages[0].icon, MsgIcon::Information);
    EXPECT_EQ(ui.messages[0].title, QStringLiteral("Blog Folder Changed"));
    EXPECT_THAT(ui.messages[0].text.toStdString(),
                HasSubstr("You have changed/set the blog folder location.  Please move"));
    for (const QString& leaf : BlogFolder::templateNames())
        EXPECT_TRUE(QFile::exists(folder + QLatin1Char('/') + leaf)) << leaf.toStdString();
    EXPECT_THAT(uploads.lines(),
                IsSupersetOf({QStringLiteral("rss.png"), QStringLiteral("blog.css")}));
}

// A blog without pages yet has nothing to rename: the new names are stored, and the first
// entry makes its pages under them.
TEST_F(ApplyOptionsTest, NewFolderAndNewIndexNameBeforeTheFirstEntryWriteNoPage) {
    const QString folder = root.filePath(QStringLiteral("moved"));
    OptionsFields f = fieldsNow();
    f.blogFolder = folder;
    f.index = QStringLiteral("home");

    ASSERT_EQ(press(f), ApplyOptions::Outcome::Applied);

    EXPECT_EQ(settings.GetValue(QStringLiteral("index")), QStringLiteral("home"));
    EXPECT_FALSE(exists(QStringLiteral("2026_12.php")));
    // The folder notice is the only message: an index page that does not exist yet is no error
    // when its name changes.
    EXPECT_EQ(messageTitles(), QStringList{QStringLiteral("Blog Folder Changed")});
}

TEST_F(ApplyOptionsTest, RenameOntoAnExistingFileStopsWithFolderError) {
    publishedBlog();
    put(QStringLiteral("2026_11.htm"), "someone's own page");
    // Set so that the test can see it survive. A press that is applied clears this flag, and a
    // failed one must leave it standing.
    values.exitUnlessOptionsApplied = true;
    OptionsFields f = fieldsNow();
    f.ext = QStringLiteral("htm");

    ASSERT_EQ(press(f), ApplyOptions::Outcome::Failed);

    ASSERT_EQ(ui.messages.size(), 1);
    EXPECT_EQ(ui.messages[0].icon, MsgIcon::Critical);
    EXPECT_EQ(ui.messages[0].title, QStringLiteral("Folder Error"));
    const std::string text = ui.messages[0].text.toStdString();
    EXPECT_THAT(text, ::testing::StartsWith("An error occurred: "));
    EXPECT_THAT(text, HasSubstr("2026_11.php"));
    // The system's own text and error number; 17 is EEXIST on Linux.
    EXPECT_THAT(text, ::testing::EndsWith("File exists, 17"));
    // Nothing is overwritten or renamed, and the settings still say what the folder holds.
    EXPECT_EQ(get(QStringLiteral("2026_11.htm")), "someone's own page");
    EXPECT_EQ(get(QStringLiteral("2026_11.php")), "november entries");
    EXPECT_TRUE(exists(QStringLiteral("index.php")));
    EXPECT_FALSE(settings.contains(QStringLiteral("ext")));
    EXPECT_EQ(values.ext, QStringLiteral("php"));
    EXPECT_TRUE(uploads.lines().isEmpty());
    EXPECT_TRUE(values.exitUnlessOptionsApplied);
    EXPECT_EQ(saves, 0);
    EXPECT_TRUE(ui.statuses.isEmpty()); // nothing was renamed in the end
}

TEST_F(ApplyOptionsTest, FolderThatCannotBeMadeStopsBeforeAnythingIsStored) {
    // A plain file stands where the path "plain/blog" needs a folder, so creating the path fails
    // at its first missing level, "plain".
    QFile file(root.filePath(QStringLiteral("plain")));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    OptionsFields f = fieldsNow();
    f.blogFolder = root.filePath(QStringLiteral("plain/blog"));

    ASSERT_EQ(press(f), ApplyOptions::Outcome::Failed);

    ASSERT_EQ(messageTitles(), QStringList{QStringLiteral("Folder Error")});
    // The level that is in the way is named, with the system's reason.
    EXPECT_THAT(ui.messages[0].text.toStdString(),
                ::testing::EndsWith("plain' could not be created: File exists, 17"));
    EXPECT_FALSE(settings.contains(QStringLiteral("blog")));
    EXPECT_NE(values.blog, f.blogFolder);
    EXPECT_EQ(saves, 0);
}

TEST_F(ApplyOptionsTest, FileThatCannotBeWrittenStopsWithFolderErrorAndItsNumber) {
    // A master template that is missing, in an install that lost it.
    {
        values.ap = root.filePath(QStringLiteral("no-masters"));
        OptionsFields f = fieldsNow();
        f.blogFolder = root.filePath(QStringLiteral("moved"));

        ASSERT_EQ(press(f), ApplyOptions::Outcome::Failed);

        // The order matters: the folder change is announced first and the copying of templates
        // fails after it. The outcome is Failed, yet the new folder has been taken over and saved,
        // which the count at the end of the test confirms.
        EXPECT_EQ(messageTitles(), (QStringList{QStringLiteral("Blog Folder Changed"),
                                                QStringLiteral("Folder Error")}));
        const std::string text = ui.messages.last().text.toStdString();
        EXPECT_THAT(text, ::testing::StartsWith("An error occurred: '"));
        EXPECT_THAT(text, HasSubstr("no-masters/~blogentry.htm"));
        EXPECT_THAT(text, ::testing::EndsWith("': No such file or directory, 2"));
    }
    // A folder standing where the navigation is written: nothing is renamed or stored.
    {
        // Undoes the first half: the real templates are back, and the blog is again the original
        // folder instead of "moved".
        values.ap = QStringLiteral(INKWICK_TEST_TEMPLATES_DIR);
        values.blog = root.filePath(QStringLiteral("blog"));
        publishedBlog();
        // The file has to go before a folder can take its name. A folder cannot be opened for
        // writing, so generating the navigation fails.
        ASSERT_TRUE(QFile::remove(path(QStringLiteral("blognav.htm"))));
        ASSERT_TRUE(QDir(values.blog).mkdir(QStringLiteral("blognav.htm")));
        OptionsFields f = fieldsNow();
        f.ext = QStringLiteral("htm");

        ASSERT_EQ(press(f), ApplyOptions::Outcome::Failed);

        ASSERT_EQ(messageTitles(), QStringList{QStringLiteral("Folder Error")});
        EXPECT_THAT(ui.messages[0].text.toStdString(),
                    ::testing::MatchesRegex("An error occurred: '.*blognav\\.htm': .+, [0-9]+"));
        // In a successful change the navigation is listed after the renamed pages. This checks
        // that a failure there still leaves the pages under their old names and nothing on the
        // upload list.
        EXPECT_EQ(get(QStringLiteral("index.php")), "december entries");
        EXPECT_FALSE(exists(QStringLiteral("index.htm")));
        EXPECT_TRUE(uploads.lines().isEmpty());
        EXPECT_EQ(values.ext, QStringLiteral("php"));
        EXPECT_EQ(settings.GetValue(QStringLiteral("ext")), QStringLiteral("php"));
    }
    EXPECT_EQ(saves, 1); // the folder change alone
}

TEST_F(ApplyOptionsTest, FeedTitleAndIconChangesRegenerateHeaderAndFeed) {
    publishedBlog();
    OptionsFields f = fieldsNow();
    f.rssTitle = QStringLiteral("Tom & Jerry");
    f.rssShow = false;

    ASSERT_EQ(press(f), ApplyOptions::Outcome::Applied);

    // Typed as plain text and stored as HTML, the reverse of the conversion in fieldsNow. The
    // header and feed then take the escaped form as it is.
    EXPECT_EQ(values.rsstitle, QStringLiteral("Tom &amp; Jerry"));
    EXPECT_FALSE(values.rssshow);
    const std::string header = get(QStringLiteral("header.php")).toStdString();
    EXPECT_THAT(header, HasSubstr("Tom &amp; Jerry"));
    // With the icon switched off, its two markers stay in the header with nothing between them.
    EXPECT_THAT(header, HasSubstr("<!--rssicon--><!--/rssicon-->"));
    EXPECT_THAT(feed().toStdString(), HasSubstr("<title>Tom &amp; Jerry</title>"));
    EXPECT_THAT(uploads.lines(),
                IsSupersetOf({QStringLiteral("header.php"), QStringLiteral("footer.php"),
                              QStringLiteral("rss.xml")}));
}

TEST_F(ApplyOptionsTest, UnchangedOptionsStoreTheSettingsAndTouchNoFile) {
    publishedBlog();
    const QByteArray rss = get(QStringLiteral("rss.xml"));
    OptionsFields f = fieldsNow();
    f.look.fontName = QStringLiteral("DejaVu Sans Mono");
    values.exitUnlessOptionsApplied = true;

    ASSERT_EQ(press(f), ApplyOptions::Outcome::Applied);

    EXPECT_TRUE(uploads.lines().isEmpty()) << uploads.lines().join(u'|').toStdString();
    EXPECT_TRUE(ui.messages.isEmpty());
    EXPECT_EQ(get(QStringLiteral("rss.xml")), rss);
    // The settings are written even when nothing changed, so the file names each of these keys
    // after the first OK.
    for (const char* key : {"blog", "css", "blogfolurl", "ext", "index"})
        EXPECT_TRUE(settings.contains(QString::fromLatin1(key))) << key;
    // An ASSERT, because the next line reads through the optional and must not do so when it is
    // empty.
    ASSERT_TRUE(lookGiven);
    EXPECT_EQ(lookGiven->fontName, QStringLiteral("DejaVu Sans Mono"));
    EXPECT_FALSE(values.exitUnlessOptionsApplied);
    EXPECT_EQ(saves, 1);
}

// The destination is stored as typed (trimmed) and read back at the next start; one that
// could become an option of ssh is refused before anything is stored.
TEST_F(ApplyOptionsTest, UploadDestinationIsCheckedAndStored) {
    OptionsFields f = fieldsNow();
    f.uploadDest = QStringLiteral("-oProxyCommand=x:www");
    ASSERT_EQ(press(f), ApplyOptions::Outcome::Invalid);
    EXPECT_EQ(messageTitles(), QStringList{QStringLiteral("Upload Destination")});
    EXPECT_FALSE(settings.contains(QStringLiteral("uploaddest")));

    f.uploadDest = QStringLiteral(" ann@example.org:public_html/blog ");
    f.uploadPort = QStringLiteral("2222");
    ASSERT_EQ(press(f), ApplyOptions::Outcome::Applied);
    EXPECT_EQ(values.uploaddest, QStringLiteral("ann@example.org:public_html/blog"));
    // Loads into new objects, so the values checked below can only have come from the settings.
    // This session hides the fixture's own, which stays as it was.
    PublicValues loaded;
    SessionValues session;
    UploadList list;
    EditorLook look;
    std::optional<int> pic;
    Session::load(settings, loaded, session, list, look, pic);
    EXPECT_EQ(loaded.uploaddest, QStringLiteral("ann@example.org:public_html/blog"));
    EXPECT_EQ(loaded.uploadport, QStringLiteral("2222"));
}

// The first run: no folder stored, no entry begun, and the person picks a new folder with
// their own page names straight away.
TEST_F(ApplyOptionsTest, FirstRunWithOwnPageNamesNeedsNoPagesToRename) {
    values.blog.clear();
    // An empty session has no current month. A redirect page takes its name from the month and the
    // extension, so one made now would be called just ".htm".
    session = SessionValues();
    OptionsFields f = fieldsNow();
    f.blogFolder = root.filePath(QStringLiteral("fresh"));
    f.index = QStringLiteral("home");
    f.ext = QStringLiteral("htm");

    ASSERT_EQ(press(f), ApplyOptions::Outcome::Applied);

    EXPECT_EQ(messageTitles(), QStringList{QStringLiteral("Blog Folder Changed")});
    EXPECT_FALSE(exists(QStringLiteral(".htm"))); // no redirect page without a month
    EXPECT_FALSE(uploads.contains(QStringLiteral("DELETE: index.htm")));
    // The templates keep their own names: this one ends in .php although the pages are to be .htm.
    EXPECT_TRUE(exists(QStringLiteral("~index.php")));
}

} // namespace
} // namespace inkwick::test
