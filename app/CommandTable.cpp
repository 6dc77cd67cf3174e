// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/CommandTable.h"

#include "app/GreyedIconEngine.h"
#include "editor/EditorCommands.h"

#include <QAction>
#include <QIcon>

#include <cstdio>
#include <cstdlib>
#include <type_traits>

namespace inkwick {

namespace {

// The caption as it reads: single '&'s mark access keys, "&&" is an ampersand.
QString withoutAccessKey(const QString& caption) {
    // Each marker '&' is skipped and the character after it is copied unread: "Cu&t" gives "Cut"
    // and "A && B" gives "A & B". An empty caption gives an empty string.
    QString plain;
    plain.reserve(caption.size());
    for (qsizetype i = 0; i < caption.size(); ++i) {
        // ++i runs only once an '&' was found, and steps over it. As the character after it is
        // copied below without a test, the second '&' of "&&" cannot count as a marker of its own.
        // An '&' at the very end has nothing after it: the break drops it and keeps at(i) within
        // the string.
        if (caption.at(i) == u'&' && ++i == caption.size())
            break;
        plain += caption.at(i);
    }
    return plain;
}

} // namespace

// The list is built anew on each call and tr() translates at that moment, so a translator must be
// installed before the table is made. The order of the rows is the order in which actions() gives
// them. A row's name is the key that action() searches for: it must be unique, and ButtonRow asks
// for its buttons by the same strings. Fields left out keep Command's defaults, and those given
// must stand in the order Command declares them. Each row must set run, whose default is a null
// pointer to a member.
std::vector<Command> CommandTable::rows() {
    using E = EditorCommands;
    using T = CommandTargets;
    const auto ctrl = [](Qt::Key key) { return QKeySequence(Qt::CTRL | key); };
    // A row that gives no scope is a Window command, so a button's row must say Entry: without it
    // the keys would work in the whole window and actions(Entry) would leave the command out.
    constexpr CommandScope Entry = CommandScope::Entry;
    // The groups of buttons in their order, then the menus in theirs.
    return {
        // Titles
        {.name = "cmdTitleh4",
         .caption = tr("Title (h4)"),
         .shortcuts = {ctrl(Qt::Key_F4)},
         .run = &E::cmdTitleh4,
         .scope = Entry,
         .ownIcon = "title-h4"},
        {.name = "cmdTitleh5",
         .caption = tr("Title (h5)"),
         .shortcuts = {ctrl(Qt::Key_F5)},
         .run = &E::cmdTitleh5,
         .scope = Entry,
         .ownIcon = "title-h5"},
        // Special characters: the buttons show the characters themselves.
        {.name = "cmdLeftAngle",
         .caption = tr("Less than sign"),
         .shortcuts = {ctrl(Qt::Key_D)},
         .run = &E::cmdLeftAngle,
         .scope = Entry,
         .buttonText = QStringLiteral("&<")},
        {.name = "cmdRightAngle",
         .caption = tr("Greater than sign"),
         .shortcuts = {ctrl(Qt::Key_G)},
         .run = &E::cmdRightAngle,
         .scope = Entry,
         .buttonText = QStringLiteral("&>")},
        {.name = "cmdQuote",
         .caption = tr("Double quote"),
         .shortcuts = {ctrl(Qt::Key_Q)},
         .run = &E::cmdQuote,
         .scope = Entry,
         .buttonText = QStringLiteral("&\"")},
        {.name = "cmdAmp",
         .caption = tr("Ampersand"),
         .shortcuts = {ctrl(Qt::Key_1)},
         .run = &E::cmdAmp,
         .scope = Entry,
         .buttonText = QStringLiteral("&&")},
        {.name = "cmdCopy",
         .caption = tr("Copyright sign"),
         .shortcuts = {ctrl(Qt::Key_W)},
         .run = &E::cmdCopy,
         .scope = Entry,
         .buttonText = QStringLiteral("\u00A9")},
        {.name = "cmdPound",
         .caption = tr("Pound (currency) sign"),
         .shortcuts = {ctrl(Qt::Key_2)},
         .run = &E::cmdPound,
         .scope = Entry,
         .buttonText = QStringLiteral("\u00A3")},
        // Paragraphs and formatting
        {.name = "cmdBold",
         .caption = tr("Bold"),
         .shortcuts = {ctrl(Qt::Key_B)},
         .run = &E::cmdBold,
         .scope = Entry,
         .ownIcon = "bold",
         .themeIcon = "format-text-bold"},
        {.name = "cmdItalic",
         .caption = tr("Italic"),
         .shortcuts = {ctrl(Qt::Key_I)},
         .run = &E::cmdItalic,
         .scope = Entry,
         .ownIcon = "italic",
         .themeIcon = "format-text-italic"},
        {.name = "cmdUnderline",
         .caption = tr("Underline"),
         .shortcuts = {ctrl(Qt::Key_U)},
         .run = &E::cmdUnderline,
         .scope = Entry,
         .ownIcon = "underline",
         .themeIcon = "format-text-underline"},
        {.name = "cmdLeft",
         .caption = tr("Left align"),
         .shortcuts = {ctrl(Qt::Key_L)},
         .run = &E::cmdLeft,
         .scope = Entry,
         .ownIcon = "align-left",
         .themeIcon = "format-justify-left"},
        {.name = "cmdCentre",
         .caption = tr("Centre align"),
         .shortcuts = {ctrl(Qt::Key_E)},
         .run = &E::cmdCentre,
         .scope = Entry,
         .ownIcon = "align-center",
         .themeIcon = "format-justify-center"},
        {.name = "cmdRight",
         .caption = tr("Right align"),
         .shortcuts = {ctrl(Qt::Key_R)},
         .run = &E::cmdRight,
         .scope = Entry,
         .ownIcon = "align-right",
         .themeIcon = "format-justify-right"},
        {.name = "cmdSub",
         .caption = tr("Subscript text"),
         .shortcuts = {ctrl(Qt::Key_3)},
         .run = &E::cmdSub,
         .scope = Entry,
         .ownIcon = "subscript",
         .themeIcon = "format-text-subscript"},
        {.name = "cmdSup",
         .caption = tr("Superscript text"),
         .shortcuts = {ctrl(Qt::Key_4)},
         .run = &E::cmdSup,
         .scope = Entry,
         .ownIcon = "superscript",
         .themeIcon = "format-text-superscript"},
        // Misc
        {.name = "cmdTable",
         .caption = tr("Insert table"),
         .shortcuts = {ctrl(Qt::Key_T)},
         .run = &T::cmdTable_Click,
         .scope = Entry,
         .ownIcon = "table",
         .themeIcon = "insert-table"},
        {.name = "cmdAnchor",
         .caption = tr("Insert hyperlink"),
         .shortcuts = {ctrl(Qt::Key_K)},
         .run = &E::cmdAnchor,
         .scope = Entry,
         .ownIcon = "link",
         .themeIcon = "insert-link"},
        {.name = "cmdFindReplace",
         .caption = tr("Find and Replace"),
         .shortcuts = {ctrl(Qt::Key_F)},
         .run = &T::cmdFindReplace_Click,
         .scope = Entry,
         .ownIcon = "find-replace",
         .themeIcon = "edit-find-replace"},
        // Pictures
        {.name = "cmdImage",
         .caption = tr("Insert picture from file"),
         .shortcuts = {ctrl(Qt::Key_J)},
         .run = &T::cmdImage_Click,
         .scope = Entry,
         .ownIcon = "picture",
         .themeIcon = "insert-image"},
        {.name = "cmdClipImg",
         .caption = tr("Insert picture from clipboard"),
         .shortcuts = {ctrl(Qt::Key_Comma)},
         .run = &T::cmdClipImg_Click,
         .scope = Entry,
         .ownIcon = "clipboard-picture"},

        // File
        {.name = "mnuFileNew",
         .caption = tr("&New..."),
         .shortcuts = {ctrl(Qt::Key_N)},
         .run = &T::mnuFileNew_Click},
        {.name = "mnuFilePreview",
         .caption = tr("&Preview..."),
         .shortcuts = {QKeySequence(Qt::Key_F9)},
         .run = &T::mnuFilePreview_Click},
        {.name = "mnuFileAdd",
         .caption = tr("&Add Entry to Blog..."),
         .shortcuts = {QKeySequence(Qt::Key_F3)},
         .run = &T::mnuFileAdd_Click},
        // Correcting what was published: also open once the run's entry is in the blog.
        {.name = "mnuFilePublished",
         .caption = tr("Pu&blished Entries..."),
         .shortcuts = {QKeySequence(Qt::Key_F6)},
         .run = &T::mnuFilePublished_Click},
        {.name = "mnuFileCancelEdit",
         .caption = tr("&Cancel Correction"),
         .run = &T::mnuFileCancelEdit_Click},
        // F3 publishes, F4 uploads; no key of the entry's uses F4.
        {.name = "mnuFileUpload",
         .caption = tr("&Upload"),
         .shortcuts = {QKeySequence(Qt::Key_F4)},
         .run = &T::mnuFileUpload_Click},
        {.name = "mnuFileExit", .caption = tr("&Save and Exit"), .run = &T::mnuFileExit_Click},
        // Edit
        {.name = "mnuEditUndo",
         .caption = tr("&Undo"),
         .shortcuts = {QKeySequence::Undo},
         .run = &T::mnuEditUndo_Click},
        {.name = "mnuEditRedo",
         .caption = tr("&Redo"),
         .shortcuts = {ctrl(Qt::Key_Y), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z)},
         .run = &T::mnuEditRedo_Click},
        {.name = "mnuEditCut",
         .caption = tr("Cu&t"),
         .shortcuts = {QKeySequence::Cut},
         .run = &T::mnuEditCut_Click},
        {.name = "mnuEditCopy",
         .caption = tr("&Copy"),
         .shortcuts = {QKeySequence::Copy},
         .run = &T::mnuEditCopy_Click},
        {.name = "mnuEditPaste",
         .caption = tr("&Paste"),
         .shortcuts = {QKeySequence::Paste},
         .run = &T::mnuEditPaste_Click},
        {.name = "mnuEditSelectAll",
         .caption = tr("Select &All"),
         .shortcuts = {ctrl(Qt::Key_A)},
         .run = &T::mnuEditSelectAll_Click},
        // View
        {.name = "mnuViewLivePreview",
         .caption = tr("&Live Preview"),
         .shortcuts = {QKeySequence(Qt::SHIFT | Qt::Key_F9)},
         .run = &T::mnuViewLivePreview_Click,
         .checkable = true},
        {.name = "mnuViewColour",
         .caption = tr("&Colour HTML"),
         .run = &T::mnuViewColour_Click,
         .checkable = true},
        {.name = "mnuViewCheckHtml",
         .caption = tr("Check &HTML"),
         .run = &T::mnuViewCheckHtml_Click},
        // Tools
        {.name = "mnuToolsGoogle",
         .caption = tr("Search &Google..."),
         .shortcuts = {ctrl(Qt::Key_M)},
         .run = &E::mnuToolsGoogle},
        {.name = "mnuToolsSpelling",
         .caption = tr("Check &Spelling"),
         .run = &T::mnuToolsSpelling_Click,
         .checkable = true},
        {.name = "mnuToolsOptions",
         .caption = tr("&Options..."),
         .shortcuts = {QKeySequence(Qt::Key_F12)},
         .run = &T::mnuToolsOptions_Click},
        // Help
        {.name = "mnuHelpContents",
         .caption = tr("&Contents..."),
         .shortcuts = {QKeySequence(Qt::Key_F1)},
         .run = &T::mnuHelpContents_Click},
        {.name = "mnuHelpAbout",
         .caption = tr("&About..."),
         .shortcuts = {ctrl(Qt::Key_F1)},
         .run = &T::mnuHelpAbout_Click},
        {.name = "mnuHelpSendFeedback",
         .caption = tr("&Send Feedback..."),
         .shortcuts = {ctrl(Qt::Key_F2)},
         .run = &T::mnuHelpSendFeedback_Click},
    };
}

QString CommandTable::toolTip(const Command& row) {
    QString tip = withoutAccessKey(row.caption);
    // A command without keys, such as "&Cancel Correction", shows its caption alone, not followed
    // by empty brackets.
    if (row.shortcuts.isEmpty())
        return tip;
    QStringList keys;
    for (const QKeySequence& key : row.shortcuts)
        keys << key.toString(QKeySequence::NativeText);
    // The keys keep the row's order: "&Redo" with its two becomes "Redo (Ctrl+Y, Ctrl+Shift+Z)" on
    // a desktop that writes them so.
    return tip + QStringLiteral(" (") + keys.join(QStringLiteral(", ")) + QLatin1Char(')');
}

// Makes an action for each row and connects it to what the row runs. The rows are a temporary list
// that ends with the loop, so what an action needs later is copied out of its row. targets is held
// by reference and must live for as long as an action can be triggered; nothing is called on it
// here.
CommandTable::CommandTable(CommandTargets& targets, QObject* parent) : QObject(parent) {
    for (const Command& row : rows()) {
        auto* action = new QAction(row.caption, this);
        // action() finds the command by this object name, so it must not be changed afterwards.
        action->setObjectName(QLatin1String(row.name));
        // Qt takes the first of the list as the primary shortcut, the one a menu shows: Ctrl+Y for
        // Redo.
        action->setShortcuts(row.shortcuts);
        // A WidgetShortcut works only while a widget that the action was added to has the focus
        // itself; focus in a child of that widget is not enough. So Ctrl+B does nothing from
        // another field, while F9 works across the window. Either kind needs the action added to a
        // widget, which is not done here.
        action->setShortcutContext(row.scope == CommandScope::Entry ? Qt::WidgetShortcut
                                                                    : Qt::WindowShortcut);
        action->setToolTip(toolTip(row));
        action->setCheckable(row.checkable);
        // Without an icon text of its own an action takes one from its caption, so only the rows
        // that show a character set it.
        if (!row.buttonText.isEmpty())
            action->setIconText(row.buttonText);
        // ownIcon decides whether there is a picture at all: a themeIcon given without it would be
        // ignored.
        if (row.ownIcon) {
            // Locked buttons must look locked whatever the colour of their picture. The theme
            // is searched and the picture read when the button is first drawn.
            action->setIcon(GreyedIconEngine::madeOnFirstUse([themeIcon = row.themeIcon,
                                                              ownIcon = row.ownIcon] {
                // This runs after the row is gone, which is why the two names are captured by
                // value; the pointers stay good because they point to string literals. For "bold"
                // the fallback is ":/icons/bold.svg", used when the theme has no
                // "format-text-bold". A row without a themeIcon, such as cmdTitleh4, goes straight
                // to its own picture.
                const QIcon fallback(QStringLiteral(":/icons/%1.svg").arg(QLatin1String(ownIcon)));
                return themeIcon ? QIcon::fromTheme(QLatin1String(themeIcon), fallback) : fallback;
            }));
        }
        // The type of the row's member pointer picks the connection. run is copied into each slot
        // because the visitor's parameter ends with the visit. With the table as context object,
        // the connections end when it is destroyed. triggered comes from the user or trigger(),
        // not from setChecked(), so code can set a switch's state without running its command.
        std::visit(
            [&](auto run) {
                using Run = decltype(run);
                // The branches must be chosen at compile time, since a call that passes a bool
                // does not compile for a function that takes none. The last branch takes what
                // remains, now the switches such as mnuViewColour_Click; a new signature in
                // Command::Run needs a branch here unless it accepts a bool.
                if constexpr (std::is_same_v<Run, void (EditorCommands::*)()>)
                    connect(action, &QAction::triggered, this,
                            [&targets, run] { (targets.editor().*run)(); });
                else if constexpr (std::is_same_v<Run, void (CommandTargets::*)()>)
                    connect(action, &QAction::triggered, this,
                            [&targets, run] { (targets.*run)(); });
                else
                    connect(action, &QAction::triggered, this,
                            [&targets, run](bool on) { (targets.*run)(on); });
            },
            row.run);
        // The scope is kept beside the action because the row does not outlive the loop and
        // actions(scope) filters by it.
        m_actions.emplace_back(action, row.scope);
    }
}

// Searches in table order and returns the first match. The result is never null, and the table
// keeps ownership, so callers must not delete it.
QAction* CommandTable::action(const char* name) const {
    for (const auto& [action, scope] : m_actions) {
        if (action->objectName() == QLatin1String(name))
            return action;
    }
    // The name is written out first because abort() ends the program without unwinding, and stderr
    // is not fully buffered, so the line gets out.
    std::fprintf(stderr, "inkwick: the command table has no command '%s'\n", name);
    std::abort();
}

QList<QAction*> CommandTable::actions() const {
    QList<QAction*> all;
    for (const auto& [action, scope] : m_actions)
        all << action;
    return all;
}

// Keeps table order, so Entry gives cmdTitleh4 first and cmdClipImg last. The list is a copy, but
// the actions in it still belong to the table.
QList<QAction*> CommandTable::actions(CommandScope wanted) const {
    QList<QAction*> some;
    for (const auto& [action, scope] : m_actions) {
        if (scope == wanted)
            some << action;
    }
    return some;
}

} // namespace inkwick
