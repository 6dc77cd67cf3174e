// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

class QMenu;

namespace inkwick {

class EntryEdit;
class HtmlHighlighter;
class SpellCheck;

// The spelling items of the entry's context menu, above the usual ones, when the click was
// on a misspelt word: the suggestions (choosing one replaces the word, as one undo step),
// "Add to Dictionary" and "Ignore". Elsewhere the menu stays as it is.
void addSpellingItems(QMenu& menu, EntryEdit& entry, const HtmlHighlighter& highlighter,
                      SpellCheck& check, int documentPosition);

} // namespace inkwick
