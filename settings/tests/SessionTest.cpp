// SPDX-License-Identifier: GPL-3.0-or-later
#include "settings/Session.h"
#include "core/EntryFile.h"
#include "core/UploadList.h"
#include "settings/SettingsFile.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace inkwick;

namespace {

// Checks that Session::load and Session::save agree, through real files in a temporary folder or
// stores built in memory. The fixture holds the targets that load fills, so a test loads first and
// then reads the members. loadFrom and loadFromDisk start those targets afresh, while loadInto
// keeps what they hold, as the tests of kept values need. Tests that save start from snapshot(),
// which points both output paths into the temporary folder. SessionEntryTest builds on this with
// an earlier saved draft as its starting state.
class SessionTest : public ::testing::Test {
protected:
    // Loads into fresh values, as start-up does.
    // Load changes the store (it cleans stored names), so each load gets its own copy.
    void loadFrom(SettingsFile settings) {
        // Load leaves a target as it was when a stored value does not convert, so without this
        // reset the result of an earlier load in the same test could pass for a loaded value.
        values = PublicValues{};
        session = SessionValues{};
        // Load adds to the list and does not empty it; items of the previous load would otherwise
        // stay in front.
        uploads.clear();
        look = EditorLook{};
        pic.reset();
        report = Session::load(settings, values, session, uploads, look, pic);
    }
    // Loads into the values as they are.
    void loadInto(SettingsFile settings) {
        // The returned report is dropped, so the report member still describes the last loadFrom.
        Session::load(settings, values, session, uploads, look, pic);
    }
    // Goes through a new store, so what a test sees has passed through the JSON text on disk and
    // not just through the store that was saved.
    void loadFromDisk() {
        SettingsFile settings;
        settings.LoadFile(datfile);
        loadFrom(settings);
    }
    // A store holding only the given keys.
    static SettingsFile storeWith(std::initializer_list<std::pair<const char*, const char*>> kv) {
        SettingsFile settings;
        // Keys are read as Latin-1 and values as UTF-8. A key given twice keeps its last value,
        // since SetValue replaces.
        for (const auto& [key, value] : kv)
            settings.SetValue(QString::fromLatin1(key), QString::fromUtf8(value));
        return settings;
    }
    // Only the two paths are set. The other fields keep their defaults, among them
    // entryStepReached = false, so a save leaves the entry file alone until a test sets that flag.
    Session::Snapshot snapshot() const {
        Session::Snapshot s;
        s.values.datfile = datfile;
        s.values.htmfile = htmfile;
        return s;
    }

    // Must stay above the two paths: members are initialised in the order of declaration, and both
    // paths ask this folder for their names. Each test gets its own fixture and so its own empty
    // folder.
    QTemporaryDir dir;
    const QString datfile = dir.filePath("Inkwick.dat");
    const QString htmfile = dir.filePath("Inkwick.htm");

    PublicValues values;
    SessionValues session;
    UploadList uploads;
    Session::LoadReport report;
    EditorLook look;
    std::optional<int> pic;
};

TEST_F(SessionTest, FirstRunGivesEveryDefault) {
    // Nothing has been written to datfile yet, so the store is empty and each check below sees
    // what load gives for an absent key.
    loadFromDisk();
    EXPECT_EQ(values.ext, "php");
    EXPECT_EQ(values.indx, "index");
    EXPECT_TRUE(values.blog.isEmpty());
    EXPECT_TRUE(values.css.isEmpty());
    EXPECT_TRUE(values.blogfolurl.isEmpty());
    EXPECT_TRUE(values.rssshow);
    EXPECT_EQ(values.rssentries, 20);
    EXPECT_TRUE(values.rsstitle.isEmpty());
    EXPECT_EQ(session, SessionValues{});
    EXPECT_EQ(session.shortdate, "new");
    EXPECT_TRUE(uploads.lines().isEmpty());
    EXPECT_EQ(look.fontName, "Courier New");
    EXPECT_EQ(look.fontSize, 10.5f);
    EXPECT_FALSE(look.bold || look.italic || look.underline || look.strikethrough);
    // A negative number is a valid colour here; this one is what a later test compares with
    // SystemWindowText.
    EXPECT_EQ(look.foreColour, -2147483640);
    EXPECT_EQ(look.backColour, -2147483643);
    // loadFrom had emptied pic, so the 0 comes from load: an absent key counts as choice 0, unlike
    // a stored -1, which means no choice.
    EXPECT_EQ(pic, 0); // "Small"
    EXPECT_EQ(Session::monthFilePattern(values.ext), "20*.php");
}

TEST_F(SessionTest, EverythingSaveWritesComesBack) {
    EditorLook chosen;
    chosen.fontName = QStringLiteral("DejaVu Sans Mono");
    chosen.fontSize = 13.5f;
    chosen.bold = chosen.underline = true;
    chosen.italic = chosen.strikethrough = false;
    chosen.foreColour = 0x00336699;
    chosen.backColour = 0x00FFFFFF;
    // Both colours keep their negative defaults, so the round trip covers negative numbers as well
    // as the positive ones in chosen.
    EditorLook styled = EditorLook{};
    styled.italic = styled.strikethrough = true; // system colours kept

    // The feed entries cover both ends of their range, 0 and 100, and the picture choice covers
    // none, a middle one and the last, 6.
    const struct {
        EditorLook look;
        std::optional<int> pic;
        bool rssshow;
        qint16 rssentries;
        bool keepDetails;
        int largestSide;
    } cases[] = {{EditorLook{}, std::nullopt, true, 20, false, 0},
                 {chosen, 4, false, 0, true, 2048},
                 {styled, 6, true, 100, false, 3840}};

    for (const auto& c : cases) {
        SCOPED_TRACE(c.look.fontName.toStdString());
        // With no file, LoadFile empties the store, so a value left by the previous case cannot
        // stand in for one that save failed to write.
        QFile::remove(datfile);
        SettingsFile settings;
        settings.LoadFile(datfile);
        settings.SetValue("blog", "/home/me/blog"); // written by the options dialog
        settings.SetValue("ext", "htm");
        settings.SetValue("lastblogmonth", "2026_11");

        Session::Snapshot s = snapshot();
        s.session = {"20261217",
                     "Thursday 17th December 2026",
                     "2026_12",
                     "December 2026",
                     {"Thursday 17", "th"}};
        // The "DELETE: " prefix is part of the line and has to come back with it.
        s.uploads = QStringList{"rss.xml", "2026_11.php", "DELETE: index.php"};
        s.look = c.look;
        s.picSizeIndex = c.pic;
        s.values.rssshow = c.rssshow;
        s.values.rssentries = c.rssentries;
        s.values.keepPictureDetails = c.keepDetails;
        s.values.largestSide = c.largestSide;
        // Markup characters, quotes and non-ASCII letters, the last one taking two QChar units,
        // have to pass through JSON escaping and UTF-8 unchanged.
        s.values.rsstitle =
            QStringLiteral("Tom & Jerry's <\"News\"> \u4E2D\u6587 \u0395\u03BB \U0001F600");
        // The "\r\n" has to come back as two characters, so neither writing nor reading may
        // translate line ends.
        s.entryText = QStringLiteral("<p>Caf\u00E9 \u4E2D \U0001F600</p>\r\n");
        s.entryStepReached = true;
        ASSERT_TRUE(Session::save(settings, s).ok());

        pic = 2; // a saved -1 must clear an earlier choice
        SettingsFile reread;
        reread.LoadFile(datfile);
        // The targets are reset by hand because loadFrom would also reset pic and so hide whether
        // the stored -1 cleared the 2.
        values = PublicValues{};
        session = SessionValues{};
        uploads.clear();
        look = EditorLook{};
        Session::load(reread, values, session, uploads, look, pic);

        EXPECT_EQ(session, s.session);
        EXPECT_EQ(uploads.lines(), s.uploads);
        EXPECT_EQ(look, c.look);
        EXPECT_EQ(pic, c.pic);
        EXPECT_EQ(values.rssshow, c.rssshow);
        EXPECT_EQ(values.rssentries, c.rssentries);
        EXPECT_EQ(values.keepPictureDetails, c.keepDetails);
        EXPECT_EQ(values.largestSide, c.largestSide);
        // This key holds "1" or "0", not the "True" or "False" that SetValue writes for a bool.
        EXPECT_EQ(reread.GetValue("KeepPictureDetails"), c.keepDetails ? "1" : "0");
        EXPECT_EQ(values.rsstitle, s.values.rsstitle);
        EXPECT_EQ(values.blog, "/home/me/blog");
        EXPECT_EQ(values.ext, "htm");
        EXPECT_EQ(reread.GetValue("lastblogmonth"), "2026_11");
        EXPECT_EQ(readEntryFile(htmfile), s.entryText);
    }
}

TEST_F(SessionTest, ShorterUploadListLeavesNoOldItemsBehind) {
    SettingsFile settings;
    Session::Snapshot s = snapshot();
    s.uploads = QStringList{"a.php", "b.php", "c.php"};
    ASSERT_TRUE(Session::save(settings, s).ok());
    // The same store is saved again, as happens within one run, so it still holds Upload1 to
    // Upload3. Writing the new Upload1 alone would leave the other two behind; the old list has to
    // be cleared first.
    s.uploads = QStringList{"rss.xml"};
    ASSERT_TRUE(Session::save(settings, s).ok());

    SettingsFile reread;
    reread.LoadFile(datfile);
    EXPECT_EQ(reread.GetValue("Uploads"), "1");
    EXPECT_FALSE(reread.contains("Upload2"));
    EXPECT_FALSE(reread.contains("Upload3"));
    // An empty list is stored as the count "0", not as an absent count, and the last item key goes
    // too.
    s.uploads.clear();
    ASSERT_TRUE(Session::save(settings, s).ok());
    EXPECT_EQ(settings.GetValue("Uploads"), "0");
    EXPECT_FALSE(settings.contains("Upload1"));
}

TEST_F(SessionTest, FeedEntriesAreANumberRoundedDownFrom0To100) {
    // Text out of range gives the default 20 and is not clamped: "101" becomes 20, not 100. The
    // range applies after rounding down, so "100.9" becomes 100 and passes, while "-0.5" becomes
    // -1 and falls back to 20; cutting off the fraction would have given 0.
    const struct {
        const char* stored;
        int expected;
    } cases[] = {{"abc", 20},    {"-1", 20}, {"101", 20},  {"0", 0},     {"100", 100},
                 {"100.9", 100}, {" 7 ", 7}, {"+3.5", 3},  {"-0.5", 20}, {"", 20},
                 {"1,5", 20},    {".9", 0},  {"12abc", 20}};
    for (const auto& c : cases) {
        loadFrom(storeWith({{"RSSEntries", c.stored}}));
        EXPECT_EQ(values.rssentries, c.expected) << '"' << c.stored << '"';
    }
    // The key is absent here, a case apart from the empty text in the table.
    loadFrom(SettingsFile{});
    EXPECT_EQ(values.rssentries, 20);
}

TEST_F(SessionTest, FeedLinkIsHiddenOnlyForExactlyZero) {
    // The stored text is compared as text, not as a number: " 0" and "00" still show the link, and
    // so does "False".
    const struct {
        const char* stored;
        bool expected;
    } cases[] = {{"0", false},    {"1", true},  {"", true},
                 {"False", true}, {" 0", true}, {"00", true}};
    for (const auto& c : cases) {
        loadFrom(storeWith({{"RSSShow", c.stored}}));
        EXPECT_EQ(values.rssshow, c.expected) << '"' << c.stored << '"';
    }
}

TEST_F(SessionTest, PictureSizeChoiceIsTakenOnlyFromAValidIndex) {
    // Starting from choice 3, "2.0" converts to 2 and "-1" empties the choice, while "7", "-2",
    // "abc", "40000" and "" leave the 3.
    const struct {
        const char* stored; // nullptr: absent
        std::optional<int> expected;
    } cases[] = {{nullptr, 0}, {"0", 0},  {"6", 6},   {"2.0", 2},   {"-1", std::nullopt},
                 {"7", 3},     {"-2", 3}, {"abc", 3}, {"40000", 3}, {"", 3}};
    for (const auto& c : cases) {
        SettingsFile settings;
        // A null pointer leaves the key out. That differs from an empty text: absent gives 0, ""
        // keeps the earlier choice.
        if (c.stored)
            settings.SetValue("PicSizeIndex", c.stored);
        // No row stores a 3, so a 3 after loading can only mean that load left the choice alone.
        pic = 3; // the choice before loading
        Session::load(settings, values, session, uploads, look, pic);
        EXPECT_EQ(pic, c.expected) << (c.stored ? c.stored : "(absent)");
    }
}

TEST_F(SessionTest, UploadItemsFollowTheStoredCount) {
    // The third item repeats the first, which is why the counts 3 and 2 give the same list.
    const auto items = {std::pair{"Upload1", "a.php"}, {"Upload2", "b.php"}, {"Upload3", "a.php"}};
    const struct {
        const char* count; // nullptr: absent
        QStringList expected;
    } cases[] = {
        {"3", {"a.php", "b.php"}}, // a name already listed is skipped
        {"2", {"a.php", "b.php"}},
        {"1", {"a.php"}},
        {"5", {"a.php", "b.php"}}, // missing item keys name nothing
        {"0", {}},
        {"-4", {}},
        {"abc", {}},
        {nullptr, {}},
    };
    for (const auto& c : cases) {
        SettingsFile settings;
        for (const auto& [key, value] : items)
            settings.SetValue(key, value);
        // Without a usable count no item loads, although all three item keys are in the store.
        if (c.count)
            settings.SetValue("Uploads", c.count);
        loadFrom(settings);
        EXPECT_EQ(uploads.lines(), c.expected) << (c.count ? c.count : "(absent)");
    }
}

TEST_F(SessionTest, UploadItemsWithGapsAndAHugeCountLoadAsIfEveryKeyWereAsked) {
    // Upload2 is missing: it names nothing, and nothing is refused. Keys not written by the
    // list sequence ("Upload03", "Upload 4") are not items.
    loadFrom(storeWith({{"Uploads", "4"},
                        {"Upload1", "a.php"},
                        {"Upload3", "c.php"},
                        {"Upload03", "x.php"},
                        {"Upload 4", "y.php"},
                        {"Upload4", "d.php"}}));
    // The count is the highest number looked for, not the number of items: "4" with Upload2
    // missing gives three lines.
    EXPECT_EQ(uploads.lines(), (QStringList{"a.php", "c.php", "d.php"}));
    EXPECT_TRUE(report.refusedUploads.isEmpty());
    EXPECT_EQ(report.message(datfile), QString());

    // A damaged count of two thousand million neither hangs nor fills the list.
    QElapsedTimer timer;
    timer.start();
    loadFrom(
        storeWith({{"Uploads", "2000000000"}, {"Upload1", "a.php"}, {"Upload1999999999", "z"}}));
    // One second is ample for three stored keys but not for asking for two thousand million
    // numbered ones in turn, so the work must depend on the keys present.
    EXPECT_LT(timer.elapsed(), 1000);
    // Item 1999999999 lies within the count of 2000000000 and has to load; simply capping the
    // count would lose it.
    EXPECT_EQ(uploads.lines(), (QStringList{"a.php", "z"}));

    // Items already in the list (restored before) are not added twice.
    uploads.clear();
    uploads.add("b.php");
    // loadInto keeps the list, so "b.php" stays first, "a.php" is appended, and the stored "b.php"
    // is skipped.
    loadInto(storeWith({{"Uploads", "2"}, {"Upload1", "a.php"}, {"Upload2", "b.php"}}));
    EXPECT_EQ(uploads.lines(), (QStringList{"b.php", "a.php"}));
}

// A settings file may come from anyone: an upload line that is no path inside the blog
// folder never reaches the list, and the message names the file and each line with its
// reason, control characters shown as escapes.
TEST_F(SessionTest, UploadLinesThatLeadOutOfTheBlogFolderAreLeftOffAndNamed) {
    // The prefix counts only in capitals. In "delete: ../x" the part before the slash is "delete:
    // ..", which is not "..", so the line is a plain name inside the folder.
    const QStringList stored = {"index.php",       "../../../etc/passwd",
                                "DELETE: ../../*", "/root/.ssh/id_rsa",
                                "pics/2026/a.jpg", "pics//a.jpg",
                                "DELETE: old.php", "DELETE: ",
                                "./index.php",     "sub/",
                                "evil\n.php",      QString("esc") + QChar(0x1b) + "[2J.php",
                                "delete: ../x"}; // no "DELETE: " line: a name inside
    const QStringList accepted = {"index.php", "pics/2026/a.jpg", "DELETE: old.php",
                                  "delete: ../x"};
    SettingsFile settings;
    settings.SetValue("Uploads", QString::number(stored.size()));
    for (qsizetype i = 0; i < stored.size(); ++i)
        settings.SetValue("Upload" + QString::number(i + 1), stored[i]);
    loadFrom(settings);

    EXPECT_EQ(uploads.lines(), accepted);
    QStringList refused;
    for (const Session::LoadReport::Refused& r : report.refusedUploads) {
        refused << r.line;
        EXPECT_FALSE(r.reason.isEmpty()) << r.line.toStdString();
    }
    // Taking the accepted lines out of the stored list leaves the others in stored order, so the
    // comparison checks the order of the report as well.
    QStringList expected = stored;
    for (const QString& line : accepted)
        expected.removeOne(line);
    EXPECT_EQ(refused, expected);

    const QString message = report.message(datfile);
    EXPECT_TRUE(message.startsWith("The settings file '" + datfile + "' "))
        << message.toStdString();
    for (const char* named : {"'../../../etc/passwd': has a '..' that leads out of the folder",
                              "'/root/.ssh/id_rsa': is an absolute path",
                              "'DELETE: ../../*': ", "'pics//a.jpg': has an empty part",
                              "'evil\\x0a.php': contains a control character",
                              "'esc\\x1b[2J.php': contains a control character"})
        EXPECT_TRUE(message.contains(QString::fromLatin1(named))) << named;
    EXPECT_FALSE(message.contains(QChar(0x1b)));

    // A file full of them names the first ones and counts the rest.
    SettingsFile flood;
    flood.SetValue("Uploads", "25");
    for (int i = 1; i <= 25; ++i)
        flood.SetValue("Upload" + QString::number(i), "../" + QString::number(i));
    loadFrom(flood);
    EXPECT_TRUE(uploads.lines().isEmpty());
    // The report keeps all 25 lines; only the message is limited. It names 20 and counts the rest,
    // 25 - 20 = 5.
    EXPECT_EQ(report.refusedUploads.size(), 25);
    EXPECT_TRUE(report.message(datfile).endsWith(
        "'../20': has a '..' that leads out of the folder\r\nand 5 more"))
        << report.message(datfile).toStdString();
}

TEST_F(SessionTest, AHundredThousandUploadItemsComeBackInOrderEachOnce) {
    Session::Snapshot s = snapshot();
    QStringList expected;
    for (int i = 0; i < 100000; ++i)
        s.uploads << QStringLiteral("2026_12_17_%1.jpg").arg(i);
    // Copied before the repeats are appended, so it holds each name once.
    expected = s.uploads;
    // A saved list with repeats (written by hand, or by an older run) loses only the repeats.
    s.uploads << QStringLiteral("2026_12_17_5.jpg") << QStringLiteral("2026_12_17_99999.jpg");
    SettingsFile settings;
    ASSERT_TRUE(Session::save(settings, s).ok());

    loadFromDisk();
    EXPECT_EQ(uploads.size(), 100000);
    EXPECT_EQ(uploads.lines(), expected);
    // Names restored by load must be known to add as well: this one is already listed, so the size
    // stays the same.
    uploads.add(QStringLiteral("2026_12_17_77777.jpg"));
    EXPECT_EQ(uploads.size(), 100000);
}

TEST_F(SessionTest, NamesThatBecomePathsAreCleanedAsTheOptionsDialogCleansThem) {
    // Cleaning removes slashes but keeps dots, so "../victim" becomes "..victim" and "../../x"
    // becomes "....x". The extension also loses its blanks, while the index page keeps them.
    const struct {
        const char* key;
        const char* stored;
        QString PublicValues::*value; // or nothing: a session value or the store is checked
        const char* loaded;
    } cases[] = {
        {"index", "../victim", &PublicValues::indx, "..victim"},
        {"index", "my index", &PublicValues::indx, "my index"},
        {"ext", "p h/p", &PublicValues::ext, "php"},
        {"ext", "../../x", &PublicValues::ext, "....x"},
        {"blog", "~/blog", &PublicValues::blog, nullptr}, // the home folder's blog
        {"blog", "relblog", &PublicValues::blog, ""},     // not set: start-up asks
        {"blog", "/srv/blog/", &PublicValues::blog, "/srv/blog"},
        {"blogmonth", "../dropped", nullptr, "..dropped"},
        {"lastblogmonth", "../victim", nullptr, "..victim"},
        {"lastblogmonth", "2026_11", nullptr, "2026_11"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.key + std::string(" = ") + c.stored);
        SettingsFile settings;
        settings.SetValue(QString::fromLatin1(c.key), QString::fromLatin1(c.stored));
        values = PublicValues{};
        session = SessionValues{};
        // Load gets this store itself, not the copy that loadFrom would pass, because the cleaned
        // "lastblogmonth" is written back into the store and read from it below.
        Session::load(settings, values, session, uploads, look, pic);
        // The home folder is known only at run time, so a null entry in the table stands for the
        // path built here.
        const QString expected =
            c.loaded ? QString::fromLatin1(c.loaded) : QDir::homePath() + QStringLiteral("/blog");
        if (c.value)
            EXPECT_EQ(values.*c.value, expected);
        else if (QLatin1String(c.key) == QLatin1String("blogmonth"))
            EXPECT_EQ(session.blogmonth, expected);
        else
            EXPECT_EQ(settings.GetValue(QString::fromLatin1(c.key)), expected);
    }
}

TEST_F(SessionTest, EditorLookKeepsWhatDoesNotConvert) {
    // Name, size, bold and text colour differ from the defaults, so a load that fell back to a
    // default instead of keeping the value would show.
    EditorLook earlier;
    earlier.fontName = "Liberation Mono";
    earlier.fontSize = 12.0f;
    earlier.bold = true;
    earlier.foreColour = 0x000000FF;

    // Values a text box would refuse or that are no numbers leave the earlier look.
    look = earlier;
    loadInto(storeWith({{"FontName", ""},
                        {"FontSize", "abc"},
                        {"FontBold", "maybe"},
                        {"FontItalic", ""},
                        {"ForeColour", "2147483648"},
                        {"BackColour", "red"}}));
    // "2147483648" is one more than a signed 32-bit number can hold, so it does not convert and
    // the earlier colour stays.
    EXPECT_EQ(look, earlier);
    // The look is not set back between rounds, so each of these sizes has to leave the 12
    // untouched.
    for (const char* size : {"0", "-3", "12,5", "1e999"}) {
        loadInto(storeWith({{"FontSize", size}}));
        EXPECT_EQ(look.fontSize, 12.0f) << size;
    }

    // Other spellings of the same values convert.
    loadInto(storeWith({{"FontSize", " 9 "},
                        {"FontBold", "false"},
                        {"FontItalic", "-1"},
                        {"FontUnderline", "TRUE"},
                        {"FontStrikethrough", "0"},
                        {"ForeColour", "-2147483640"},
                        {"BackColour", "16777215"}}));
    EXPECT_EQ(look.fontSize, 9.0f);
    // Bold was true in the earlier look, so this passes only if the lower-case "false" was really
    // converted.
    EXPECT_FALSE(look.bold);
    EXPECT_TRUE(look.italic);
    EXPECT_TRUE(look.underline);
    EXPECT_FALSE(look.strikethrough);
    EXPECT_EQ(look.foreColour, SystemWindowText);
    EXPECT_EQ(look.backColour, 0x00FFFFFF);
}

// Starts each test with the two files on disk as a run with an unfinished entry left them.
// laterRun() carries another day and another text, so the values themselves tell which run's data
// a save has put into the files.
class SessionEntryTest : public SessionTest {
protected:
    // An earlier run that saved an unfinished entry.
    void SetUp() override {
        Session::Snapshot s = snapshot();
        s.session = {"20261201",
                     "Tuesday 1st December 2026",
                     "2026_12",
                     "December 2026",
                     {"Tuesday 1", "st"}};
        s.entryText = QStringLiteral("earlier draft \u4E2D");
        s.entryStepReached = true;
        SettingsFile settings;
        // A fatal failure in SetUp keeps the test body from running, so no test works on a missing
        // draft.
        ASSERT_TRUE(Session::save(settings, s).ok());
        earlier = s.session;
    }

    Session::Snapshot laterRun() const {
        Session::Snapshot s = snapshot();
        // The month is the same as in the earlier entry; only the day fields tell the two runs
        // apart.
        s.session = {"20261217",
                     "Thursday 17th December 2026",
                     "2026_12",
                     "December 2026",
                     {"Thursday 17", "th"}};
        s.entryText = QStringLiteral("later text");
        s.entryStepReached = true;
        return s;
    }
    // Saving from a store filled from disk keeps the keys that save leaves as they were; from an
    // empty store they would be lost from the file.
    SettingsFile reloaded() const {
        SettingsFile settings;
        settings.LoadFile(datfile);
        return settings;
    }

    SessionValues earlier;
};

TEST_F(SessionEntryTest, AfterPublishingOnlyShortdateNewIsWritten) {
    SettingsFile settings = reloaded();
    Session::Snapshot s = laterRun();
    // The snapshot still holds the later dates and text, and none of them may reach the files.
    s.fileMenuEnabled = false;
    ASSERT_TRUE(Session::save(settings, s).ok());

    loadFromDisk();
    SessionValues expected = earlier;
    expected.shortdate = "new";
    EXPECT_EQ(session, expected);
    EXPECT_EQ(readEntryFile(htmfile), QStringLiteral("earlier draft \u4E2D"));
}

TEST_F(SessionEntryTest, BeforeTheEntryStepTheDraftIsLeftAlone) {
    SettingsFile settings = reloaded();
    Session::Snapshot s = snapshot(); // cancelled in the first-run dialog: values as loaded
    // Fills session with the earlier run's values. The store is passed by value, so settings
    // itself stays as read from disk.
    loadFrom(settings);
    s.session = session;
    s.entryText = QString(); // the editor never got the draft
    // This flag is what protects the draft, as fileMenuEnabled is still true and the text to save
    // is empty.
    s.entryStepReached = false;
    ASSERT_TRUE(Session::save(settings, s).ok());

    loadFromDisk();
    EXPECT_EQ(session, earlier);
    EXPECT_EQ(readEntryFile(htmfile), QStringLiteral("earlier draft \u4E2D"));
}

TEST_F(SessionEntryTest, FailedEntryWriteStillSavesTheSettings) {
    SettingsFile settings = reloaded();
    Session::Snapshot s = laterRun();
    // The folder "gone" is not there, so the entry cannot be written, while datfile still points
    // to a usable place.
    s.values.htmfile = dir.filePath("gone/Inkwick.htm");
    const Session::SaveResult result = Session::save(settings, s);
    ASSERT_TRUE(result.entryError);
    EXPECT_EQ(result.entryError->file(), s.values.htmfile);
    EXPECT_FALSE(result.settingsError);

    loadFromDisk();
    // The later run's dates are in the settings file even though its text was not written.
    EXPECT_EQ(session, s.session);
}

TEST_F(SessionEntryTest, FailedSettingsWriteIsReportedWithItsFile) {
    SettingsFile settings = reloaded();
    Session::Snapshot s = laterRun();
    // The reverse case: the settings path leads into the absent folder and the entry path is good.
    s.values.datfile = dir.filePath("gone/Inkwick.dat");
    const Session::SaveResult result = Session::save(settings, s);
    ASSERT_TRUE(result.settingsError);
    EXPECT_EQ(result.settingsError->file(), s.values.datfile);
    EXPECT_FALSE(result.entryError);
    // The entry text has to be on disk even though the settings could not be saved.
    EXPECT_EQ(readEntryFile(htmfile), "later text");
}

} // namespace
