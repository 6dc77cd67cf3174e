// SPDX-License-Identifier: GPL-3.0-or-later
#include "editor/EditorCommands.h"

#include "core/HtmlAttribute.h"

#include <tarrow/Tarrow.h>

namespace inkwick {

namespace {
const QString CrLf = QStringLiteral("\r\n");
const QString Quote = QStringLiteral("\"");

// The selection as one line: breaks become spaces, outer spaces go.
QString oneLine(const QString& selected) {
    QString text = selected;
    // Selected text comes with CR LF breaks, so replacing the pair covers each of them. A
    // selection of only breaks and spaces ends up empty after the trimming below.
    text.replace(CrLf, QStringLiteral(" "));
    // Only spaces are trimmed, as the menu caption and the search want; tabs stay.
    qsizetype from = 0;
    qsizetype to = text.size();
    while (from < to && text.at(from) == u' ')
        ++from;
    // The check against from stops this loop when the text is all spaces: both ends meet and mid()
    // gives an empty string.
    while (to > from && text.at(to - 1) == u' ')
        --to;
    return text.mid(from, to - from);
}
} // namespace

// Only references are kept, so the entry, the Ui and the converter must outlive this object.
EditorCommands::EditorCommands(EntryBox& entry, Ui& ui, const tarrow::Tarrow& tarrow)
    : m_entry(entry), m_ui(ui), m_tarrow(tarrow) {}

void EditorCommands::InsertTag(const QString& tag, const QString& attributes) {
    EditBlock block(m_entry);
    // A double-click selects a word with its trailing space; keep that space outside.
    const QString selected = m_entry.selText();
    // Only one trailing space is left out, and a selection that is just one space is wrapped as it
    // is.
    if (selected.size() > 1 && selected.endsWith(u' '))
        m_entry.setSelLength(m_entry.selLength() - 1);

    // Read before the replacement, which moves the caret behind the new text.
    const int start = m_entry.selStart();
    const QString text = m_entry.selText();
    m_entry.setSelText(QStringLiteral("<") + tag + attributes + QStringLiteral(">") + text +
                       QStringLiteral("</") + tag + QStringLiteral(">"));
    // Puts the caret just before the closing tag; the 2 stands for the "<" and ">" of the opening
    // tag. With "word" selected at 10 and tag b, 10 + 4 + 1 + 0 + 2 = 17, right after "<b>word".
    // With nothing selected, the caret lands between the tags, ready for typing.
    m_entry.setSelStart(start + static_cast<int>(text.size() + tag.size() + attributes.size()) + 2);
    m_entry.setFocus();
}

void EditorCommands::cmdBold() {
    InsertTag(QStringLiteral("b"));
}
void EditorCommands::cmdItalic() {
    InsertTag(QStringLiteral("i"));
}
void EditorCommands::cmdUnderline() {
    InsertTag(QStringLiteral("u"));
}
void EditorCommands::cmdLeft() {
    InsertTag(QStringLiteral("p"));
}
void EditorCommands::cmdCentre() {
    InsertTag(QStringLiteral("p"),
              QStringLiteral(" align=") + Quote + QStringLiteral("center") + Quote);
}
void EditorCommands::cmdRight() {
    InsertTag(QStringLiteral("p"),
              QStringLiteral(" align=") + Quote + QStringLiteral("right") + Quote);
}
void EditorCommands::cmdSub() {
    InsertTag(QStringLiteral("sub"));
}
void EditorCommands::cmdSup() {
    InsertTag(QStringLiteral("sup"));
}

void EditorCommands::title(const QString& element, const QString& windowTitle,
                           const QString& prompt) {
    // A new entry asks for its first title before the window has been shown.
    m_ui.showMainWindow();
    const QString answer = m_ui.prompt(windowTitle, prompt, m_entry.selText());
    if (answer.isEmpty())
        return;
    // Opened only after the prompt has returned, so no edit block stays open during the dialog and
    // an empty answer leaves no undo step.
    EditBlock block(m_entry);
    // The answer is plain text and goes through PT2HTML, while the tags around it are added
    // afterwards so that they stay markup.
    m_entry.setSelText(QStringLiteral("<") + element + QStringLiteral(">") +
                       m_tarrow.PT2HTML(answer, false) + QStringLiteral("</") + element +
                       QStringLiteral(">") + CrLf + CrLf);
    m_entry.setFocus();
}

void EditorCommands::cmdTitleh4() {
    title(QStringLiteral("h4"), QStringLiteral("New Blog Entry Section"),
          QStringLiteral("Enter a subtitle for this blog entry:"));
}

void EditorCommands::cmdTitleh5() {
    title(QStringLiteral("h5"), QStringLiteral("New Blog Entry Subsection"),
          QStringLiteral("Enter an h5 subtitle:"));
}

// The reference goes in unconverted, so its "&" must already be the start of a complete reference.
void EditorCommands::writeReference(const QString& reference) {
    EditBlock block(m_entry);
    m_entry.setSelText(reference);
    m_entry.setFocus();
}

void EditorCommands::cmdAmp() {
    writeReference(QStringLiteral("&amp;"));
}
void EditorCommands::cmdPound() {
    writeReference(QStringLiteral("&pound;"));
}
void EditorCommands::cmdLeftAngle() {
    writeReference(QStringLiteral("&lt;"));
}
void EditorCommands::cmdRightAngle() {
    writeReference(QStringLiteral("&gt;"));
}
void EditorCommands::cmdQuote() {
    writeReference(QStringLiteral("&quot;"));
}
void EditorCommands::cmdCopy() {
    writeReference(QStringLiteral("&copy;"));
}

void EditorCommands::cmdAnchor() {
    const QString address =
        m_ui.prompt(QStringLiteral("Insert Link"), QStringLiteral("Enter the URL for this link"));
    if (address.isEmpty())
        return;
    // InsertTag joins the attributes straight to the tag name, hence the leading space.
    InsertTag(QStringLiteral("a"), QStringLiteral(" href=") + Quote + htmlAttribute(address) +
                                       Quote + QStringLiteral(" target=") + Quote +
                                       QStringLiteral("_blank") + Quote);
}

void EditorCommands::SelectAll() {
    m_entry.setFocus();
    // The start must be set before the length: setting it collapses the selection, and the length
    // is then measured from it. The size counts each CR LF as two, as the entry's positions do.
    m_entry.setSelStart(0);
    m_entry.setSelLength(static_cast<int>(m_entry.text().size()));
}

GoogleItem EditorCommands::googleItemFor(const QString& selected) {
    QString text = selected;
    text.replace(CrLf, QStringLiteral(" "));
    // A single "&" would mark an access key in the caption.
    text.replace(QStringLiteral("&"), QStringLiteral("&&"));
    text = oneLine(text);
    // The same test as in mnuToolsGoogle, so the item is enabled exactly when the command would
    // open something.
    if (text.isEmpty())
        return {QStringLiteral("Search &Google..."), false};
    // The caption shows at most 15 characters: "to be or not to be" gives 'to be or not to'. The
    // single "&" before Google is the item's own access key.
    return {QStringLiteral("Search &Google for '") + text.left(15) + QStringLiteral("'..."), true};
}

GoogleItem EditorCommands::SetGoogle() const {
    return googleItemFor(m_entry.selText());
}

QString EditorCommands::searchAddress(const QString& selected) {
    QString query;
    const QByteArray bytes = oneLine(selected).toUtf8();
    // Each byte becomes three characters, a percent sign and two hex digits.
    query.reserve(bytes.size() * 3);
    // Escaping every byte keeps a selected "&" or "#" from ending the q parameter. A space becomes
    // %20, and "é", two bytes in UTF-8, becomes %C3%A9. The cast keeps bytes from 0x80 up from
    // turning negative where char is signed.
    for (const char c : bytes)
        query +=
            QStringLiteral("%%1").arg(static_cast<uchar>(c), 2, 16, QLatin1Char('0')).toUpper();
    return QStringLiteral("https://") + QStringLiteral(INKWICK_SEARCH_HOST) +
           QStringLiteral("/search?q=") + query + QStringLiteral("&client=inkwick");
}

void EditorCommands::mnuToolsGoogle() {
    const QString selected = m_entry.selText();
    if (oneLine(selected).isEmpty())
        return;
    m_ui.openAddress(searchAddress(selected));
}

} // namespace inkwick
