// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "editor/HtmlScanner.h"

#include <QColor>
#include <QPointer>
#include <QSyntaxHighlighter>
#include <QTextCharFormat>
#include <QTextCursor>
#include <QTimer>

#include <array>
#include <optional>
#include <vector>

namespace inkwick {

class SpellCheck;

// Colours the entry's HTML (tags, attribute names and values, character references,
// comments, CDATA sections, the content of scripts and style sheets) and puts a wavy line under
// misspelt words of the text. Comments, tags and quoted values that go on over several lines are
// followed through the block states.
//
// A large change (a saved entry loaded, a long text pasted) is coloured in the background,
// a slice at a time from its top, so the box takes it as fast as a plain one; meanwhile the
// lines not yet reached keep what they showed. Everything else is coloured as it is typed.
class HtmlHighlighter : public QSyntaxHighlighter {
    Q_OBJECT
public:
    explicit HtmlHighlighter(QObject* parent = nullptr);
    ~HtmlHighlighter() override;

    // Starts colouring a document (null: none).
    void attach(QTextDocument* document);

    // The colours of the parts follow the text and background colours of the box.
    struct Colours {
        std::array<QColor, HtmlPartCount> parts;
        QColor misspelt;
    };
    static Colours coloursFor(const QColor& text, const QColor& background);
    void setColours(const QColor& text, const QColor& background);

    // The colouring of HTML can be turned off; the spelling check goes on as it is set.
    void setColouring(bool on);
    bool colouring() const { return m_colouring; }
    // Null, or a check without a dictionary: no words are underlined.
    void setSpellCheck(SpellCheck* check);

    // The formats as they are applied.
    QTextCharFormat partFormat(HtmlPart part) const { return m_formats[static_cast<int>(part)]; }
    QTextCharFormat misspeltFormat() const { return m_misspelt; }

    // The misspelt word at a position of the document, with its start in the document.
    std::optional<HtmlWord> misspeltWordAt(int position) const;

    // Colours everything again (the dictionary or the colours changed), in the background
    // when the document is large.
    void refresh();
    // Does now whatever the background still has to do.
    void finishPending();
    bool hasPending() const { return m_pending.has_value(); }

    // A change of more characters than this is coloured in the background.
    static constexpr int LargeChange = 64 * 1024;

protected:
    void highlightBlock(const QString& text) override;

private:
    void documentChanged(int from, int removed, int added);
    void addPending(int from, int to);
    void colourSlice();
    bool pendingHolds(int position) const;
    // Whether there is anything to show; when not, the highlighter lets the document go.
    bool active() const;
    void follow();

    QPointer<QTextDocument> m_document;
    bool m_colouring = true;
    QPointer<SpellCheck> m_spell;
    std::array<QTextCharFormat, HtmlPartCount> m_formats;
    QTextCharFormat m_misspelt;

    // What the background has still to colour: a selection the document keeps in place.
    std::optional<QTextCursor> m_pending;
    QTimer m_slice;
    int m_sliceLines = 40; // lines in the next slice: the first about a screen

    std::vector<HtmlSpan> m_spans;
    std::vector<HtmlWord> m_words;
};

} // namespace inkwick
