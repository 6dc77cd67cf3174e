// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

#include <vector>

namespace inkwick {

// What the check finds in an entry's HTML: the faults that a browser forgives but that leave
// a page invalid, or a feed reader showing something else than the writer meant.
enum class HtmlFault {
    BareLessThan,  // a "<" that starts no tag: "3 < 4", "x<y"
    BareAmpersand, // a "&" that starts no character reference: "Tom & Jerry"
    LeftOpen,      // an element still open where its parent closes, or at the end
    StrayClosing,  // a closing tag with no opening one
    BareQuote,     // a '"' inside a value quoted with '"'
};

// One fault: where it stands (1-based line, and the start and length of the characters to
// mark, in the entry's positions with CR LF counting two), what it is and how Fix mends it.
struct HtmlFinding {
    int line = 0;
    int start = 0;
    int length = 0;
    HtmlFault fault = HtmlFault::BareLessThan;
    QString what;
    QString fix;
};

// The check of an entry before it is published, over the editor's HTML scanner: the scanner
// reads the tags, values and references as the colouring shows them, this keeps the open
// elements and reads what lies between. Elements whose closing tag HTML lets a writer leave
// out (p, li, td, ...) and empty ones (br, img, ...) are never reported as left open; inside
// script and style nothing but their closing tag counts.
class HtmlCheck {
public:
    static std::vector<HtmlFinding> findings(const QString& text);
    // The text with every finding mended: bare characters written as references, open
    // elements closed where their parent closes or at the end, stray closing tags removed.
    // The mended text has no findings.
    static QString fixed(const QString& text);
    // The findings as the dialog lists them, one line each ("Line 3: ... - ..."), at most
    // `shown` of them and a last line that says how many more there are.
    static QString listed(const std::vector<HtmlFinding>& findings, int shown = 12);
};

} // namespace inkwick
