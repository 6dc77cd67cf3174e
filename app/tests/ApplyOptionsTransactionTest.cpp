// SPDX-License-Identifier: GPL-3.0-or-later
// Options change a blog folder as one transaction: whichever step fails, and wherever the
// program is killed, the next start finds the blog wholly in its old form or wholly in its
// new one, with the settings saying which; and the upload list names only files that are
// there, or were there and are gone.

#include "app/ApplyOptions.h"
#include "core/FileError.h"
#include "publish/AddEntry.h"
#include "publish/BlogFolder.h"
#include "publish/Transaction.h"
#include "publish/tests/AddEntryFixture.h"
#include "testsupport/FaultyFileOps.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <csignal>
#include <functional>
#include <sys/wait.h>
#include <unistd.h>

using namespace inkwick;
using namespace inkwick::test;
using Step = FaultyFileOps::Step;

namespace {

using Tree = QMap<QString, QByteArray>;

// What a blog folder and the run around it hold between two runs of the program.
struct Saved {
    Tree tree;
    PublicValues values;
    SessionValues session;
    QString storedMonth;
    QStringList uploads; // what the run that made it listed
};

// A blog of 36 pages on the shipped templates, made entry by entry over 35 months: 34
// archived months, the current month's redirect page and the index page; each entry links
// the first month's page and the front page the way a writer types them.
const Saved& phpBlog() {
    static const Saved saved = [] {
        Blog b;
        b.values.ap = QStringLiteral(INKWICK_TEST_TEMPLATES_DIR);
        b.values.rsstitle = QStringLiteral("Notes");
        for (int i = 0; i < 35; ++i) {
            b.beginEntry(2024 + i / 12, i % 12 + 1, 3 + i % 20);
            const QString entry =
                QStringLiteral("<p>Month %1: see <a href=\"2024_01.php#wednesday_3rd_january_"
                               "2024\">the first</a> and <a href=\"index.php\">now</a>.</p>")
                    .arg(i + 1);
            EXPECT_TRUE(b.add(entry).published) << b.ui.messageTexts().join('\n').toStdString();
        }
        Saved s{b.tree(), b.values, b.session, b.settings.GetValue(lastBlogMonth), {}};
        int pages = 0;
        for (const QString& leaf : s.tree.keys())
            pages += leaf.startsWith(QLatin1String("20")) || leaf == QLatin1String("index.php");
        EXPECT_EQ(pages, 36);
        return s;
    }();
    return saved;
}

// One run of the program on a copy of a saved blog, its files through a fault-injecting
// layer, its settings file beside the folder.
struct Program : BlogFixture {
    explicit Program(const Saved& from) {
        ops.skipSyncs(true);
        for (auto it = from.tree.begin(); it != from.tree.end(); ++it)
            write(it.key(), it.value());
        const QString blog = values.blog;
        values = from.values;
        values.blog = blog;
        session = from.session;
        settings.SetValue(QStringLiteral("blog"), values.blog);
        settings.SetValue(QStringLiteral("ext"), values.ext);
        settings.SetValue(QStringLiteral("index"), values.indx);
        settings.SetValue(lastBlogMonth, from.storedMonth);
        settings.SaveFile(datfile());
    }

    QString datfile() const { return config.filePath(QStringLiteral("Inkwick.dat")); }
    QString onDisk(const QString& key) const {
        SettingsFile file;
        file.LoadFile(datfile());
        return file.GetValue(key);
    }

    // OK in the options dialog with these names; the session is saved as the window does.
    ApplyOptions::Outcome press(const QString& ext, const QString& index,
                                const QString& folder = QString()) {
        OptionsFields f;
        f.blogFolder = folder.isEmpty() ? values.blog : folder;
        f.url = values.blogfolurl;
        f.index = index;
        f.ext = ext;
        f.rssTitle = tarrow.HTML2PT(values.rsstitle);
        f.rssEntries = QString::number(values.rssentries);
        f.rssShow = values.rssshow;
        return ApplyOptions(faulty, {}, [this] { settings.SaveFile(datfile()); })
            .apply(f, FormerOptions::of(values));
    }

    // The next start: the settings as the file has them, then the recovery start-up runs.
    void nextStart() {
        ops.failAt(Step::Count, 0, 0);
        ops.after = nullptr;
        settings = SettingsFile();
        settings.LoadFile(datfile());
        values.ext = settings.GetValue(QStringLiteral("ext"));
        values.indx = settings.GetValue(QStringLiteral("index"));
        uploads.clear();
        ui.messages.clear();
        AddEntry::recoverLocked(faulty, [this] { settings.SaveFile(datfile()); });
    }

    Saved saved() const {
        return {tree(), values, session, settings.GetValue(lastBlogMonth), uploads.lines()};
    }

    FaultyFileOps ops;
    PublishContext faulty{values, session, uploads, settings, tarrow, clock, ui, ops};
    QTemporaryDir config;
};

// The blog as a clean switch to another extension leaves it.
Saved switched(const Saved& from, const QString& ext) {
    Program r(from);
    EXPECT_EQ(r.press(ext, r.values.indx), ApplyOptions::Outcome::Applied)
        << r.ui.messageTexts().join('\n').toStdString();
    EXPECT_TRUE(r.ui.messages.isEmpty()) << r.ui.messageTexts().join('\n').toStdString();
    return r.saved();
}

const Saved& htmBlog() {
    static const Saved saved = switched(phpBlog(), QStringLiteral("htm"));
    return saved;
}

struct Direction {
    const char* name;
    const Saved& (*from)();
    const char* ext;
};
const Direction directions[] = {{"php to htm", phpBlog, "htm"}, {"htm to php", htmBlog, "php"}};

// The files that differ between two trees, for a failure message.
std::string differences(const Tree& a, const Tree& b) {
    QStringList names;
    for (auto it = a.begin(); it != a.end(); ++it)
        if (b.value(it.key()) != it.value() || !b.contains(it.key()))
            names << it.key();
    for (auto it = b.begin(); it != b.end(); ++it)
        if (!a.contains(it.key()))
            names << it.key();
    return names.join(u' ').toStdString();
}

// After the next start: the folder is wholly old or wholly new, the settings (in the run and
// in the file) say which, and a finished change lists what the clean change lists.
void expectWhole(Program& r, const Saved& old, const Saved& fresh) {
    const Tree now = r.tree();
    const bool isNew = now == fresh.tree;
    ASSERT_TRUE(isNew || now == old.tree)
        << "old: " << differences(now, old.tree) << "\nnew: " << differences(now, fresh.tree);
    const QString ext = isNew ? fresh.values.ext : old.values.ext;
    EXPECT_EQ(r.values.ext, ext);
    EXPECT_EQ(r.settings.GetValue(QStringLiteral("ext")), ext);
    EXPECT_EQ(r.onDisk(QStringLiteral("ext")), ext);
}

const Step everyStep[] = {Step::Create,     Step::Write,  Step::DataSync,  Step::Chmod,
                          Step::Close,      Step::Rename, Step::RenameNew, Step::OpenFolder,
                          Step::FolderSync, Step::Link,   Step::Unlink};

// How many calls of each step a clean switch makes.
FaultyFileOps counted(const Saved& from, const char* ext) {
    Program r(from);
    r.ops.resetCounts();
    EXPECT_EQ(r.press(QLatin1String(ext), r.values.indx), ApplyOptions::Outcome::Applied);
    return r.ops;
}

} // namespace

TEST(OptionsTransaction, EveryStepFailingOnceLeavesTheWholeOldOrTheWholeNewBlog) {
    for (const Direction& d : directions) {
        SCOPED_TRACE(d.name);
        const Saved& old = d.from();
        const Saved fresh = switched(old, QLatin1String(d.ext));
        const FaultyFileOps counts = counted(old, d.ext);
        int failed = 0;
        for (const Step step : everyStep) {
            for (int n = 1; n <= counts.count(step); ++n) {
                SCOPED_TRACE(std::string(FaultyFileOps::name(step)) + " " + std::to_string(n));
                Program r(old);
                r.ops.failAt(step, n, step == Step::Write ? ENOSPC : EIO);
                if (r.press(QLatin1String(d.ext), r.values.indx) == ApplyOptions::Outcome::Failed) {
                    ++failed;
                    ASSERT_EQ(r.ui.messages.size(), 1);
                    EXPECT_EQ(r.ui.messages[0].title, QStringLiteral("Folder Error"));
                    EXPECT_EQ(r.tree(), old.tree) << differences(r.tree(), old.tree);
                    EXPECT_TRUE(r.uploads.lines().isEmpty());
                    EXPECT_EQ(r.values.ext, old.values.ext);
                }
                r.nextStart();
                expectWhole(r, old, fresh);
            }
        }
        // Failures before the journal is removed are all undone; the rest are after the commit.
        EXPECT_GT(failed, 150);

        // A file system without hard links or swapping copies the renamed pages instead.
        Program plain(old);
        plain.ops.failAt(Step::Link, -1, EPERM);
        plain.ops.noSwapping(true);
        EXPECT_EQ(plain.press(QLatin1String(d.ext), plain.values.indx),
                  ApplyOptions::Outcome::Applied);
        EXPECT_EQ(plain.tree(), fresh.tree) << differences(plain.tree(), fresh.tree);
    }
}

TEST(OptionsTransaction, KilledAfterAnyStepTheNextStartHasTheWholeOldOrTheWholeNewBlog) {
    for (const Direction& d : directions) {
        SCOPED_TRACE(d.name);
        const Saved& old = d.from();
        const Saved fresh = switched(old, QLatin1String(d.ext));
        const FaultyFileOps counts = counted(old, d.ext);
        int finished = 0;
        int untouched = 0;
        for (const Step step : {Step::Create, Step::Write, Step::DataSync, Step::Close, Step::Link,
                                Step::RenameNew, Step::Rename, Step::FolderSync, Step::Unlink}) {
            for (int n = 1; n <= counts.count(step); ++n) {
                SCOPED_TRACE(std::string(FaultyFileOps::name(step)) + " " + std::to_string(n));
                Program r(old);
                const pid_t child = ::fork();
                ASSERT_NE(child, -1);
                if (child == 0) {
                    r.ops.after = [step, n](Step done, int count) {
                        if (done == step && count == n)
                            ::kill(::getpid(), SIGKILL);
                    };
                    r.press(QLatin1String(d.ext), r.values.indx);
                    ::_exit(3); // never reached: every kill point is on the way
                }
                int status = 0;
                ASSERT_EQ(::waitpid(child, &status, 0), child);
                ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << status;

                r.nextStart();
                expectWhole(r, old, fresh);
                if (r.ui.messages.isEmpty()) {
                    ++untouched;
                    continue;
                }
                ASSERT_EQ(r.ui.messages.size(), 1);
                const QString text = r.ui.messages[0].text;
                const bool done = r.tree() == fresh.tree;
                finished += done ? 1 : 0;
                const QString change =
                    QStringLiteral("The change of the page extension to '%1' ").arg(d.ext);
                EXPECT_TRUE(text.startsWith(change)) << text.toStdString();
                EXPECT_TRUE(text.contains(done ? QLatin1String("has been finished")
                                               : QLatin1String("has been undone")))
                    << text.toStdString();
                if (done) { // a finished change lists what the change itself lists
                    EXPECT_EQ(r.uploads.lines(), fresh.uploads);
                }
            }
        }
        EXPECT_GE(finished, counts.count(Step::Rename));
        EXPECT_GT(untouched, 100);
    }
}

namespace {

int itemsOf(const QByteArray& feed) {
    return int(feed.count("<item>"));
}

// Each line of the list against the folder before and after OK: a file to send is there, a
// file to remove was there and is gone, every page that changed is listed, and the feed
// keeps every item. `unlisted` names files made that must not go up (yet).
void expectListMatches(const QStringList& lines, const Tree& before, const Tree& after,
                       const QStringList& unlisted = {}) {
    for (const QString& line : lines) {
        SCOPED_TRACE(line.toStdString());
        if (line.startsWith(UploadList::deletePrefix())) {
            const QString gone = line.mid(UploadList::deletePrefix().size());
            EXPECT_TRUE(before.contains(gone)) << "never there";
            EXPECT_FALSE(after.contains(gone)) << "still there";
        } else {
            EXPECT_TRUE(after.contains(line)) << "not there";
        }
    }
    for (auto it = after.begin(); it != after.end(); ++it) {
        // Templates stay on this computer; the lock and the journal are the program's own.
        if (it.key().startsWith(u'~') || it.key().startsWith(u'.') || unlisted.contains(it.key()))
            continue;
        if (before.value(it.key()) != it.value() || !before.contains(it.key())) {
            EXPECT_TRUE(lines.contains(it.key()))
                << "changed but not listed: " << it.key().toStdString();
        }
    }
    for (auto it = before.begin(); it != before.end(); ++it) {
        if (!after.contains(it.key()) && !it.key().startsWith(u'.')) {
            EXPECT_TRUE(lines.contains(UploadList::deletePrefix() + it.key()))
                << "removed but not listed: " << it.key().toStdString();
        }
    }
    if (after.contains(QStringLiteral("rss.xml"))) {
        EXPECT_GT(itemsOf(after.value(QStringLiteral("rss.xml"))), 0) << "an empty feed";
        EXPECT_GE(itemsOf(after.value(QStringLiteral("rss.xml"))),
                  itemsOf(before.value(QStringLiteral("rss.xml"))));
    }
}

Tree treeOf(const QString& folder) {
    Tree files;
    for (const QString& leaf :
         QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot)) {
        QFile f(folder + QLatin1Char('/') + leaf);
        files.insert(leaf, f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray());
    }
    return files;
}

} // namespace

TEST(OptionsTransaction, TheUploadListNamesOnlyFilesThatAreThereOrWereThere) {
    enum class Setup { MoveToEmpty, MoveToCopy, FirstStart, RenameIndex };
    const struct {
        const char* what;
        Setup setup;
        const char* ext;
        const char* index;
        const char* extAfter; // what the settings say after OK
        QStringList titles;   // the messages OK shows
    } cases[] = {
        {"a new empty folder and a new extension",
         Setup::MoveToEmpty,
         "htm",
         "index",
         "php",
         {"Blog Folder Changed", "Options"}},
        {"a new folder holding the blog and a new extension",
         Setup::MoveToCopy,
         "htm",
         "index",
         "htm",
         {"Blog Folder Changed"}},
        {"the first start of a static blog",
         Setup::FirstStart,
         "htm",
         "index",
         "htm",
         {"Blog Folder Changed"}},
        {"the index page renamed in the static form",
         Setup::RenameIndex,
         "htm",
         "journal",
         "htm",
         {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Program r(c.setup == Setup::RenameIndex ? htmBlog() : phpBlog());
        const Tree blogBefore = r.tree();
        const QString formerFolder = r.values.blog;
        QTemporaryDir elsewhere;
        QString folder = r.values.blog;
        if (c.setup != Setup::RenameIndex)
            folder = elsewhere.filePath(QStringLiteral("new blog"));
        if (c.setup == Setup::MoveToCopy) {
            ASSERT_TRUE(QDir().mkpath(folder));
            for (auto it = blogBefore.begin(); it != blogBefore.end(); ++it) {
                QFile f(folder + QLatin1Char('/') + it.key());
                ASSERT_TRUE(f.open(QIODevice::WriteOnly));
                f.write(it.value());
            }
        }
        if (c.setup == Setup::FirstStart) {
            r.values = PublicValues{};
            r.values.ap = QStringLiteral(INKWICK_TEST_TEMPLATES_DIR);
            r.values.blogfolurl = QStringLiteral("https://blog.example.org");
            r.session = SessionValues{};
            r.session.shortdate = QStringLiteral("new");
            r.settings = SettingsFile{};
        }
        const Tree before = treeOf(folder);

        ASSERT_EQ(r.press(QLatin1String(c.ext), QLatin1String(c.index), folder),
                  ApplyOptions::Outcome::Applied);

        QStringList titles;
        for (const auto& m : r.ui.messages)
            titles << m.title;
        EXPECT_EQ(titles, c.titles) << r.ui.messageTexts().join('\n').toStdString();
        EXPECT_EQ(r.settings.GetValue(QStringLiteral("ext")), QLatin1String(c.extAfter));
        EXPECT_EQ(r.values.ext, QLatin1String(c.extAfter));
        const Tree after = treeOf(folder);
        // A folder the blog is still to be moved into gets the templates, none listed: the
        // master style sheet would go up over the blog's own.
        expectListMatches(r.uploads.lines(), before, after,
                          c.setup == Setup::MoveToEmpty ? BlogFolder::templateNames()
                                                        : QStringList());
        if (folder != formerFolder) {
            EXPECT_EQ(treeOf(formerFolder), blogBefore) << "the folder left behind changed";
        }
        switch (c.setup) {
        case Setup::MoveToEmpty: // templates only: no page, no feed, nothing listed
            for (const QString& leaf : after.keys())
                EXPECT_TRUE(BlogFolder::templateNames().contains(leaf)) << leaf.toStdString();
            EXPECT_TRUE(r.uploads.lines().isEmpty()) << r.uploads.lines().join(' ').toStdString();
            EXPECT_EQ(r.ui.messages.last().text.count(QLatin1String("'php'")), 1);
            break;
        case Setup::MoveToCopy:
            EXPECT_TRUE(after.contains(QStringLiteral("2024_01.htm")));
            EXPECT_FALSE(after.contains(QStringLiteral("2024_01.php")));
            EXPECT_EQ(r.values.blog, folder);
            break;
        case Setup::FirstStart:
            EXPECT_TRUE(r.uploads.lines().contains(QStringLiteral("blog.css")));
            break;
        case Setup::RenameIndex:
            EXPECT_TRUE(after.contains(QStringLiteral("journal.htm")));
            EXPECT_TRUE(r.uploads.lines().contains(QStringLiteral("DELETE: index.htm")));
            EXPECT_TRUE(
                after.value(QStringLiteral("blognav.htm")).contains("href=\"journal.htm\""));
            break;
        }
    }
}
