// SPDX-License-Identifier: LGPL-2.1-or-later
#include <tarrow/Tarrow.h>

#include <gtest/gtest.h>

#include <QByteArray>
#include <QString>

#include <array>
#include <random>

namespace {

using tarrow::Tarrow;

// The replace-all rule, written out the slow way: scan from the left, replace each
// non-overlapping occurrence, go on behind it.
QString replaceAll(const QString& text, const QString& from, const QString& to) {
    // An empty search text would be found at pos without moving it, so the loop would never end.
    if (from.isEmpty())
        return text;
    QString out;
    qsizetype pos = 0;
    for (;;) {
        const qsizetype hit = text.indexOf(from, pos);
        if (hit < 0)
            break;
        out += text.mid(pos, hit - pos) + to;
        // Only the original text is searched, so what was put in is not looked at again: in a run
        // of three spaces, a pair is found once and one space is left over.
        pos = hit + from.size();
    }
    return out + text.mid(pos);
}

QString stepwisePT2HTML(QString text, bool createBRs) {
    // The ampersand must go first, because the later steps bring in ampersands of their own: a <
    // already turned into &lt; would end up as &amp;lt;.
    text = replaceAll(text, "&", "&amp;");
    text = replaceAll(text, ">", "&gt;");
    text = replaceAll(text, "<", "&lt;");
    text = replaceAll(text, "\"", "&quot;");
    text = replaceAll(text, "  ", "&nbsp; ");
    // The second pass is for odd runs. After the first, three spaces are "&nbsp; " and one more
    // space, so two stand side by side again; this pass makes the whole "&nbsp;&nbsp; ".
    text = replaceAll(text, "  ", "&nbsp; ");
    // Tabs come after the spaces, so the space that ends a tab's replacement is not paired with
    // one behind the tab: a tab and a space end in two plain spaces.
    text = replaceAll(text, "\t", "&nbsp; &nbsp; ");
    if (createBRs)
        text = replaceAll(text, "\r\n", "<br>\r\n");
    return text;
}

QString stepwiseHTML2PT(QString text) {
    // Line breaks go before the entities, so the <br> that comes out of &lt;br&gt; stays as text.
    text = replaceAll(text, "<BR>", "\r\n");
    text = replaceAll(text, "<br>", "\r\n");
    // Decoded before the other entities, so &amp;gt; becomes &gt; here and > in the next step.
    // &amp;amp; stops at &amp;, since a replacement is not searched again.
    text = replaceAll(text, "&amp;", "&");
    text = replaceAll(text, "&gt;", ">");
    text = replaceAll(text, "&lt;", "<");
    text = replaceAll(text, "&quot;", "\"");
    text = replaceAll(text, "&nbsp;", " ");
    return text;
}

struct TextCase {
    const char* input;
    const char* expected;
};

TEST(PT2HTML, WithoutBreaks) {
    const TextCase cases[] = {
        {"", ""},
        {"a<b&c\"d'e>f", "a&lt;b&amp;c&quot;d'e&gt;f"},
        {"&amp;", "&amp;amp;"},
        {"a b", "a b"},
        {"a  b", "a&nbsp; b"},
        {"a   b", "a&nbsp;&nbsp; b"},
        {"a    b", "a&nbsp; &nbsp; b"},
        {"a     b", "a&nbsp; &nbsp;&nbsp; b"},
        {"a      b", "a&nbsp; &nbsp; &nbsp; b"},
        {"   ", "&nbsp;&nbsp; "},
        {"a\tb", "a&nbsp; &nbsp; b"},
        {"\t ", "&nbsp; &nbsp;  "},
        {" \t", " &nbsp; &nbsp; "},
        {"one\r\ntwo", "one\r\ntwo"},
        {"x < y  &&  \"z\"", "x &lt; y&nbsp; &amp;&amp;&nbsp; &quot;z&quot;"},
    };
    const Tarrow tarrow;
    for (const TextCase& c : cases)
        EXPECT_EQ(tarrow.PT2HTML(QString::fromUtf8(c.input), false), QString::fromUtf8(c.expected))
            << "input: " << c.input;
}

TEST(PT2HTML, WithBreaksOnlyBeforeCrLfPairs) {
    // In "\r\r\n\n" the middle two characters are the pair: <br> goes before them, and the outer
    // \r and \n stay as they are.
    const TextCase cases[] = {
        {"", ""},
        {"one\r\ntwo", "one<br>\r\ntwo"},
        {"a\rb\nc", "a\rb\nc"},
        {"\r\r\n\n", "\r<br>\r\n\n"},
        {"\r\n\r\n", "<br>\r\n<br>\r\n"},
        {"a  \r\n", "a&nbsp; <br>\r\n"},
    };
    const Tarrow tarrow;
    for (const TextCase& c : cases)
        EXPECT_EQ(tarrow.PT2HTML(QString::fromUtf8(c.input), true), QString::fromUtf8(c.expected))
            << "input: " << c.input;
}

TEST(PT2HTML, LeavesOtherCharactersAlone) {
    const QString text = QString::fromUtf8("caf\xc3\xa9 \xe2\x82\xac \xf0\x9f\x98\x80 'q'");
    EXPECT_EQ(Tarrow().PT2HTML(text, true), text);
}

TEST(HTML2PT, Cases) {
    const TextCase cases[] = {
        {"", ""},
        {"a<BR>b<br>c", "a\r\nb\r\nc"},
        {"<Br><bR><br/><br />", "<Br><bR><br/><br />"},
        {"&amp;gt;", ">"},
        {"&amp;lt;", "<"},
        {"&amp;amp;", "&amp;"},
        {"&amp;&amp;gt;", "&>"},
        {"&&gt;", "&>"},
        {"&lt;br&gt;", "<br>"},
        {"&quot;x&quot; &nbsp;&nbsp; y", "\"x\"    y"},
        {"&copy; &AMP; &Gt; &gt &#60;", "&copy; &AMP; &Gt; &gt &#60;"},
        {"&amp;nbsp;", " "},
        {"&amp;", "&"},
        {"a & b", "a & b"},
    };
    const Tarrow tarrow;
    for (const TextCase& c : cases)
        EXPECT_EQ(tarrow.HTML2PT(QString::fromUtf8(c.input)), QString::fromUtf8(c.expected))
            << "input: " << c.input;
}

TEST(HTML2PT, AfterPT2HTMLWithBreaksEveryLineBreakIsDoubled) {
    const Tarrow tarrow;
    // PT2HTML keeps the \r\n behind the <br> it adds, and HTML2PT turns that <br> into a \r\n too,
    // so one line break comes back as two.
    EXPECT_EQ(tarrow.HTML2PT(tarrow.PT2HTML("one\r\ntwo\r\n", true)), "one\r\n\r\ntwo\r\n\r\n");
    EXPECT_EQ(tarrow.HTML2PT(tarrow.PT2HTML("a < b & \"c\"   d", false)), "a < b & \"c\"   d");
}

// The one-pass conversions must give exactly what the steps give, one after another, on
// texts made of the pieces where the steps could interfere.
TEST(TextConversions, MatchTheStepwiseDefinitionOnGeneratedTexts) {
    // Neighbours can join into something a step looks for: "&" and "amp;" an entity, "<" and "br>"
    // a tag, "\r" and "\n" a pair, " " and "  " an odd run.
    static const std::array<const char*, 24> pieces = {
        "&",     "<",    ">",    "\"",   "'",     " ",    "  ",  "\t",
        "\r",    "\n",   "\r\n", "a",    "amp;",  "gt;",  "lt;", "quot;",
        "nbsp;", "<br>", "<BR>", "<Br>", "&amp;", "&gt;", "br>", "\xc3\xa9",
    };
    // The fixed seed gives the same texts on each run with one standard library; another may map
    // the same random numbers to other pieces, as the distributions are not fixed by the standard.
    std::mt19937 random(20240611);
    std::uniform_int_distribution<int> length(0, 40);
    std::uniform_int_distribution<std::size_t> piece(0, pieces.size() - 1);
    const Tarrow tarrow;
    for (int round = 0; round < 4000; ++round) {
        QByteArray bytes;
        for (int n = length(random); n > 0; --n)
            bytes += pieces[piece(random)];
        const QString text = QString::fromUtf8(bytes);
        ASSERT_EQ(tarrow.PT2HTML(text, false), stepwisePT2HTML(text, false)) << bytes.data();
        ASSERT_EQ(tarrow.PT2HTML(text, true), stepwisePT2HTML(text, true)) << bytes.data();
        ASSERT_EQ(tarrow.HTML2PT(text), stepwiseHTML2PT(text)) << bytes.data();
        // The raw text above tests HTML2PT on stray fragments, this one on real output. It comes
        // from the stepwise version, so the input does not depend on PT2HTML.
        const QString html = stepwisePT2HTML(text, true);
        ASSERT_EQ(tarrow.HTML2PT(html), stepwiseHTML2PT(html)) << bytes.data();
    }
}

TEST(ColConv, NamesAndNumbers) {
    // The numbers hold blue in the high byte and red in the low one: Red is 0x0000FF and Blue
    // 0xFF0000, the reverse of the HTML order.
    const std::pair<const char*, quint32> table[] = {
        {"Black", 0x000000},  {"Maroon", 0x000080},  {"Green", 0x008000}, {"Olive", 0x008080},
        {"Navy", 0x800000},   {"Purple", 0x800080},  {"Teal", 0x808000},  {"Grey", 0x808080},
        {"Silver", 0xC0C0C0}, {"Red", 0x0000FF},     {"Lime", 0x00FF00},  {"Yellow", 0x00FFFF},
        {"Blue", 0xFF0000},   {"Fuchsia", 0xFF00FF}, {"Aqua", 0xFFFF00},  {"White", 0xFFFFFF},
    };
    const Tarrow tarrow;
    for (const auto& [name, number] : table) {
        const std::optional<quint32> result = tarrow.ColConv(name);
        ASSERT_TRUE(result.has_value()) << name;
        EXPECT_EQ(*result, number) << name;
    }
    // Names must match in case and spelling, with no spaces trimmed; anything else gives no value
    // rather than a default colour.
    for (const char* other : {"navy", "NAVY", "Gray", "", " Navy", "Navy ", "Orange"})
        EXPECT_FALSE(tarrow.ColConv(other).has_value()) << '"' << other << '"';
}

// The environment belongs to the whole process, so the variables are set afresh before each test
// and removed after it.
class Env2Str : public ::testing::Test {
protected:
    void SetUp() override {
        qputenv("TARROW_TEST_HOME", "/home/ann");
        qputenv("TARROW_TEST_REF", "%TARROW_TEST_HOME%");
        qputenv("TARROW_TEST_EQ", "X=Y");
        qputenv("TARROW_TEST_UTF8", "caf\xc3\xa9");
        // These two must be missing for the cases that expect an empty result, whatever
        // environment the tests were started from.
        qunsetenv("TARROW_TEST_UNSET");
        qunsetenv("tarrow_test_home");
    }
    void TearDown() override {
        for (const char* name :
             {"TARROW_TEST_HOME", "TARROW_TEST_REF", "TARROW_TEST_EQ", "TARROW_TEST_UTF8"})
            qunsetenv(name);
    }
};

TEST_F(Env2Str, Cases) {
    // A lone sign, or a pair with spaces between, stays; an unset or empty name vanishes with its
    // signs. The value of TARROW_TEST_REF is not expanded by itself, but a later
    // %TARROW_TEST_HOME% in the text also replaces the one that value brought in. TARROW_TEST_EQ=X
    // must find nothing, though the entry TARROW_TEST_EQ=X=Y begins with that name and an equals
    // sign.
    const TextCase cases[] = {
        {"", ""},
        {"no signs", "no signs"},
        {"a%TARROW_TEST_UNSET%b", "ab"},
        {"50% off", "50% off"},
        {"a %b c% d", "a %b c% d"},
        {"%TARROW_TEST_HOME%", "/home/ann"},
        {"%TARROW_TEST_HOME%/x:%TARROW_TEST_HOME%/y", "/home/ann/x:/home/ann/y"},
        {"100% sure, %TARROW_TEST_HOME%", "100% sure, /home/ann"},
        {"%tarrow_test_home%", ""},
        {"%TARROW_TEST_HOME", "%TARROW_TEST_HOME"},
        {"a%%b%%c", "abc"},
        {"%%%", "%"},
        {"%TARROW_TEST_REF%", "%TARROW_TEST_HOME%"},
        {"%TARROW_TEST_REF% %TARROW_TEST_HOME%", "/home/ann /home/ann"},
        {"[%TARROW_TEST_EQ=X%]", "[]"},
        {"%TARROW_TEST_UTF8%", "caf\xc3\xa9"},
        {"%TARROW_TEST_HOME%%TARROW_TEST_HOME%", "/home/ann/home/ann"},
    };
    const Tarrow tarrow;
    for (const TextCase& c : cases)
        EXPECT_EQ(tarrow.Env2Str(QString::fromUtf8(c.input)), QString::fromUtf8(c.expected))
            << "input: " << c.input;

    // A lone surrogate would be taken for the replacement character, another variable's name.
    qputenv("\xef\xbf\xbd", "replacement");
    EXPECT_EQ(tarrow.Env2Str(QStringLiteral("[%") + QChar(0xD800) + QStringLiteral("%]")),
              QStringLiteral("[]"));
    // Done here because TearDown does not know this name; EXPECT_EQ lets the test go on to this
    // line even when it fails.
    qunsetenv("\xef\xbf\xbd");
}

} // namespace
