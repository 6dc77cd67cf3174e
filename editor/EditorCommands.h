// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/EntryBox.h"
#include "core/Ui.h"

#include <QString>

namespace tarrow {
class Tarrow;
}

namespace inkwick {

// Caption and enabled state of the "Search Google" menu item for the current selection.
struct GoogleItem {
    QString caption;
    bool enabled = false;

    bool operator==(const GoogleItem&) const = default;
};

// The tag, character, title and link commands of the entry box, plus Select All and the
// web search: what they do to the text. They work on the selection of the entry only and
// never check the HTML. Each command that changes the text is one undo step. Their captions,
// keys and buttons are rows of the window's command table.
class EditorCommands {
public:
    EditorCommands(EntryBox& entry, Ui& ui, const tarrow::Tarrow& tarrow);

    // Wraps the selection in <tag attributes>...</tag>; a trailing space of a selection
    // longer than one character stays outside. attributes is empty or starts with a space.
    void InsertTag(const QString& tag, const QString& attributes = QString());

    void cmdBold();
    void cmdItalic();
    void cmdUnderline();
    void cmdLeft();
    void cmdCentre();
    void cmdRight();
    void cmdSub();
    void cmdSup();

    // Section and subsection titles: prompt (preset with the selection), then the heading
    // and two line breaks replace the selection. An empty answer changes nothing.
    void cmdTitleh4();
    void cmdTitleh5();

    // Character references written over the selection.
    void cmdAmp();
    void cmdPound();
    void cmdLeftAngle();
    void cmdRightAngle();
    void cmdQuote();
    void cmdCopy();

    // Asks for an address and wraps the selection in a link that opens a new window.
    void cmdAnchor();

    void SelectAll();

    // The search menu item's caption and state for the entry's current selection.
    GoogleItem SetGoogle() const;
    // Opens the web search for the selection; does nothing when the selection is blank.
    void mnuToolsGoogle();

    // The caption and state for a selected text.
    static GoogleItem googleItemFor(const QString& selected);
    // The web search address for a selected text: UTF-8 bytes as %XX escapes, every
    // character included.
    static QString searchAddress(const QString& selected);

private:
    void title(const QString& element, const QString& windowTitle, const QString& prompt);
    void writeReference(const QString& reference);

    EntryBox& m_entry;
    Ui& m_ui;
    const tarrow::Tarrow& m_tarrow;
};

} // namespace inkwick
