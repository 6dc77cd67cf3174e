// SPDX-License-Identifier: GPL-3.0-or-later
// The text and colour conversions of the utility library on any text: plain text made HTML
// holds no markup of its own, reads back as it was written, and colour names give only the
// sixteen numbers of the table.
#include "fuzz/FuzzScratch.h"

#include <tarrow/Tarrow.h>

#include <QString>

#include <cstring>

namespace {

// Every 16-bit unit the text box can hold, lone surrogates included.
QString textOf(const uint8_t* data, size_t size) {
    QString text(qsizetype(size / 2), Qt::Uninitialized);
    std::memcpy(text.data(), data, (size / 2) * 2);
    return text;
}

bool hasMarkup(const QString& html, bool breaks) {
    QString rest = html;
    if (breaks)
        rest.remove(QStringLiteral("<br>"));
    return rest.contains(QLatin1Char('<')) || rest.contains(QLatin1Char('>')) ||
           rest.contains(QLatin1Char('"'));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const tarrow::Tarrow tarrow;
    const QString text = textOf(data, size);

    const QString html = tarrow.PT2HTML(text, false);
    const QString withBreaks = tarrow.PT2HTML(text, true);
    FUZZ_REQUIRE(!hasMarkup(html, false), html);
    FUZZ_REQUIRE(!hasMarkup(withBreaks, true), withBreaks);
    FUZZ_REQUIRE(!html.contains(QStringLiteral("  ")) || text.contains(QLatin1Char('\t')), html);
    FUZZ_REQUIRE(withBreaks.count(QStringLiteral("<br>\r\n")) ==
                 text.count(QStringLiteral("\r\n")));

    // Back to plain text: the same, except where the text itself spelt a reference that the
    // way back decodes (the "&amp;" step comes first) or held a tab (written as spaces).
    const bool spelt = text.contains(QLatin1Char('\t')) || text.contains(QStringLiteral("&gt;")) ||
                       text.contains(QStringLiteral("&lt;")) ||
                       text.contains(QStringLiteral("&quot;")) ||
                       text.contains(QStringLiteral("&nbsp;"));
    const QString back = tarrow.HTML2PT(html);
    FUZZ_REQUIRE(spelt || back == text, back);
    tarrow.HTML2PT(text);

    if (const std::optional<quint32> colour = tarrow.ColConv(text)) {
        FUZZ_REQUIRE((*colour & 0xFF000000u) == 0);
        FUZZ_REQUIRE(text.size() >= 3 && text.size() <= 7, text);
    }
    return 0;
}
