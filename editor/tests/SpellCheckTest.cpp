// SPDX-License-Identifier: GPL-3.0-or-later
#include "editor/SpellCheck.h"
#include "editor/EntryEdit.h"
#include "editor/HtmlHighlighter.h"
#include "editor/SpellMenu.h"

#include "HighlightLegend.h"
#include "SpellingFixture.h"

#include <QAction>
#include <QFile>
#include <QMenu>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

namespace inkwick::test {
namespace {

using SpellingTest = SpellingFixture;

TEST_F(SpellingTest, TheFolderDictionaryIsFoundAndAsked) {
    SpellCheck check;
    EXPECT_TRUE(check.languages().contains(Language));
    ASSERT_TRUE(check.setLanguage(Language));
    EXPECT_TRUE(check.isActive());
    EXPECT_EQ(check.language(), Language);
    EXPECT_TRUE(check.isCorrect("cat"));
    EXPECT_TRUE(check.isCorrect("café"));
    EXPECT_FALSE(check.isCorrect("cta"));
    EXPECT_TRUE(check.suggestions("cta").contains("cat"));
}

// Loading a dictionary takes tens of milliseconds: at start-up it loads on a thread.
TEST_F(SpellingTest, ADictionaryLoadsInTheBackground) {
    SpellCheck check;
    QSignalSpy changed(&check, &SpellCheck::changed);
    check.loadInBackground(QString(), Language); // the locale's own language
    EXPECT_TRUE(check.isLoading());
    ASSERT_TRUE(QTest::qWaitFor([&] { return !check.isLoading(); }, 10000));
    EXPECT_EQ(changed.count(), 1);
    EXPECT_EQ(check.language(), Language);
    EXPECT_FALSE(check.isCorrect("cta"));
    EXPECT_TRUE(check.languages().contains(Language));

    // The last language asked for while one loads is the one that stays.
    check.loadInBackground("qq_QQ", "C");
    check.loadInBackground(Language, "C");
    check.waitForLoad();
    EXPECT_EQ(check.language(), Language);
    EXPECT_TRUE(check.isActive());

    // A language whose dictionary has gone since it was chosen: the default one checks.
    SpellCheck gone;
    gone.loadInBackground("zz_ZZ", "C");
    gone.waitForLoad();
    EXPECT_TRUE(gone.isActive());
    EXPECT_EQ(gone.language(), SpellCheck::defaultLanguage(gone.languages(), "C"));
}

// Only words of the text are checked: never a tag name, an attribute or its value, a
// reference, an address, or a word inside <code> or <pre>; references that stand for letters
// are read as part of their word.
TEST_F(SpellingTest, OnlyWordsOfTheTextAreUnderlined) {
    SpellCheck check;
    ASSERT_TRUE(check.setLanguage(Language));
    Highlighted h(QStringLiteral(
        "<p class=\"speling\">Teh cat <a href=\"http://exampel.org/wrng\">sat</a> on the\n"
        "mat &hellip; www.wrang.com me@wrang.org index.phpp caf&eacute; don&rsquo;t "
        "don’t mp3z HTMLL x <!-- commnt -->\n"
        "<code>wrongg</code> <pre class=\"x\">\nbadd\n</pre> <CODE>loud</CODE> <Pre/>wordz"));
    h.highlighter.setSpellCheck(&check);
    h.settle();
    EXPECT_EQ(h.misspelt(), (QStringList{"Teh", "wordz"}));

    // A misspelt word inside a tag's colour keeps it: "caf&eacute;" as "cafe&eacute;".
    Highlighted joined(QStringLiteral("cafe&eacute;"));
    joined.highlighter.setSpellCheck(&check);
    joined.settle();
    EXPECT_EQ(joined.legend(), "~~~~~~~~~~~~");
    const std::optional<HtmlWord> word = joined.highlighter.misspeltWordAt(5);
    ASSERT_TRUE(word);
    EXPECT_EQ(word->text, "cafeé");
    EXPECT_EQ(word->start, 0);
    EXPECT_EQ(word->length, 12);
}

// "Add to Dictionary" writes to the person's own word list, so the word is right in every
// later run; "Ignore" holds for this run only.
TEST_F(SpellingTest, AddedWordsStayAcrossARestartIgnoredOnesDoNot) {
    {
        SpellCheck check;
        ASSERT_TRUE(check.setLanguage(Language));
        Highlighted h(QStringLiteral("wordz and Teh"));
        h.highlighter.setSpellCheck(&check);
        h.settle();
        ASSERT_EQ(h.misspelt(), (QStringList{"wordz", "and", "Teh"}));
        check.addToDictionary("wordz");
        check.ignore("Teh");
        h.settle();
        EXPECT_EQ(h.misspelt(), QStringList{"and"});
    }
    EXPECT_TRUE(QFile::exists(configDir() + "/xx_XX.dic"));
    SpellCheck again;
    ASSERT_TRUE(again.setLanguage(Language));
    EXPECT_TRUE(again.isCorrect("wordz"));
    EXPECT_FALSE(again.isCorrect("Teh"));
}

TEST_F(SpellingTest, WithoutADictionaryNothingIsUnderlinedAndNothingFails) {
    SpellCheck check;
    EXPECT_FALSE(check.setLanguage("qq_QQ"));
    EXPECT_FALSE(check.setLanguage(QString()));
    EXPECT_FALSE(check.isActive());
    EXPECT_TRUE(check.language().isEmpty());
    EXPECT_TRUE(check.isCorrect("wrongg"));
    EXPECT_TRUE(check.suggestions("wrongg").isEmpty());
    check.addToDictionary("wrongg");
    check.ignore("wrongg");
    Highlighted h(QStringLiteral("wrongg <b>"));
    h.highlighter.setSpellCheck(&check);
    h.settle();
    EXPECT_EQ(h.legend(), ".......ttt");
    EXPECT_FALSE(h.highlighter.misspeltWordAt(1));
}

TEST(SpellCheck, TheDefaultLanguageComesFromTheLocale) {
    const QStringList installed = {"de_DE", "en_GB", "en_US", "fr_FR"};
    const std::pair<const char*, const char*> cases[] = {
        {"en_GB", "en_GB"}, {"de_AT", "de_DE"}, {"C", "en_US"}, {"nl_NL", "en_US"}};
    for (const auto& [locale, language] : cases)
        EXPECT_EQ(SpellCheck::defaultLanguage(installed, locale), language) << locale;
    EXPECT_EQ(SpellCheck::defaultLanguage({"pt_BR"}, "C"), "pt_BR");
    EXPECT_EQ(SpellCheck::defaultLanguage({}, "en_GB"), "");
}

// The context menu of a misspelt word: its suggestions replace it as one undo step, and
// "Add to Dictionary" and "Ignore" take away the underline; elsewhere the menu is untouched.
TEST_F(SpellingTest, TheContextMenuOffersSuggestionsAddAndIgnore) {
    SpellCheck check;
    ASSERT_TRUE(check.setLanguage(Language));
    EntryEdit entry;
    HtmlHighlighter highlighter;
    highlighter.setSpellCheck(&check);
    highlighter.attach(entry.document());
    entry.setText("the cta sat wordz");
    QCoreApplication::processEvents();

    const auto captions = [](const QMenu& menu) {
        QStringList list;
        for (const QAction* a : menu.actions())
            list << (a->isSeparator() ? QStringLiteral("-") : a->text());
        return list;
    };
    QMenu plain;
    plain.addAction("Copy");
    addSpellingItems(plain, entry, highlighter, check, 1);
    EXPECT_EQ(captions(plain), QStringList{"Copy"});

    QMenu menu;
    menu.addAction("Copy");
    addSpellingItems(menu, entry, highlighter, check, 6);
    const QStringList shown = captions(menu);
    ASSERT_GE(shown.size(), 6);
    EXPECT_EQ(shown.first(), "cat");
    EXPECT_EQ(shown.mid(shown.indexOf("-")),
              (QStringList{"-", "Add to Dictionary", "Ignore", "-", "Copy"}));
    menu.actions().first()->trigger();
    EXPECT_EQ(entry.text(), "the cat sat wordz");
    entry.undo();
    EXPECT_EQ(entry.text(), "the cta sat wordz");

    QMenu forWordz;
    addSpellingItems(forWordz, entry, highlighter, check, 14);
    const QList<QAction*> items = forWordz.actions();
    const auto item = [&](const char* caption) {
        for (QAction* a : items) {
            if (a->text() == QLatin1String(caption))
                return a;
        }
        return static_cast<QAction*>(nullptr);
    };
    ASSERT_TRUE(item("Add to Dictionary"));
    item("Add to Dictionary")->trigger();
    EXPECT_FALSE(highlighter.misspeltWordAt(14));
    QMenu forCta;
    addSpellingItems(forCta, entry, highlighter, check, 5);
    for (QAction* a : forCta.actions()) {
        if (a->text() == "Ignore")
            a->trigger();
    }
    EXPECT_FALSE(highlighter.misspeltWordAt(5));
}

} // namespace
} // namespace inkwick::test
