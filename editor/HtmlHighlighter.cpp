// SPDX-License-Identifier: GPL-3.0-or-later
#include "editor/HtmlHighlighter.h"

#include "editor/SpellCheck.h"

#include <QElapsedTimer>
#include <QTextDocument>
#include <QTextLayout>

#include <algorithm>
#include <cmath>

namespace inkwick {

namespace {

// The relative luminance and contrast ratio of the web's accessibility guidelines.
double luminance(const QColor& colour) {
    const auto linear = [](double c) {
        return c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
    };
    const QColor rgb = colour.toRgb();
    return 0.2126 * linear(rgb.redF()) + 0.7152 * linear(rgb.greenF()) +
           0.0722 * linear(rgb.blueF());
}

double contrast(const QColor& a, const QColor& b) {
    const double la = luminance(a);
    const double lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// A colour of the hue that reads on the background: it starts at the lightness of the text
// colour and moves away from the background until the contrast is reached (or as far as
// it goes on a middle grey).
QColor readable(int hue, double saturation, const QColor& text, const QColor& background,
                double wanted) {
    // White stands out more from a dark background than black does.
    const bool darkBackground =
        contrast(background, Qt::white) > contrast(background, QColor(Qt::black));
    const double step = darkBackground ? 0.02 : -0.02;
    double lightness = std::clamp(double(text.toHsl().lightnessF()), 0.3, 0.7);
    QColor best = QColor::fromHslF(hue / 360.0, saturation, lightness);
    for (;;) {
        const QColor colour = QColor::fromHslF(hue / 360.0, saturation, lightness);
        if (contrast(colour, background) > contrast(best, background))
            best = colour;
        if (contrast(colour, background) >= wanted)
            return colour;
        lightness += step;
        if (lightness < 0 || lightness > 1)
            return best;
    }
}

QColor mixed(const QColor& a, const QColor& b, double share) {
    const QColor x = a.toRgb();
    const QColor y = b.toRgb();
    return QColor::fromRgbF(x.redF() + (y.redF() - x.redF()) * share,
                            x.greenF() + (y.greenF() - x.greenF()) * share,
                            x.blueF() + (y.blueF() - x.blueF()) * share);
}

} // namespace

HtmlHighlighter::HtmlHighlighter(QObject* parent) : QSyntaxHighlighter(parent) {
    m_slice.setSingleShot(true);
    m_slice.setInterval(0);
    connect(&m_slice, &QTimer::timeout, this, &HtmlHighlighter::colourSlice);
    setColours(Qt::black, Qt::white);
}

HtmlHighlighter::~HtmlHighlighter() {
    // The document's signals must not reach the part of this object that is gone.
    attach(nullptr);
}

HtmlHighlighter::Colours HtmlHighlighter::coloursFor(const QColor& text, const QColor& background) {
    constexpr double Wanted = 4.5;
    Colours c;
    c.parts[static_cast<int>(HtmlPart::Tag)] = readable(215, 0.7, text, background, Wanted);
    c.parts[static_cast<int>(HtmlPart::AttributeName)] =
        readable(28, 0.75, text, background, Wanted);
    c.parts[static_cast<int>(HtmlPart::AttributeValue)] =
        readable(130, 0.6, text, background, Wanted);
    c.parts[static_cast<int>(HtmlPart::Reference)] = readable(290, 0.55, text, background, Wanted);
    c.parts[static_cast<int>(HtmlPart::CData)] = readable(52, 0.8, text, background, Wanted);
    c.parts[static_cast<int>(HtmlPart::Script)] = readable(180, 0.65, text, background, Wanted);
    // Comments step back: the text colour part of the way to the background, as long as it
    // still reads.
    double share = 0.4;
    QColor comment = mixed(text, background, share);
    while (share > 0 && contrast(comment, background) < 3.0)
        comment = mixed(text, background, share -= 0.05);
    c.parts[static_cast<int>(HtmlPart::Comment)] = comment;
    c.misspelt = readable(0, 0.85, text, background, 3.0);
    return c;
}

void HtmlHighlighter::setColours(const QColor& text, const QColor& background) {
    const Colours colours = coloursFor(text, background);
    for (int i = 0; i < HtmlPartCount; ++i) {
        QTextCharFormat format;
        format.setForeground(colours.parts[i]);
        m_formats[i] = format;
    }
    m_misspelt = QTextCharFormat();
    m_misspelt.setUnderlineStyle(QTextCharFormat::SpellCheckUnderline);
    m_misspelt.setUnderlineColor(colours.misspelt);
    refresh();
}

void HtmlHighlighter::attach(QTextDocument* document) {
    if (m_document == document)
        return;
    if (m_document)
        disconnect(m_document, nullptr, this, nullptr);
    m_pending.reset();
    m_slice.stop();
    m_document = document;
    // Seen before the highlighter's own handler, so a large change is known as such there.
    if (m_document)
        connect(m_document, &QTextDocument::contentsChange, this,
                &HtmlHighlighter::documentChanged);
    {
        const QSignalBlocker quiet(QSyntaxHighlighter::document());
        QSyntaxHighlighter::setDocument(nullptr);
    }
    follow();
}

void HtmlHighlighter::setColouring(bool on) {
    if (m_colouring == on)
        return;
    m_colouring = on;
    follow();
    refresh();
}

void HtmlHighlighter::setSpellCheck(SpellCheck* check) {
    if (m_spell)
        disconnect(m_spell, nullptr, this, nullptr);
    m_spell = check;
    if (m_spell)
        connect(m_spell, &SpellCheck::changed, this, [this] {
            follow();
            refresh();
        });
    follow();
    refresh();
}

bool HtmlHighlighter::active() const {
    return m_document && (m_colouring || (m_spell && m_spell->isActive()));
}

void HtmlHighlighter::follow() {
    QTextDocument* wanted = active() ? m_document.data() : nullptr;
    if (document() == wanted)
        return;
    if (wanted) {
        // Taking up a document colours it whole: in the background when it is large.
        if (wanted->characterCount() > LargeChange)
            addPending(0, wanted->characterCount() - 1);
    } else {
        m_pending.reset();
        m_slice.stop();
    }
    // Colours change no text: the documents stay quiet meanwhile, or what follows the
    // entry's text (the draft, the live preview) would take them for typing.
    const QSignalBlocker quietOld(document());
    const QSignalBlocker quietNew(wanted);
    QSyntaxHighlighter::setDocument(wanted);
    if (wanted)
        rehighlight(); // now, and quietly, not on the base class's timer
}

void HtmlHighlighter::refresh() {
    QTextDocument* doc = document();
    if (!doc)
        return;
    if (doc->characterCount() > LargeChange) {
        addPending(0, doc->characterCount() - 1);
    } else {
        const QSignalBlocker quiet(doc);
        rehighlight();
    }
}

void HtmlHighlighter::documentChanged(int from, int, int added) {
    QTextDocument* doc = document();
    if (added <= LargeChange || !doc)
        return;
    addPending(from, from + added);
    // The base class would now colour the whole change before the box takes the next key;
    // its handler is taken off for this one change and put back behind this one, where the
    // signal that is under way no longer reaches it.
    disconnect(doc, SIGNAL(contentsChange(int, int, int)), this,
               SLOT(_q_reformatBlocks(int, int, int)));
    connect(doc, SIGNAL(contentsChange(int, int, int)), this,
            SLOT(_q_reformatBlocks(int, int, int)));
}

void HtmlHighlighter::addPending(int from, int to) {
    QTextDocument* doc = m_document;
    if (!doc)
        return;
    const int last = doc->characterCount() - 1;
    from = std::clamp(from, 0, last);
    to = std::clamp(to, from, last);
    if (m_pending) {
        from = std::min(from, m_pending->selectionStart());
        to = std::max(to, m_pending->selectionEnd());
    }
    QTextCursor region(doc);
    region.setPosition(doc->findBlock(from).position());
    region.setPosition(to, QTextCursor::KeepAnchor);
    m_pending = region;
    m_slice.start();
}

bool HtmlHighlighter::pendingHolds(int position) const {
    return m_pending && position >= m_pending->selectionStart() &&
           position <= m_pending->selectionEnd();
}

void HtmlHighlighter::colourSlice() {
    QTextDocument* doc = document();
    if (!m_pending || !doc) {
        m_pending.reset();
        return;
    }
    QElapsedTimer clock;
    clock.start();
    QTextBlock first = doc->findBlock(m_pending->selectionStart());
    QTextBlock block = first;
    int lines = 0;
    for (; lines < m_sliceLines && block.isValid() && block.position() <= m_pending->selectionEnd();
         ++lines, block = block.next()) {
        // A state no line has makes every line of the slice count as changed, so one pass
        // over the first goes on through all of them.
        block.setUserState(-2);
    }
    const int end = m_pending->selectionEnd();
    if (!block.isValid() || block.position() > end) {
        m_pending.reset();
    } else {
        QTextCursor rest(doc);
        rest.setPosition(block.position());
        rest.setPosition(end, QTextCursor::KeepAnchor);
        m_pending = rest;
    }
    {
        const QSignalBlocker quiet(doc);
        rehighlightBlock(first);
    }
    // About four milliseconds a slice, so typing goes on between them: the next slice takes
    // as many lines as this one's speed allows.
    constexpr double SliceMs = 4.0;
    const double took = std::max(clock.nsecsElapsed() / 1e6, 0.05);
    m_sliceLines = std::clamp(static_cast<int>(lines * SliceMs / took), 20, 20000);
    if (m_pending)
        m_slice.start();
}

void HtmlHighlighter::finishPending() {
    while (m_pending) {
        m_slice.stop();
        colourSlice();
    }
}

void HtmlHighlighter::highlightBlock(const QString& text) {
    const QTextBlock block = currentBlock();
    if (pendingHolds(block.position())) {
        // Not reached by the background yet: it keeps what it shows, and its state.
        for (const QTextLayout::FormatRange& range : block.layout()->formats())
            setFormat(range.start, range.length, range.format);
        return;
    }
    const bool spelling = m_spell && m_spell->isActive();
    m_spans.clear();
    m_words.clear();
    const int state =
        HtmlScanner::scanLine(text, previousBlockState(), m_colouring ? &m_spans : nullptr,
                              spelling ? &m_words : nullptr);
    for (const HtmlSpan& span : m_spans)
        setFormat(span.start, span.length, m_formats[static_cast<int>(span.part)]);
    for (const HtmlWord& word : m_words) {
        if (m_spell->isCorrect(word.text))
            continue;
        // Under the word, over whatever colour its references have.
        for (int i = word.start; i < word.start + word.length; ++i) {
            QTextCharFormat f = format(i);
            f.merge(m_misspelt);
            setFormat(i, 1, f);
        }
    }
    setCurrentBlockState(state);
}

std::optional<HtmlWord> HtmlHighlighter::misspeltWordAt(int position) const {
    const QTextDocument* doc = m_document;
    if (!doc || !m_spell || !m_spell->isActive())
        return std::nullopt;
    const QTextBlock block = doc->findBlock(position);
    if (!block.isValid())
        return std::nullopt;
    const QTextBlock before = block.previous();
    std::vector<HtmlWord> words;
    HtmlScanner::scanLine(block.text(), before.isValid() ? before.userState() : HtmlScanner::Start,
                          nullptr, &words);
    const int offset = position - block.position();
    for (HtmlWord& word : words) {
        if (offset >= word.start && offset <= word.start + word.length) {
            if (m_spell->isCorrect(word.text))
                return std::nullopt;
            word.start += block.position();
            return word;
        }
    }
    return std::nullopt;
}

} // namespace inkwick
