// SPDX-License-Identifier: GPL-3.0-or-later
#include "WindowFixture.h"

#include "app/HtmlCheckCommand.h"
#include "core/EntryFile.h"
#include "settings/SettingsFile.h"

#include <QAction>

namespace inkwick::test {
namespace {

using HtmlCheckTest = WindowFixture;

QAction* command(MainWindow& w, const char* name) {
    return w.findChild<QAction*>(QLatin1String(name));
}

// View > Check HTML on typed entries: the places it marks in the box and what it says.
TEST_F(HtmlCheckTest, CheckHtmlMarksThePlacesInTheEntry) {
    struct Typed {
        const char* name;
        QString text;
        QList<TextSpan> marks;
        MsgIcon icon;
        const char* says; // a part of the message
    };
    const Typed cases[] = {
        {"a bare less-than",
         QStringLiteral("3 < 4"),
         {{2, 1}},
         MsgIcon::Exclamation,
         "Line 1: \"<\" starts no tag - write it as &lt;."},
        {"an open element on the second line",
         QStringLiteral("one\r\nx<y and <i>so"),
         {{6, 1}, {13, 3}},
         MsgIcon::Exclamation,
         "Line 2: <i> is never closed"},
        {"a stray ampersand and closing tag",
         QStringLiteral("Tom & Jerry</b>"),
         {{4, 1}, {11, 4}},
         MsgIcon::Exclamation,
         "has 2 places"},
        {"nothing to find takes the marks away",
         QStringLiteral("<p>3 &lt; 4</p>"),
         {},
         MsgIcon::Information,
         "nothing a browser would have to guess"},
    };
    MainWindow& w = startedWindow();
    for (const Typed& c : cases) {
        SCOPED_TRACE(c.name);
        ui.messages.clear();
        w.control<EntryEdit>("txtEntry")->setText(c.text);
        command(w, "mnuViewCheckHtml")->trigger();
        EXPECT_EQ(w.control<EntryEdit>("txtEntry")->marks(), c.marks);
        ASSERT_EQ(ui.messages.size(), 1);
        EXPECT_EQ(ui.messages[0].title, QStringLiteral("Check HTML"));
        EXPECT_EQ(ui.messages[0].icon, c.icon);
        EXPECT_TRUE(ui.messages[0].text.contains(QLatin1String(c.says)))
            << qPrintable(ui.messages[0].text);
    }
    // The marks stay with their text while the writer edits in front of it.
    w.control<EntryEdit>("txtEntry")->setText(QStringLiteral("3 < 4"));
    command(w, "mnuViewCheckHtml")->trigger();
    w.control<EntryEdit>("txtEntry")->setSelStart(0);
    w.control<EntryEdit>("txtEntry")->setSelText(QStringLiteral("ab"));
    EXPECT_EQ(w.control<EntryEdit>("txtEntry")->marks(), (QList<TextSpan>{{4, 1}}));
}

// Add Entry to Blog with typed entries and the answer given to the check: what is asked,
// what the blog's page gets, and what the editor holds afterwards.
struct Publishing {
    const char* name;
    const char* typed;
    bool checkOn;
    int answer;          // the button chosen; -1: closed without one
    bool asked;          // whether the check asked at all
    const char* written; // what the index page holds of the entry; nullptr: not published
};

class HtmlCheckPublishing : public WindowFixture,
                            public ::testing::WithParamInterface<Publishing> {};

TEST_P(HtmlCheckPublishing, AddEntryAsksBeforeAnEntryWithFaultsIsPublished) {
    const Publishing& c = GetParam();
    MainWindow& w = startedWindow(QStringLiteral("Walk"));
    HtmlCheckCommand::setOn(w.settings(), c.checkOn);
    const QString typed = QString::fromUtf8(c.typed);
    w.control<EntryEdit>("txtEntry")->setText(typed);
    if (c.answer >= 0)
        ui.choiceAnswers.push_back(c.answer);
    command(w, "mnuFileAdd")->trigger();

    ASSERT_EQ(ui.choices.size(), c.asked ? 1 : 0);
    if (c.asked) {
        EXPECT_EQ(ui.choices[0].title, QStringLiteral("Check HTML"));
        EXPECT_EQ(ui.choices[0].buttons,
                  (QStringList{QStringLiteral("Fix and Publish"),
                               QStringLiteral("Publish As It Is"), QStringLiteral("Go Back")}));
        EXPECT_TRUE(ui.choices[0].text.contains(QStringLiteral("Line 1: ")));
    }
    const QString index = blogFolder + QStringLiteral("/index.php");
    EXPECT_EQ(w.entryAdded(), c.written != nullptr);
    if (!c.written) {
        // Back in the editor with the entry as typed and its faults marked.
        EXPECT_FALSE(QFile::exists(index));
        EXPECT_FALSE(w.control<EntryEdit>("txtEntry")->isReadOnly());
        EXPECT_EQ(w.control<EntryEdit>("txtEntry")->text(), typed);
        EXPECT_FALSE(w.control<EntryEdit>("txtEntry")->marks().isEmpty());
        return;
    }
    EXPECT_TRUE(read(index).contains(c.written)) << read(index).toStdString();
    // The entry saved with the published session is the one published.
    w.close();
    EXPECT_EQ(readEntryFile(htmfile()), QString::fromUtf8(c.written));
}

const Publishing publishingCases[] = {
    {"Fix", "3 < 4 and <i>so & on", true, 0, true, "3 &lt; 4 and <i>so &amp; on</i>"},
    {"AsItIs", "3 < 4 and <i>so & on", true, 1, true, "3 < 4 and <i>so & on"},
    {"GoBack", "3 < 4 and <i>so & on", true, 2, true, nullptr},
    {"Closed", "x<y", true, -1, true, nullptr},
    {"NothingToFind", "3 &lt; 4 <i>so</i>", true, -1, false, "3 &lt; 4 <i>so</i>"},
    {"CheckOff", "3 < 4", false, -1, false, "3 < 4"},
};
INSTANTIATE_TEST_SUITE_P(Answers, HtmlCheckPublishing, ::testing::ValuesIn(publishingCases),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace inkwick::test
