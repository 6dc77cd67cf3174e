// SPDX-License-Identifier: GPL-3.0-or-later
#include "publish/EntryHeading.h"

#include <QRegularExpression>

#include <array>
#include <utility>

namespace inkwick {

namespace {

// The names of HTML's Latin-1 characters from U+00A0 on, and the typographic ones writers use.
constexpr std::array<const char*, 96> Latin1Names = {
    "nbsp",   "iexcl",  "cent",   "pound",  "curren", "yen",    "brvbar", "sect",   "uml",
    "copy",   "ordf",   "laquo",  "not",    "shy",    "reg",    "macr",   "deg",    "plusmn",
    "sup2",   "sup3",   "acute",  "micro",  "para",   "middot", "cedil",  "sup1",   "ordm",
    "raquo",  "frac14", "frac12", "frac34", "iquest", "Agrave", "Aacute", "Acirc",  "Atilde",
    "Auml",   "Aring",  "AElig",  "Ccedil", "Egrave", "Eacute", "Ecirc",  "Euml",   "Igrave",
    "Iacute", "Icirc",  "Iuml",   "ETH",    "Ntilde", "Ograve", "Oacute", "Ocirc",  "Otilde",
    "Ouml",   "times",  "Oslash", "Ugrave", "Uacute", "Ucirc",  "Uuml",   "Yacute", "THORN",
    "szlig",  "agrave", "aacute", "acirc",  "atilde", "auml",   "aring",  "aelig",  "ccedil",
    "egrave", "eacute", "ecirc",  "euml",   "igrave", "iacute", "icirc",  "iuml",   "eth",
    "ntilde", "ograve", "oacute", "ocirc",  "otilde", "ouml",   "divide", "oslash", "ugrave",
    "uacute", "ucirc",  "uuml",   "yacute", "thorn",  "yuml"};

// These code points do not follow one another, so each name carries its own, unlike the table
// above, where the place in the list gives the character.
constexpr std::pair<const char*, char32_t> OtherNames[] = {
    {"amp", u'&'},     {"lt", u'<'},       {"gt", u'>'},       {"quot", u'"'},
    {"apos", u'\''},   {"ndash", 0x2013},  {"mdash", 0x2014},  {"lsquo", 0x2018},
    {"rsquo", 0x2019}, {"sbquo", 0x201A},  {"ldquo", 0x201C},  {"rdquo", 0x201D},
    {"bdquo", 0x201E}, {"hellip", 0x2026}, {"bull", 0x2022},   {"euro", 0x20AC},
    {"trade", 0x2122}, {"OElig", 0x152},   {"oelig", 0x153},   {"Scaron", 0x160},
    {"scaron", 0x161}, {"Yuml", 0x178},    {"thinsp", 0x2009}, {"ensp", 0x2002},
    {"emsp", 0x2003},  {"dagger", 0x2020}, {"prime", 0x2032},  {"minus", 0x2212}};

// The character a reference's body ("eacute", "#233", "#xE9") stands for; 0 when unknown.
char32_t characterOf(QStringView body) {
    // Numeric references: "#233" is read from its second character in base 10, "#xE9" from its
    // third in base 16, and both give 233. A number too large for toUInt clears ok and counts as
    // unknown.
    if (body.startsWith(u'#')) {
        const bool hex = body.size() > 1 && (body.at(1) == u'x' || body.at(1) == u'X');
        bool ok = false;
        const uint code = body.mid(hex ? 2 : 1).toUInt(&ok, hex ? 16 : 10);
        // What XML cannot hold is no character of a title.
        if (!ok || code > 0x10FFFF || (code < 0x20 && code != 9 && code != 10 && code != 13) ||
            (code >= 0xD800 && code <= 0xDFFF) || code == 0xFFFE || code == 0xFFFF)
            return 0;
        return code;
    }
    // The index is the distance from U+00A0: "copy" stands at index 9 and gives 0xA9. A name
    // added, dropped or moved in that table would shift the characters of those behind it. The
    // comparison minds case, which keeps "Eacute" and "eacute" apart.
    for (std::size_t i = 0; i < Latin1Names.size(); ++i) {
        if (body == QLatin1String(Latin1Names[i]))
            return 0xA0 + static_cast<char32_t>(i);
    }
    for (const auto& [name, code] : OtherNames) {
        if (body == QLatin1String(name))
            return code;
    }
    return 0;
}

QString decoded(const QString& text) {
    static const QRegularExpression reference(
        QStringLiteral("&(#[0-9]+|#[xX][0-9a-fA-F]+|[A-Za-z][A-Za-z0-9]*);"));
    QString out;
    qsizetype done = 0;
    // One pass over the original text; what has been decoded is not looked at again, so "&amp;lt;"
    // becomes "&lt;" and not "<".
    for (const QRegularExpressionMatch& m : reference.globalMatch(text)) {
        const char32_t c = characterOf(m.capturedView(1));
        // done stays where it is on this path, so the unknown reference is copied along with the
        // next stretch of text or with the rest at the end.
        if (c == 0)
            continue; // a name not known here stays as typed
        out += QStringView(text).mid(done, m.capturedStart() - done);
        out += QString::fromUcs4(&c, 1);
        done = m.capturedEnd();
    }
    out += QStringView(text).mid(done);
    return out;
}

} // namespace

QString EntryHeading::firstOf(const QString& entry) {
    // The closing tag must have the level of the opening one, through the back reference, and the
    // shortest content wins, so an <h2> ends at the first </h2>. A heading may run over several
    // lines.
    static const QRegularExpression heading(
        QStringLiteral("<h([1-6])(?:\\s[^>]*)?>(.*?)</h\\1\\s*>"),
        QRegularExpression::CaseInsensitiveOption | QRegularExpression::DotMatchesEverythingOption);
    static const QRegularExpression tag(QStringLiteral("<[^>]*>"));
    const QRegularExpressionMatch m = heading.match(entry);
    if (!m.hasMatch())
        return QString();
    QString text = m.captured(2);
    // Tags go before references are decoded. In the other order a typed "&lt;b&gt;" would turn
    // into "<b>" and be removed as a tag.
    text.remove(tag);
    // Blanks are run together last, so that a decoded no-break space counts as white space too. A
    // heading of nothing but tags and blanks ends up empty, and itemTitle then gives the date
    // alone.
    return decoded(text).simplified();
}

QString EntryHeading::itemTitle(const QString& date, const QString& entry) {
    const QString heading = firstOf(entry);
    if (heading.isEmpty())
        return date;
    QString escaped = heading;
    // The ampersand goes first; later it would also change the ones that "&lt;" and "&gt;" bring
    // in. "Q&A <1>" becomes "Q&amp;A &lt;1&gt;". The date is joined as it comes, so it has to be
    // XML text already.
    escaped.replace(u'&', QStringLiteral("&amp;"));
    escaped.replace(u'<', QStringLiteral("&lt;"));
    escaped.replace(u'>', QStringLiteral("&gt;"));
    return date + QStringLiteral(": ") + escaped;
}

} // namespace inkwick
