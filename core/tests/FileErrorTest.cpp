// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/FileError.h"

#include "testsupport/ScriptedUi.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>

using namespace inkwick;

namespace {

// Pins down what a FileError carries and how it is presented, using table rows for the ways of
// building one and a separate test for renumbering. Expected system wording comes from the helper
// below, so the rows hold under whatever wording the platform uses. Each error is then displayed
// through a scripted UI that records messages, and the recorded icon, title and text are compared
// with the row.
QString systemReason(int number) {
    // strerror answers in the local 8-bit encoding, so the bytes are decoded that way before being
    // compared with Qt strings.
    return QString::fromLocal8Bit(std::strerror(number));
}

} // namespace

// Every shape of failure the writer is told: its words, its number and how it is shown.
TEST(FileErrorTest, WordsNumberAndIconOfEachShape) {
    struct Case {
        const char* name;
        FileError error;
        QString message;
        int number;
        MsgIcon icon;
    };
    // Words that match no system reason, and faults in a file's content, are expected to carry
    // EIO.
    const Case cases[] = {
        {"reason with its number",
         FileError(QStringLiteral("/b/a.htm"), systemReason(ENOSPC), ENOSPC),
         QStringLiteral("'/b/a.htm': ") + systemReason(ENOSPC), ENOSPC, MsgIcon::Critical},
        // Qt words a failed call without its number: the number is the one of those words.
        {"reason without a number", FileError(QStringLiteral("/b/a.htm"), systemReason(EACCES)),
         QStringLiteral("'/b/a.htm': ") + systemReason(EACCES), EACCES, MsgIcon::Critical},
        {"reason of Qt's own", FileError(QStringLiteral("/b"), QStringLiteral("Is a folder here")),
         QStringLiteral("'/b': Is a folder here"), EIO, MsgIcon::Critical},
        {"a failed call",
         FileError::ofCall(QStringLiteral("/b/x"), QStringLiteral("could not be created"), ENOENT),
         QStringLiteral("'/b/x' could not be created: ") + systemReason(ENOENT), ENOENT,
         MsgIcon::Critical},
        {"the file's content",
         FileError::inContent(QStringLiteral("/b/~index.php"),
                              QStringLiteral("'/b/~index.php' has no marker.")),
         QStringLiteral("'/b/~index.php' has no marker."), EIO, MsgIcon::Exclamation},
        {"renumbered",
         FileError::inContent(QStringLiteral("/b/rss.xml"), QStringLiteral("bad")).withNumber(2),
         QStringLiteral("bad"), 2, MsgIcon::Exclamation},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.error.message(), c.message);
        // fromStdString decodes UTF-8, so what() must hold the message in that encoding.
        EXPECT_EQ(QString::fromStdString(c.error.what()), c.message);
        EXPECT_EQ(c.error.number(), c.number);
        // A fresh recorder for each case keeps the count below at exactly one.
        test::ScriptedUi ui;
        c.error.show(ui, QStringLiteral("Title"), QStringLiteral("Lead: "),
                     QStringLiteral(" (after)"));
        // ASSERT leaves the test at once, so messages[0] is never read from an empty list.
        ASSERT_EQ(ui.messages.size(), 1);
        EXPECT_EQ(ui.messages[0].icon, c.icon);
        EXPECT_EQ(ui.messages[0].title, QStringLiteral("Title"));
        EXPECT_EQ(ui.messages[0].text,
                  QStringLiteral("Lead: ") + c.message + QStringLiteral(" (after)"));
    }
}

TEST(FileErrorTest, RenumberedKeepsWhatFailed) {
    const FileError e = FileError::ofCall(QStringLiteral("/b/a"),
                                          QStringLiteral("could not be renamed to '/b/c'"), EEXIST)
                            .withNumber(3);
    EXPECT_EQ(e.file(), QStringLiteral("/b/a"));
    EXPECT_EQ(e.message(),
              QStringLiteral("'/b/a' could not be renamed to '/b/c': ") + systemReason(EEXIST));
    // Only the number changes to 3; the message above still ends in the words for EEXIST.
    EXPECT_EQ(e.number(), 3);
    EXPECT_EQ(e.cause(), FileError::Cause::System);
    test::ScriptedUi ui;
    e.warn(ui, QStringLiteral("Options"));
    ASSERT_EQ(ui.messages.size(), 1);
    // warn gives Exclamation even for a System cause, where show gave Critical to the failed call
    // in the table.
    EXPECT_EQ(ui.messages[0].icon, MsgIcon::Exclamation);
}
