// SPDX-License-Identifier: GPL-3.0-or-later
#include "WindowFixture.h"

#include "app/OptionsDialog.h"
#include "app/UploadDialog.h"
#include "editor/FindReplaceDialog.h"
#include "editor/TableDialog.h"

#include <QAbstractItemView>
#include <QAccessible>
#include <QAccessibleInterface>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QRegularExpression>

namespace inkwick::test {
namespace {

using AccessibilityTest = WindowFixture;

// What a screen reader is told of every widget of `top` that the keyboard can reach: its
// class, object name and accessible name, one line each. A widget whose name is no name (none,
// a lone character or "...", or a list's current choice) gets a line that starts "NO NAME".
// On this platform Qt names a drop-down list by its current choice and tells its label as a
// "labelled by" relation, which is what screen readers read: a list with one counts as named.
QStringList dump(QWidget& top) {
    QStringList lines;
    for (QWidget* widget : top.findChildren<QWidget*>()) {
        if (!(widget->focusPolicy() & Qt::TabFocus) || !widget->isVisibleTo(&top))
            continue;
        QAccessibleInterface* face = QAccessible::queryAccessibleInterface(widget);
        const QString name = face ? face->text(QAccessible::Name) : QString();
        const auto words = [](const QString& text) {
            return text.count(QRegularExpression(QStringLiteral("[A-Za-z]"))) >= 2;
        };
        bool named = words(name);
        QString label;
        if (const auto* list = qobject_cast<QComboBox*>(widget); list && face) {
            named = named && name != list->currentText();
            for (const auto& [other, relation] : face->relations(QAccessible::Label))
                label = other->text(QAccessible::Name);
            named = named || words(label);
        }
        lines << (named ? QString() : QStringLiteral("NO NAME ")) +
                     widget->metaObject()->className() + QLatin1Char(' ') + widget->objectName() +
                     QStringLiteral(": ") + name +
                     (label.isEmpty() ? QString() : QStringLiteral(", labelled ") + label);
    }
    return lines;
}

// Every widget the keyboard reaches, in every window, tells a screen reader what it is; every
// field of the main window and of Options also says what it is for.
TEST_F(AccessibilityTest, EveryFocusableWidgetHasAName) {
    MainWindow& w = startedWindow();
    OptionsDialog options(
        w.context(), w.editorLook(), [] {}, &w);
    TableDialog table(w.entry(), ui, &w);
    FindReplaceDialog find(w.entry(), ui, &w);
    UploadDialog upload(&w);
    const std::pair<const char*, QWidget*> windows[] = {{"main window", &w},
                                                        {"options", &options},
                                                        {"table", &table},
                                                        {"find", &find},
                                                        {"upload", &upload}};
    for (const auto& [title, window] : windows) {
        SCOPED_TRACE(title);
        const QStringList lines = dump(*window);
        EXPECT_FALSE(lines.isEmpty());
        for (const QString& line : lines)
            EXPECT_FALSE(line.startsWith(QStringLiteral("NO NAME"))) << line.toStdString();
    }
    // Every field of the main window and of Options says what it is for.
    QList<QWidget*> fields;
    for (QWidget* window : std::initializer_list<QWidget*>{&w, &options}) {
        for (QWidget* field : window->findChildren<QWidget*>()) {
            if (field->window() != window)
                continue; // a dialog of the window's
            if (qobject_cast<QLineEdit*>(field) || qobject_cast<QComboBox*>(field) ||
                qobject_cast<QCheckBox*>(field) || qobject_cast<QAbstractItemView*>(field) ||
                qobject_cast<QPlainTextEdit*>(field))
                fields << field;
        }
    }
    EXPECT_GE(fields.size(), 18);
    for (QWidget* field : fields) {
        QAccessibleInterface* face = QAccessible::queryAccessibleInterface(field);
        ASSERT_NE(face, nullptr);
        EXPECT_FALSE(face->text(QAccessible::Description).isEmpty())
            << field->objectName().toStdString();
    }
}

// Where a widget stands in `top`, and the group box it belongs to (none: `top` itself).
QRect placeIn(const QWidget* widget, const QWidget* top) {
    return QRect(widget->mapTo(top, QPoint()), widget->size());
}
const QWidget* groupOf(const QWidget* widget, const QWidget* top) {
    for (const QWidget* up = widget->parentWidget(); up && up != top; up = up->parentWidget())
        if (qobject_cast<const QGroupBox*>(up))
            return up;
    return top;
}
// b comes before a when read: it lies wholly above a, or beside it on its line to the left.
bool readBefore(const QRect& b, const QRect& a) {
    if (b.bottom() < a.top())
        return true;
    const bool sameLine = b.top() <= a.bottom() && a.top() <= b.bottom();
    return sameLine && b.right() < a.left();
}

// Tab goes through a window in reading order: within a group line by line, left to right, and
// from group to group in the order they are read. The entry box comes first in the main window.
TEST_F(AccessibilityTest, TabFollowsReadingOrder) {
    MainWindow& w = startedWindow();
    w.resize(1900, 700); // every group on one line
    OptionsDialog options(
        w.context(), w.editorLook(), [] {}, &w);
    TableDialog table(w.entry(), ui, &w);
    FindReplaceDialog find(w.entry(), ui, &w);
    const std::pair<const char*, QWidget*> windows[] = {
        {"main window", &w}, {"options", &options}, {"table", &table}, {"find", &find}};
    for (const auto& [title, window] : windows) {
        SCOPED_TRACE(title);
        window->show();
        QApplication::processEvents();
        QList<QWidget*> chain;
        QWidget* first = window == &w ? static_cast<QWidget*>(&w.entry()) : nullptr;
        for (QWidget* at = window->nextInFocusChain(); at != window; at = at->nextInFocusChain()) {
            if ((at->focusPolicy() & Qt::TabFocus) && at->isVisibleTo(window) && at->isEnabled())
                chain << at;
        }
        ASSERT_GE(chain.size(), 2);
        if (first) {
            // The chain is a ring: read it from the entry box on.
            ASSERT_TRUE(chain.contains(first));
            chain = chain.mid(chain.indexOf(first)) + chain.mid(0, chain.indexOf(first));
            chain.removeFirst();
        }
        for (qsizetype i = 1; i < chain.size(); ++i) {
            const QWidget* a = chain[i - 1];
            const QWidget* b = chain[i];
            const QWidget* ga = groupOf(a, window);
            const QWidget* gb = groupOf(b, window);
            const bool back = ga == gb ? readBefore(placeIn(b, window), placeIn(a, window))
                                       : readBefore(placeIn(gb, window), placeIn(ga, window));
            EXPECT_FALSE(back) << b->objectName().toStdString() << " after "
                               << a->objectName().toStdString();
        }
        window->hide();
    }
}

} // namespace
} // namespace inkwick::test
