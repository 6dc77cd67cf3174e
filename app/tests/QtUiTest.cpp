// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/QtUi.h"
#include "app/AddressOpener.h"
#include "app/ColourNumber.h"
#include "core/EditorLook.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QMessageBox>
#include <QPushButton>
#include <QSignalSpy>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

namespace inkwick {
namespace {

// A handler program that keeps the argument it was given and ends with `status`.
QString handler(const QTemporaryDir& folder, const char* name, int status) {
    const QString path = folder.filePath(QLatin1String(name));
    QFile script(path);
    EXPECT_TRUE(script.open(QIODevice::WriteOnly));
    // `$0` is the path the script was started by, so the argument lands in a file beside it, named
    // with ".got" added. `printf '%s'` adds no newline, which lets the bytes be compared exactly.
    // Only `%1` is a place marker for arg(); `%s` stays as it is.
    script.write(QStringLiteral("#!/bin/sh\nprintf '%s' \"$*\" > \"$0.got\"\nexit %1\n")
                     .arg(status)
                     .toUtf8());
    // Closed before the path is handed out: that flushes the text, and Linux refuses to run a file
    // that is still open for writing.
    script.close();
    script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    return path;
}

// The address reaches the handler whole, as one argument that no shell reads; a handler that
// cannot start or finds no program is told apart from one that opened the address.
TEST(AddressOpenerTest, HandsTheAddressOverAndTellsWhetherItOpened) {
    QTemporaryDir folder;
    // Each odd character would show a shell at work: `&` and `;` would end the command, the quotes
    // would vanish and `$(id)` would be run. The `%20` must also arrive undecoded.
    const QString address = QStringLiteral("https://example.org/search?q=a%20b&x='$(id)';c");
    const QString opens = handler(folder, "opens", 0);
    const QString none = handler(folder, "no-browser", 3);
    // Nothing is ever written at this path, so starting it must fail.
    const QString absent = folder.filePath(QStringLiteral("absent"));
    // Each program goes with the start its reason must have, and an empty start means there must
    // be no reason at all. Only the start is compared, because the text after "cannot be started:
    // " is not fixed here.
    const std::pair<QString, QString> cases[] = {
        {opens, QString()},
        {none, none + QStringLiteral(" found no program to open it with (status 3)")},
        {absent, absent + QStringLiteral(" cannot be started: ")},
    };
    for (const auto& [program, reasonStart] : cases) {
        SCOPED_TRACE(program.toStdString());
        AddressOpener opener(program);
        QSignalSpy settled(&opener, &AddressOpener::settled);
        opener.open(address);
        // wait() is satisfied only by a signal that arrives while it runs. The opener therefore
        // has to send `settled` from the event loop, after open() has returned, even for a program
        // that cannot be started.
        ASSERT_TRUE(settled.wait(10000));
        EXPECT_EQ(settled[0][0].toString(), address);
        const QString reason = settled[0][1].toString();
        // Every string starts with the empty string, so the success case needs a check of its own.
        if (reasonStart.isEmpty())
            EXPECT_TRUE(reason.isEmpty()) << reason.toStdString();
        else
            EXPECT_TRUE(reason.startsWith(reasonStart)) << reason.toStdString();
        QFile got(program + QStringLiteral(".got"));
        // The absent program never ran and left no ".got" file to read.
        if (program != absent) {
            ASSERT_TRUE(got.open(QIODevice::ReadOnly));
            EXPECT_EQ(QString::fromUtf8(got.readAll()), address);
        }
    }
}

// No browser opens: a message says so, with the address to copy.
TEST(QtUiTest, AnAddressNoBrowserOpenedIsShownToCopy) {
    QTemporaryDir folder;
    QWidget owner;
    QtUi ui(&owner, handler(folder, "no-browser", 4));
    QString shown;
    // The handler is a separate process, so the box comes at a time the test cannot know. A
    // repeating timer looks for it, where a single shot could fire too early.
    QTimer poll;
    poll.setInterval(20);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
            // The text is copied before accept(), because the box may be gone once it is closed.
            shown = box->text();
            box->accept();
        }
    });
    poll.start();
    ui.openAddress(QStringLiteral("mailto:feedback@example.org?subject=Inkwick Feedback"));
    // qWaitFor() keeps handling events, so the box is found whether it opens inside openAddress()
    // or only after that has returned. With no box in 10 seconds the test fails instead of
    // hanging.
    EXPECT_TRUE(QTest::qWaitFor([&] { return !shown.isEmpty(); }, 10000));
    EXPECT_TRUE(shown.contains(QStringLiteral("No web browser or mail program could be opened")))
        << shown.toStdString();
    // The address went in with a plain space and must be shown with `%20`, so that the copied text
    // is a usable address.
    EXPECT_TRUE(
        shown.contains(QStringLiteral("mailto:feedback@example.org?subject=Inkwick%20Feedback")))
        << shown.toStdString();
}

// A note shows in the status bar, which hides again once the note has gone, unless a line of
// its own still says something.
TEST(QtUiTest, StatusNotesShowInTheStatusBarForAWhile) {
    QMainWindow owner;
    // isVisible() is true for a child only while its window is visible too, so the window has to
    // be shown first.
    owner.show();
    QtUi ui(&owner);
    QStatusBar* bar = owner.statusBar();
    // Hidden to begin with, so that its being visible later is the work of status().
    bar->hide();
    ui.status(QStringLiteral("Replaced 12 times"));
    EXPECT_TRUE(bar->isVisible());
    EXPECT_EQ(bar->currentMessage(), QStringLiteral("Replaced 12 times"));
    bar->clearMessage(); // as the note's time running out does
    EXPECT_FALSE(bar->isVisible());

    // The label is still empty when the second note appears and gets its text while the note is
    // showing. Whether the bar may hide must therefore be decided when the note goes, not when it
    // comes. The bar, as parent, owns the label.
    auto* problem = new QLabel(bar);
    bar->addWidget(problem);
    ui.status(QStringLiteral("Uploaded 9 files, removed 2"));
    problem->setText(QStringLiteral("The entry could not be saved"));
    bar->clearMessage();
    EXPECT_TRUE(bar->isVisible());
}

// Names and patterns alternate between the "|" marks. Each pair becomes one entry, entries are
// joined by ";;", patterns are separated by spaces instead of ";", and "*.*" becomes "*". A name
// that already ends in its patterns does not get them twice, while "Plain" has them added: "Plain
// (*.txt)".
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

// A single "&" is dropped and a doubled one becomes one real "&". The colon at the end stays,
// unlike in the folder picker's title.
TEST(QtUiTest, CaptionsLoseTheirAccessKeyMarks) {
    EXPECT_EQ(QtUi::plainCaption(QStringLiteral("&Select blog folder location:")),
              QStringLiteral("Select blog folder location:"));
    EXPECT_EQ(QtUi::plainCaption(QStringLiteral("Tom && Jerry")), QStringLiteral("Tom & Jerry"));
}

// Red sits in the lowest byte and blue in the highest: QColor(1, 2, 3) gives 3 * 65536 + 2 * 256 +
// 1, which is 0x030201. Reading a number as the usual red-green-blue would swap red and blue.
TEST(QtUiTest, ColourNumbersAreBlueGreenRed) {
    EXPECT_EQ(colourFromNumber(0x0000FF), QColor(255, 0, 0));
    EXPECT_EQ(colourFromNumber(0xFF0000), QColor(0, 0, 255));
    EXPECT_EQ(numberFromColour(QColor(1, 2, 3)), 0x030201);
    // These two are looked up in the application's palette instead of being split into bytes, so
    // the expected colours come from the palette too.
    EXPECT_EQ(colourFromNumber(SystemWindow), QGuiApplication::palette().color(QPalette::Base));
    EXPECT_EQ(colourFromNumber(SystemWindowText), QGuiApplication::palette().color(QPalette::Text));
}

// An open-file dialog starts in the folder of the file last chosen in it, and only there.
TEST(QtUiTest, OpenFileStartsWhereItsLastFileWasChosen) {
    QTemporaryDir folder;
    const QString file = folder.filePath(QStringLiteral("sea.jpg"));
    // Opening for writing creates the empty file, and the temporary QFile closes it at the end of
    // the statement. The file must be there for a dialog that accepts only existing files.
    QFile(file).open(QIODevice::WriteOnly);
    QWidget owner;
    QtUi ui(&owner);
    QString startedIn;
    // Call this before openFile(), which blocks in the dialog's own event loop; the zero timer
    // fires inside that loop. `pick` is captured by value because this call has long returned by
    // then. An empty `pick` cancels the dialog.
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
            // QFileDialog::accept() is protected, so it is called by its name through the
            // meta-object.
            QMetaObject::invokeMethod(dialog, "accept");
        });
    };
    const QString filter = QStringLiteral("All Files (*.*)|*.*");
    answer(file);
    EXPECT_EQ(ui.openFile(QStringLiteral("Insert Picture"), filter), file);
    // Nothing has been chosen yet, so the dialog has no reason to start in the temporary folder.
    EXPECT_NE(startedIn, folder.path());
    answer(QString());
    EXPECT_TRUE(ui.openFile(QStringLiteral("Insert Picture"), filter).isEmpty());
    // The second dialog starts where the first one's file was chosen.
    EXPECT_EQ(startedIn, folder.path());
    answer(QString());
    // Only the title differs from the earlier calls, the filter being the same, so the remembered
    // folder belongs to the title.
    ui.openFile(QStringLiteral("Select Cascading Style Sheet Document"), filter);
    EXPECT_NE(startedIn, folder.path());
}

// Answers the next message box by its button, after noting what it showed.
struct BoxSeen {
    // No case expects NoIcon, so a box that was never seen fails the icon check.
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    QString title;
    QString text;
    QMessageBox::StandardButtons buttons;
};

// Call this before the call that opens the box, since that call blocks until the box is answered.
// `seen` is filled in later through the reference and must still exist then. NoButton closes the
// box by reject() instead of a click.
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
    // Exclamation is the one icon whose Qt name differs: it shows as Warning. The two Yes/No rows
    // differ only in the button clicked, which proves that the result follows the click.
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
        // The "\r\n" passed in must reach the box as a plain "\n".
        EXPECT_EQ(seen.text, QStringLiteral("one\ntwo"));
    }
}

// A question with buttons of its own: their captions in order, the first the default, and Esc
// the last.
TEST(QtUiTest, ChoiceBoxesReturnTheButtonChosen) {
    QWidget owner;
    QtUi ui(&owner);
    const QStringList buttons = {QStringLiteral("Fix and Publish"),
                                 QStringLiteral("Publish As It Is"), QStringLiteral("Go Back")};
    // -1 stands for the Esc key, which must return 2, the index of the last button, just as
    // clicking "Go Back" does.
    for (const int pick : {0, 1, 2, -1}) {
        SCOPED_TRACE(pick);
        QStringList shown;
        QString text;
        bool firstIsDefault = false;
        QTimer::singleShot(0, [&] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            ASSERT_NE(box, nullptr);
            text = box->text();
            // The captions are checked against `buttons` below, which is also what makes at(pick)
            // the button with that index.
            for (QAbstractButton* b : box->buttons())
                shown << b->text();
            firstIsDefault = box->defaultButton() && box->defaultButton()->text() == buttons[0];
            if (pick < 0)
                QTest::keyClick(box, Qt::Key_Escape);
            else
                box->buttons().at(pick)->click();
        });
        EXPECT_EQ(ui.choose(MsgIcon::Exclamation, QStringLiteral("Check HTML"),
                            QStringLiteral("a\r\nb"), buttons),
                  pick < 0 ? 2 : pick);
        EXPECT_EQ(shown, buttons);
        EXPECT_EQ(text, QStringLiteral("a\nb"));
        EXPECT_TRUE(firstIsDefault);
    }
}

// The folder picker is titled by its prompt without the access key's "&" and the colon, and
// opens in the folder it is given, else in the home folder.
TEST(QtUiTest, FolderPickerHasAPlainTitleAndOpensInTheGivenFolder) {
    QTemporaryDir folder;
    QWidget owner;
    QtUi ui(&owner);
    // A folder that exists, one that was never made, and no folder at all; the last two must both
    // open in the home folder.
    for (const QString& start :
         {folder.path(), folder.filePath(QStringLiteral("gone")), QString()}) {
        QString title;
        QString startedIn;
        QTimer::singleShot(0, [&title, &startedIn] {
            auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
            ASSERT_NE(dialog, nullptr);
            title = dialog->windowTitle();
            startedIn = dialog->directory().absolutePath();
            dialog->reject();
        });
        EXPECT_TRUE(
            ui.pickFolder(QStringLiteral("&Select blog folder location:"), start).isEmpty());
        // The title loses both marks: "&Select blog folder location:" becomes "Select blog folder
        // location".
        EXPECT_EQ(title, QStringLiteral("Select blog folder location"));
        EXPECT_EQ(startedIn, start == folder.path() ? folder.path() : QDir::homePath())
            << start.toStdString();
    }
}

// A line that is only an address is a link in the box; everything else stays text as typed.
TEST(QtUiTest, AnAddressOnALineOfItsOwnIsALink) {
    QWidget owner;
    QtUi ui(&owner);
    QString shown;
    // Neither call expects AutoText, so the format check fails if no box was seen.
    Qt::TextFormat format = Qt::AutoText;
    bool opensLinks = false;
    // Arms one look at one box, so it must be called again before each message().
    const auto look = [&] {
        QTimer::singleShot(0, [&] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            ASSERT_NE(box, nullptr);
            shown = box->text();
            format = box->textFormat();
            // "qt_msgbox_label" is the object name QMessageBox gives the label that holds its
            // text. The box does not offer that label itself, so the link setting can only be read
            // by finding it.
            auto* label = box->findChild<QLabel*>(QStringLiteral("qt_msgbox_label"));
            opensLinks = label && label->openExternalLinks();
            box->accept();
        });
    };
    look();
    ui.message(
        MsgIcon::Information, QStringLiteral("About Inkwick"),
        QStringLiteral("Inkwick <x> & co.  Two spaces.\r\n\r\nhttps://inkwick.example.org/"));
    EXPECT_EQ(format, Qt::RichText);
    EXPECT_TRUE(opensLinks);
    EXPECT_TRUE(shown.contains(QStringLiteral(
        "<a href=\"https://inkwick.example.org/\">https://inkwick.example.org/</a>")));
    // Once the box is rich text, the rest of the message has to be escaped, or `<x>` would be
    // taken as a tag and disappear.
    EXPECT_TRUE(shown.contains(QStringLiteral("Inkwick &lt;x&gt; &amp; co.  Two spaces.")));
    // HTML folds runs of spaces into one; pre-wrap keeps the two spaces and the line breaks as
    // typed.
    EXPECT_TRUE(shown.contains(QStringLiteral("white-space: pre-wrap")));

    // An address inside a sentence, or markup, is no link: the box stays plain text.
    look();
    ui.message(MsgIcon::Exclamation, QStringLiteral("Options"),
               QStringLiteral("See https://example.org/ for <b>help</b>"));
    // In plain text nothing is escaped, so the message must reach the box unchanged.
    EXPECT_EQ(format, Qt::PlainText);
    EXPECT_EQ(shown, QStringLiteral("See https://example.org/ for <b>help</b>"));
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
            // The text is changed in both rounds, so a cancelled prompt is shown to return neither
            // the preset nor what was typed.
            dialog->setTextValue(QStringLiteral("typed"));
            accept ? dialog->accept() : dialog->reject();
        });
        EXPECT_EQ(ui.prompt(QStringLiteral("Insert Link"), QStringLiteral("Enter the URL"),
                            QStringLiteral("preset")),
                  accept ? QStringLiteral("typed") : QString());
        EXPECT_EQ(label, QStringLiteral("Enter the URL"));
    }
}

// A QWidget starts hidden, so its being visible afterwards is the work of showMainWindow().
TEST(QtUiTest, ShowMainWindowShowsTheOwnerOnce) {
    QWidget owner;
    QtUi ui(&owner);
    ui.showMainWindow();
    EXPECT_TRUE(owner.isVisible());
}

} // namespace
} // namespace inkwick
