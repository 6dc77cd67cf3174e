#include "app/QtUi.h"
#include "app/ColourNumber.h"
#include "core/EditorLook.h"

#include <QApplication>
#include <QFile>
#include <QFileDialog>
#include <QInputDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

namespace inkwick {
namespace {

TEST(QtUiTest, FiltersBecomeQtFilters) {
    const std::pair<QString, QString> cases[] = {
        {"Cascading Style Sheet Document (*.css)|*.css|All Files (*.*)|*.*",
         "Cascading Style Sheet Document (*.css);;All Files (*)"},
        {"Bitmaps (*.bmp;*.dib)|*.bmp;*.dib", "Bitmaps (*.bmp *.dib)"},
        {"Plain|*.txt", "Plain (*.txt)"},
        {"", ""},
    };
    for (const auto& [ours, qt] : cases)
        EXPECT_EQ(QtUi::qtFilter(ours), qt) << ours.toStdString();
}

TEST(QtUiTest, CaptionsLoseTheirAccessKeyMarks) {
    EXPECT_EQ(QtUi::plainCaption(QStringLiteral("&Select blog folder location:")),
              QStringLiteral("Select blog folder location:"));
    EXPECT_EQ(QtUi::plainCaption(QStringLiteral("Tom && Jerry")), QStringLiteral("Tom & Jerry"));
}

TEST(QtUiTest, ColourNumbersAreBlueGreenRed) {
    EXPECT_EQ(colourFromNumber(0x0000FF), QColor(255, 0, 0));
    EXPECT_EQ(colourFromNumber(0xFF0000), QColor(0, 0, 255));
    EXPECT_EQ(numberFromColour(QColor(1, 2, 3)), 0x030201);
    EXPECT_EQ(colourFromNumber(SystemWindow), QGuiApplication::palette().color(QPalette::Base));
    EXPECT_EQ(colourFromNumber(SystemWindowText), QGuiApplication::palette().color(QPalette::Text));
}

// An open-file dialog starts in the folder of the file last chosen in it, and only there.
TEST(QtUiTest, OpenFileStartsWhereItsLastFileWasChosen) {
    QTemporaryDir folder;
    const QString file = folder.filePath(QStringLiteral("sea.jpg"));
    QFile(file).open(QIODevice::WriteOnly);
    QWidget owner;
    QtUi ui(&owner);
    QString startedIn;
    const auto answer = [&startedIn](const QString& pick) {
        QTimer::singleShot(0, [&startedIn, pick] {
            auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
            ASSERT_NE(dialog, nullptr);
            startedIn = dialog->directory().absolutePath();
            if (pick.isEmpty()) {
                dialog->reject();
                return;
            }
            dialog->selectFile(pick);
            QMetaObject::invokeMethod(dialog, "accept");
        });
    };
    const QString filter = QStringLiteral("All Files (*.*)|*.*");
    answer(file);
    EXPECT_EQ(ui.openFile(QStringLiteral("Insert Picture"), filter), file);
    EXPECT_NE(startedIn, folder.path());
    answer(QString());
    EXPECT_TRUE(ui.openFile(QStringLiteral("Insert Picture"), filter).isEmpty());
    EXPECT_EQ(startedIn, folder.path());
    answer(QString());
    ui.openFile(QStringLiteral("Select Cascading Style Sheet Document"), filter);
    EXPECT_NE(startedIn, folder.path());
}

// Answers the next message box by its button, after noting what it showed.
struct BoxSeen {
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    QString title;
    QString text;
    QMessageBox::StandardButtons buttons;
};

void answerNextBox(BoxSeen& seen, QMessageBox::StandardButton answer) {
    QTimer::singleShot(0, [&seen, answer] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        ASSERT_NE(box, nullptr);
        seen = {box->icon(), box->windowTitle(), box->text(), box->standardButtons()};
        if (answer == QMessageBox::NoButton)
            box->reject();
        else
            box->button(answer)->click();
    });
}

TEST(QtUiTest, MessageBoxesShowIconsAndButtonsAndReturnTheAnswer) {
    QWidget owner;
    QtUi ui(&owner);
    struct Case {
        MsgIcon icon;
        MsgButtons buttons;
        QMessageBox::StandardButton click;
        QMessageBox::Icon shownIcon;
        QMessageBox::StandardButtons shownButtons;
        MsgResult result;
    };
    const Case cases[] = {
        {MsgIcon::Information, MsgButtons::Ok, QMessageBox::Ok, QMessageBox::Information,
         QMessageBox::Ok, MsgResult::Ok},
        {MsgIcon::Exclamation, MsgButtons::Ok, QMessageBox::Ok, QMessageBox::Warning,
         QMessageBox::Ok, MsgResult::Ok},
        {MsgIcon::Critical, MsgButtons::OkCancel, QMessageBox::Cancel, QMessageBox::Critical,
         QMessageBox::Ok | QMessageBox::Cancel, MsgResult::Cancel},
        {MsgIcon::Question, MsgButtons::YesNo, QMessageBox::Yes, QMessageBox::Question,
         QMessageBox::Yes | QMessageBox::No, MsgResult::Yes},
        {MsgIcon::Question, MsgButtons::YesNo, QMessageBox::No, QMessageBox::Question,
         QMessageBox::Yes | QMessageBox::No, MsgResult::No},
    };
    for (const Case& c : cases) {
        BoxSeen seen;
        answerNextBox(seen, c.click);
        EXPECT_EQ(
            ui.message(c.icon, QStringLiteral("Title"), QStringLiteral("one\r\ntwo"), c.buttons),
            c.result);
        EXPECT_EQ(seen.icon, c.shownIcon);
        EXPECT_EQ(seen.buttons, c.shownButtons);
        EXPECT_EQ(seen.title, QStringLiteral("Title"));
        EXPECT_EQ(seen.text, QStringLiteral("one\ntwo"));
    }
}

TEST(QtUiTest, PromptGivesTheTextOrEmptyOnCancel) {
    QWidget owner;
    QtUi ui(&owner);
    for (bool accept : {true, false}) {
        QString label;
        QTimer::singleShot(0, [&label, accept] {
            auto* dialog = qobject_cast<QInputDialog*>(QApplication::activeModalWidget());
            ASSERT_NE(dialog, nullptr);
            label = dialog->labelText();
            EXPECT_EQ(dialog->textValue(), QStringLiteral("preset"));
            dialog->setTextValue(QStringLiteral("typed"));
            accept ? dialog->accept() : dialog->reject();
        });
        EXPECT_EQ(ui.prompt(QStringLiteral("Insert Link"), QStringLiteral("Enter the URL"),
                            QStringLiteral("preset")),
                  accept ? QStringLiteral("typed") : QString());
        EXPECT_EQ(label, QStringLiteral("Enter the URL"));
    }
}

TEST(QtUiTest, ShowMainWindowShowsTheOwnerOnce) {
    QWidget owner;
    QtUi ui(&owner);
    ui.showMainWindow();
    EXPECT_TRUE(owner.isVisible());
}

} // namespace
} // namespace inkwick
