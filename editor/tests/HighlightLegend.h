// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "editor/HtmlHighlighter.h"

#include <QCoreApplication>
#include <QPlainTextDocumentLayout>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextLayout>

namespace inkwick::test {

// A document as the entry box holds it, with a highlighter on it, read back as one legend
// character per position: . text, t tag, n attribute name, v attribute value, r reference,
// c comment, d CDATA section, s script or style content, and ~ under a misspelt word
// (whatever its colour).
struct Highlighted {
    explicit Highlighted(const QString& text, bool empty = false) {
        document.setDocumentLayout(new QPlainTextDocumentLayout(&document));
        if (!empty)
            document.setPlainText(text);
        highlighter.attach(&document);
        settle();
    }

    void settle() {
        QCoreApplication::processEvents();
        highlighter.finishPending();
    }

    QChar legendAt(const QList<QTextLayout::FormatRange>& ranges, int i) const {
        for (const QTextLayout::FormatRange& r : ranges) {
            if (i < r.start || i >= r.start + r.length)
                continue;
            if (r.format.underlineStyle() == QTextCharFormat::SpellCheckUnderline)
                return u'~';
            const char* legend = "tnvrcds";
            for (int p = 0; p < HtmlPartCount; ++p) {
                if (r.format.foreground() ==
                    highlighter.partFormat(static_cast<HtmlPart>(p)).foreground())
                    return QLatin1Char(legend[p]);
            }
            return u'?';
        }
        return u'.';
    }

    QString legendOf(const QTextBlock& block) const {
        QString line;
        const QList<QTextLayout::FormatRange> ranges = block.layout()->formats();
        for (int i = 0; i < block.length() - 1; ++i)
            line += legendAt(ranges, i);
        return line;
    }

    QString legend() const {
        QStringList lines;
        for (QTextBlock b = document.begin(); b.isValid(); b = b.next())
            lines << legendOf(b);
        return lines.join(u'\n');
    }

    // The legend of line n when the lines are coloured one by one in a document of their own.
    static QString legendOfLine(const QStringList& lines, int n) {
        Highlighted alone(lines.mid(0, n + 1).join(u'\n'));
        return alone.legendOf(alone.document.lastBlock());
    }

    // The misspelt words, in order.
    QStringList misspelt() const {
        QStringList words;
        for (QTextBlock b = document.begin(); b.isValid(); b = b.next()) {
            const QString marks = legendOf(b);
            for (qsizetype i = 0; i < marks.size(); ++i) {
                if (marks[i] != u'~')
                    continue;
                qsizetype end = i;
                while (end < marks.size() && marks[end] == u'~')
                    ++end;
                words << b.text().mid(i, end - i);
                i = end;
            }
        }
        return words;
    }

    QTextDocument document;
    HtmlHighlighter highlighter;
};

} // namespace inkwick::test
