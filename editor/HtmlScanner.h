// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <QStringView>

#include <vector>

namespace inkwick {

// The parts of HTML source that the editor colours.
enum class HtmlPart {
    Tag,            // "<", "</", the element's name, "=", ">" and "/>"
    AttributeName,  // href
    AttributeValue, // "x.htm", with its quotes
    Reference,      // &amp; &#233; &#x41;
    Comment,        // <!-- ... -->
    CData,          // <![CDATA[ ... ]]>
    Script,         // what <script> and <style> hold, which is no HTML
};
inline constexpr int HtmlPartCount = 7;

struct HtmlSpan {
    int start = 0;
    int length = 0;
    HtmlPart part = HtmlPart::Tag;
};

// A word of the text for the spelling check: where it stands in the line, and the word
// itself, with the letters of character references in it written out ("caf&eacute;" is
// "café") and typographic apostrophes made plain.
struct HtmlWord {
    int start = 0;
    int length = 0;
    QString text;
};

// Reads HTML one line at a time, as a syntax highlighter sees it. What is open at the end of
// a line (a comment, a CDATA section, a tag, a quoted value, the inside of <code>, <pre>,
// <script> or <style>) goes on in the next one through the state number that scanLine
// returns; a line scanned with the state of the line before gives the same parts as a scan
// of the whole text. What <script> and <style> hold runs to their end tag, whatever it looks
// like: "a<b" in a script opens no tag.
//
// Words are those of the text only: never tag names, attributes, references, comments, web
// or mail addresses, words with digits, words in capitals, single letters, or anything inside
// <code>, <pre>, <script> or <style>.
class HtmlScanner {
public:
    // The state of the first line (any negative number counts as this too).
    static constexpr int Start = 0;
    // The state inside a tag after its name, where attributes come; the HTML check goes on
    // from here past a value it has read to its true end.
    static constexpr int InsideTag = 2;

    // Scans one line. Either list may be null when its part is not wanted; both are appended
    // to. Returns the state at the end of the line.
    static int scanLine(QStringView line, int state, std::vector<HtmlSpan>* spans,
                        std::vector<HtmlWord>* words);
};

} // namespace inkwick
