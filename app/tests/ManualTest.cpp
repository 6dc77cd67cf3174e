// SPDX-License-Identifier: GPL-3.0-or-later
#include "WindowFixture.h"

#include "app/OptionsDialog.h"
#include "app/QtUi.h"

#include <QAction>
#include <QCheckBox>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QRegularExpression>
#include <QTextDocumentFragment>

namespace inkwick::test {
namespace {

using ManualTest = WindowFixture;

// The manual's text as a reader sees it (tags gone, references resolved), whole and from
// one section's heading to the next one's.
QString manualText() {
    QFile file(QStringLiteral(INKWICK_TEST_MANUAL));
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << INKWICK_TEST_MANUAL;
    return QString::fromUtf8(file.readAll());
}
QString plain(const QString& html) {
    return QTextDocumentFragment::fromHtml(html).toPlainText().simplified();
}
QString sectionHtml(const QString& html, const QString& id) {
    const qsizetype start = html.indexOf(QStringLiteral("<h2 id=\"%1\"").arg(id));
    EXPECT_GE(start, 0) << id.toStdString();
    const qsizetype end = html.indexOf(QStringLiteral("<h2 "), start + 1);
    return html.mid(start, end < 0 ? -1 : end - start);
}
QString section(const QString& html, const QString& id) {
    return plain(sectionHtml(html, id));
}

// Every item of every menu is in the manual as "Menu, Item" with its keys, and every field of
// Options in its section, by the caption the dialog gives it.
TEST_F(ManualTest, NamesEveryMenuCommandAndEveryOptionsField) {
    const QString html = manualText();
    // The rows of the menu table, each as plain text.
    QStringList rows = sectionHtml(html, QStringLiteral("menus")).split(QStringLiteral("<tr>"));
    for (QString& row : rows)
        row = plain(row);
    MainWindow& w = startedWindow();
    int items = 0;
    for (QAction* menu : w.menuBar()->actions()) {
        for (QAction* item : menu->menu()->actions()) {
            if (item->isSeparator())
                continue;
            ++items;
            const QString name = QtUi::plainCaption(menu->text()) + QStringLiteral(", ") +
                                 QtUi::plainCaption(item->text());
            const auto row = std::find_if(rows.begin(), rows.end(), [&name](const QString& r) {
                return r.startsWith(name + QLatin1Char(' ')) || r == name;
            });
            ASSERT_NE(row, rows.end()) << name.toStdString();
            for (const QKeySequence& key : item->shortcuts())
                EXPECT_TRUE(row->contains(key.toString(QKeySequence::NativeText)))
                    << name.toStdString() << ": " << key.toString().toStdString();
        }
    }
    EXPECT_GE(items, 17);

    const QString options = section(html, QStringLiteral("options"));
    OptionsDialog dialog(
        w.context(), w.editorLook(), [] {}, &w);
    QStringList fields;
    for (const QLabel* label : dialog.findChildren<QLabel*>()) {
        if (label->buddy())
            fields << label->text();
    }
    for (const QCheckBox* box : dialog.findChildren<QCheckBox*>())
        fields << box->text();
    EXPECT_GE(fields.size(), 12);
    for (const QString& caption : fields) {
        // The caption up to its hint in brackets or its colon: "Upload to", "Port".
        QString name = QtUi::plainCaption(caption);
        name = name.left(name.indexOf(QRegularExpression(QStringLiteral(" \\(|:")))).trimmed();
        EXPECT_FALSE(name.isEmpty()) << caption.toStdString();
        EXPECT_TRUE(options.contains(name)) << name.toStdString();
    }
}

} // namespace
} // namespace inkwick::test
