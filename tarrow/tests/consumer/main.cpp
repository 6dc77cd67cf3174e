// SPDX-License-Identifier: LGPL-2.1-or-later
// Uses the installed library as any program would: its public header, one conversion, and
// an error thrown inside the library and caught here.
#include <tarrow/Tarrow.h>

#include <cstdio>

int main() {
    const tarrow::Tarrow tarrow{};
    const QString html = tarrow.PT2HTML(QStringLiteral("a <b> & \"c\"  d\r\n"), true);
    if (html != QStringLiteral("a &lt;b&gt; &amp; &quot;c&quot;&nbsp; d<br>\r\n")) {
        std::fprintf(stderr, "PT2HTML gave: %s\n", qPrintable(html));
        return 1;
    }
    try {
        tarrow.FileModified(QStringLiteral("/nonexistent/tarrow-consumer"));
        std::fprintf(stderr, "FileModified of a missing file did not fail\n");
        return 1;
    } catch (const tarrow::Error& e) {
        std::printf("caught: %s\n", e.what());
    }
    std::printf("%s\n", qPrintable(html.trimmed()));
    return 0;
}
