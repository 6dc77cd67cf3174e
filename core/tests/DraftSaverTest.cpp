// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/DraftSaver.h"
#include "core/FileError.h"

#include <QStringList>
#include <gtest/gtest.h>

using namespace inkwick;
using namespace std::chrono_literals;

namespace {

// A timer the test fires by hand: it only records what it was asked to do.
class ManualTimer final : public DraftTimer {
public:
    void start(std::chrono::milliseconds delay) override {
        running = true;
        delays.push_back(delay);
    }
    void stop() override { running = false; }
    bool isActive() const override { return running; }
    void fire() {
        ASSERT_TRUE(running) << "fired a timer that was not running";
        running = false;
        timeout();
    }

    bool running = false;
    std::vector<std::chrono::milliseconds> delays;
};

// A draft in memory whose writes are recorded and can be made to fail.
struct Fixture {
    Fixture() {
        auto own = std::make_unique<ManualTimer>();
        timer = own.get();
        saver = std::make_unique<DraftSaver>(
            DraftSaver::Hooks{[this] {
                                  ++reads;
                                  return text;
                              },
                              [this](const QString& t) {
                                  if (!failWith.isEmpty())
                                      throw FileError(QStringLiteral("/state/Inkwick.htm"),
                                                      failWith);
                                  written << t;
                              },
                              [this](const QString& problem) { reports << problem; }},
            std::move(own));
    }
    void type(const QString& more) {
        text += more;
        saver->changed();
    }

    QString text;
    int reads = 0; // how often the saver asked for the text
    QString failWith;
    QStringList written;
    QStringList reports;
    ManualTimer* timer = nullptr;
    std::unique_ptr<DraftSaver> saver;
};

TEST(DraftSaverTest, TypingIsSavedWithinTheDelayOfItsFirstChangeAndOnlyWhenChanged) {
    Fixture f;
    f.text = QStringLiteral("loaded");
    f.type(QStringLiteral(" x")); // before start: the entry is not in the editor yet
    EXPECT_FALSE(f.timer->running);
    f.saver->start(f.text);
    EXPECT_FALSE(f.timer->running) << "the file already holds the text";
    EXPECT_TRUE(f.saver->saveNow());
    EXPECT_TRUE(f.written.isEmpty()) << "nothing changed, nothing written";

    // Steady typing does not push the save back: the first change sets the time.
    f.type(QStringLiteral("a"));
    f.type(QStringLiteral("b"));
    f.type(QStringLiteral("c"));
    ASSERT_EQ(f.timer->delays.size(), 1u);
    EXPECT_LE(f.timer->delays[0], 2000ms);
    f.timer->fire();
    EXPECT_EQ(f.written, QStringList{QStringLiteral("loaded xabc")});
    EXPECT_FALSE(f.timer->running);

    // A change undone before the timer fires writes nothing.
    f.type(QStringLiteral("d"));
    f.text.chop(1);
    f.saver->changed();
    f.timer->fire();
    EXPECT_EQ(f.written.size(), 1);

    // saveNow writes at once and leaves nothing pending.
    f.type(QStringLiteral("e"));
    EXPECT_TRUE(f.saver->saveNow());
    EXPECT_EQ(f.written.last(), QStringLiteral("loaded xabce"));
    EXPECT_FALSE(f.timer->running);
    EXPECT_TRUE(f.reports.isEmpty());
}

TEST(DraftSaverTest, UnknownFileOrChangedDatesAreWrittenEvenWithTheSameText) {
    Fixture f;
    f.text = QStringLiteral("same");
    f.saver->start(std::nullopt); // kept aside, or a new entry: the file does not hold it
    ASSERT_TRUE(f.timer->running);
    f.timer->fire();
    EXPECT_EQ(f.written, QStringList{QStringLiteral("same")});
    f.saver->stop();
    f.saver->start(QString()); // an empty entry of an earlier day, replaced by a new one
    ASSERT_TRUE(f.timer->running);
    f.timer->fire();
    EXPECT_EQ(f.written.size(), 2);

    // The editor is known to hold what the file holds: a long entry is not read to compare.
    f.saver->stop();
    f.reads = 0;
    f.saver->start(f.text, true);
    EXPECT_FALSE(f.timer->running);
    EXPECT_EQ(f.reads, 0);

    f.saver->unsaved(); // New stamped other dates on an entry that stayed empty
    ASSERT_TRUE(f.timer->running);
    f.timer->fire();
    EXPECT_EQ(f.written.size(), 3);
}

TEST(DraftSaverTest, AFailureIsReportedOnceRetriedAndClearedBySuccess) {
    Fixture f;
    f.saver->start(QString());
    f.failWith = QStringLiteral("No space left on device");
    f.type(QStringLiteral("draft"));
    f.timer->fire();
    ASSERT_EQ(f.reports.size(), 1);
    EXPECT_EQ(f.reports[0], QStringLiteral("The entry could not be saved: '/state/Inkwick.htm': "
                                           "No space left on device. Trying again every 5 "
                                           "seconds."));
    ASSERT_TRUE(f.timer->running) << "a failed save is tried again without more typing";
    EXPECT_EQ(f.timer->delays.back(), DraftSaver::RetryDelay);

    // Failing again, by the timer or before a command, says nothing new.
    f.type(QStringLiteral(" more"));
    f.timer->fire();
    EXPECT_FALSE(f.saver->saveNow());
    EXPECT_EQ(f.reports.size(), 1);
    EXPECT_TRUE(f.saver->failing());

    // Another reason is worth telling.
    f.failWith = QStringLiteral("Permission denied");
    f.timer->fire();
    ASSERT_EQ(f.reports.size(), 2);
    EXPECT_TRUE(f.reports[1].contains(QStringLiteral("Permission denied")));

    f.failWith.clear();
    f.timer->fire();
    EXPECT_EQ(f.written, QStringList{QStringLiteral("draft more")});
    ASSERT_EQ(f.reports.size(), 3);
    EXPECT_TRUE(f.reports[2].isEmpty()) << "success withdraws the report";
    EXPECT_FALSE(f.saver->failing());
    EXPECT_FALSE(f.timer->running);
}

TEST(DraftSaverTest, HoldSavesFirstAndStopEndsSavingAndItsReport) {
    Fixture f;
    f.saver->start(QString());
    f.type(QStringLiteral("before"));
    {
        DraftSaver::Hold hold(*f.saver);
        EXPECT_EQ(f.written, QStringList{QStringLiteral("before")});
        f.type(QStringLiteral(" during")); // a command changing the entry while it runs
        EXPECT_FALSE(f.timer->running);
        EXPECT_FALSE(f.saver->saveNow());
    }
    ASSERT_TRUE(f.timer->running) << "what changed during the hold is saved after it";
    f.timer->fire();
    EXPECT_EQ(f.written.last(), QStringLiteral("before during"));

    f.failWith = QStringLiteral("Read-only file system");
    f.type(QStringLiteral("!"));
    f.timer->fire();
    ASSERT_EQ(f.reports.size(), 1);
    f.saver->stop(); // published: the draft is no longer wanted
    EXPECT_EQ(f.reports.last(), QString());
    EXPECT_FALSE(f.timer->running);
    f.failWith.clear();
    f.type(QStringLiteral("?"));
    EXPECT_FALSE(f.saver->saveNow());
    EXPECT_EQ(f.written.size(), 2);
}

TEST(DraftSaverTest, SavedElsewhereCountsAsSaved) {
    Fixture f;
    f.saver->start(QString());
    f.failWith = QStringLiteral("Permission denied");
    f.type(QStringLiteral("text"));
    f.timer->fire();
    f.failWith.clear();
    f.saver->savedElsewhere(f.text); // the session was saved by another path meanwhile
    EXPECT_FALSE(f.saver->failing());
    EXPECT_EQ(f.reports.last(), QString());
    EXPECT_TRUE(f.saver->saveNow());
    EXPECT_TRUE(f.written.isEmpty());
}

} // namespace
