// SPDX-License-Identifier: GPL-3.0-or-later
#include "editor/SpellMenu.h"

#include "editor/EntryEdit.h"
#include "editor/HtmlHighlighter.h"
#include "editor/SpellCheck.h"

#include <QAction>
#include <QMenu>
#include <QPointer>

namespace inkwick {

// Puts spelling items at the top of a context menu when the given position lies on a misspelt
// word. The word's place and text are copied into the slots, because they run after this
// function's locals are gone. Suggestions edit the entry's document, while the two fixed items go
// to the SpellCheck.
void addSpellingItems(QMenu& menu, EntryEdit& entry, const HtmlHighlighter& highlighter,
                      SpellCheck& check, int documentPosition) {
    const std::optional<HtmlWord> word = highlighter.misspeltWordAt(documentPosition);
    if (!word)
        return;
    // Each item is inserted before this action, so items appear in the order they are added. With
    // an empty menu it is null, which makes insertAction append.
    QAction* before = menu.actions().isEmpty() ? nullptr : menu.actions().first();
    const auto add = [&](const QString& caption) {
        auto* action = new QAction(caption, &menu);
        menu.insertAction(before, action);
        return action;
    };

    const QPointer<EntryEdit> box(&entry);
    const int start = word->start;
    const int length = word->length;
    const QStringList suggestions = check.suggestions(word->text);
    for (const QString& suggestion : suggestions) {
        // A single "&" in a caption would mark a shortcut letter; the slot keeps the suggestion
        // undoubled.
        QAction* action = add(QString(suggestion).replace(u'&', QStringLiteral("&&")));
        QFont bold = action->font();
        bold.setBold(true);
        action->setFont(bold);
        QObject::connect(action, &QAction::triggered, &entry, [box, start, length, suggestion] {
            QTextCursor cursor(box->document());
            cursor.setPosition(start);
            cursor.setPosition(start + length, QTextCursor::KeepAnchor);
            cursor.insertText(suggestion);
        });
    }
    if (suggestions.isEmpty())
        add(QStringLiteral("(No Suggestions)"))->setEnabled(false);
    menu.insertSeparator(before);

    const QPointer<SpellCheck> spell(&check);
    const QString text = word->text;
    QObject::connect(add(QStringLiteral("Add to Dictionary")), &QAction::triggered, &check,
                     [spell, text] { spell->addToDictionary(text); });
    QObject::connect(add(QStringLiteral("Ignore")), &QAction::triggered, &check,
                     [spell, text] { spell->ignore(text); });
    if (before)
        menu.insertSeparator(before);
}

} // namespace inkwick
