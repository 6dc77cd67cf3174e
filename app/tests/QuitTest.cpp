// SPDX-License-Identifier: GPL-3.0-or-later
// The program asked to quit while boxes are open: the boxes close, and nothing they asked
// is taken as answered.
#include "app/FreezableFileOps.h"
#include "app/ModalBoxes.h"
#include "app/QtUi.h"
#include "app/UiUntilQuit.h"

#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QInputDialog>
#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <cerrno>
#include <fcntl.h>
#include <functional>
#include <gtest/gtest.h>
#include <unistd.h>

namespace inkwick {
namespace {

// Answers everything as a person who goes ahead would, and runs `during` inside each call,
// as a signal handled in a box's own event loop runs.
class GoingAheadUi final : public Ui {
public:
    // Empty until a test sets it, so calls simply return their answers at first.
    std::function<void()> during;
    // Counts the calls that get this far, which tells whether the wrapper still passes them on.
    int calls = 0;

    // Yes or Ok is the answer a quit must not let through, so a cancelled answer differs from it
    // wherever there is something to cancel.
    MsgResult message(MsgIcon, const QString&, const QString&, MsgButtons buttons) override {
        called();
        return buttons == MsgButtons::YesNo ? MsgResult::Yes : MsgResult::Ok;
    }
    int choose(MsgIcon, const QString&, const QString&, const QStringList&) override {
        called();
        return 0;
    }
    QString prompt(const QString&, const QString&, const QString&) override {
        called();
        return QStringLiteral("typed");
    }
    QString openFile(const QString&, const QString&) override {
        called();
        return QStringLiteral("/chosen/file.png");
    }
    QString pickFolder(const QString&, const QString&) override {
        called();
        return QStringLiteral("/chosen/folder");
    }
    // Hands the font back as it came, so the caller can tell by the name that its own choice
    // passed through.
    std::optional<FontChoice> pickFont(const FontChoice& initial) override {
        called();
        return initial;
    }
    std::optional<qint32> pickColour(qint32) override {
        called();
        return 0x123456;
    }
    void openAddress(const QString&) override { called(); }
    QImage clipboardImage() override {
        called();
        // The pixels are left unset; the tests ask only whether the image is null.
        return QImage(2, 2, QImage::Format_RGB32);
    }
    void showMainWindow() override { called(); }
    void status(const QString&) override { called(); }

private:
    // `during` runs before the answer is returned. A quit made in it therefore comes while the
    // call is still open, and the wrapper must then drop a going-ahead answer that this class
    // still gives.
    void called() {
        ++calls;
        if (during)
            during();
    }
};

// Turns the result into text, so that all kinds of calls can share one table and one comparison.
std::string text(MsgResult r) {
    switch (r) {
    case MsgResult::Ok:
        return "Ok";
    case MsgResult::Cancel:
        return "Cancel";
    case MsgResult::Yes:
        return "Yes";
    case MsgResult::No:
        return "No";
    }
    return "?";
}

// Each call before the quit is the inner Ui's; a call whose box stands when the quit comes,
// and every call after it, answers as cancelled, and only the asking ones count as a
// question the quit answered.
TEST(UiUntilQuitTest, AQuitAnswersEveryCallAsCancelled) {
    // `asks` tells whether cancelling the call counts as answering a question. It is false for a
    // message with only an OK button, whose answer is "Ok" either way, and for reading the
    // clipboard.
    struct Case {
        const char* name;
        std::function<std::string(Ui&)> call; // the answer as text
        std::string goingAhead;
        std::string cancelled;
        bool asks;
    };
    const Case cases[] = {
        {"message",
         [](Ui& ui) { return text(ui.message(MsgIcon::Information, "T", "x", MsgButtons::Ok)); },
         "Ok", "Ok", false},
        {"OK or Cancel",
         [](Ui& ui) { return text(ui.message(MsgIcon::Question, "T", "x", MsgButtons::OkCancel)); },
         "Ok", "Cancel", true},
        {"Yes or No",
         [](Ui& ui) { return text(ui.message(MsgIcon::Question, "T", "x", MsgButtons::YesNo)); },
         "Yes", "No", true},
        {"prompt", [](Ui& ui) { return ui.prompt("T", "x", "default").toStdString(); }, "typed", "",
         true},
        {"open file", [](Ui& ui) { return ui.openFile("T", "All|*.*").toStdString(); },
         "/chosen/file.png", "", true},
        {"folder", [](Ui& ui) { return ui.pickFolder("T", "/").toStdString(); }, "/chosen/folder",
         "", true},
        {"font",
         [](Ui& ui) {
             // An empty optional is the cancelled answer, told apart here from any font by the
             // word "none".
             const auto font = ui.pickFont(FontChoice{QStringLiteral("Serif")});
             return font ? font->name.toStdString() : std::string("none");
         },
         "Serif", "none", true},
        {"colour",
         [](Ui& ui) {
             const auto colour = ui.pickColour(0);
             return colour ? std::to_string(*colour) : std::string("none");
         },
         std::to_string(0x123456), "none", true},
        {"clipboard", [](Ui& ui) { return ui.clipboardImage().isNull() ? "none" : "picture"; },
         "picture", "none", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GoingAheadUi inner;
        UiUntilQuit ui(inner);
        // First round, before any quit: the inner answer comes through and no question counts as
        // answered by the quit.
        EXPECT_EQ(c.call(ui), c.goingAhead);
        EXPECT_FALSE(ui.answeredAQuestion());

        // Second round: the quit comes from inside the inner call, as if its box were open. The
        // inner Ui still answers "Yes" or "typed", yet the caller must get the cancelled answer.
        // The count reaches 2 because this call was passed on before the quit.
        inner.during = [&ui] { ui.quit(); };
        EXPECT_EQ(c.call(ui), c.cancelled);
        EXPECT_EQ(ui.answeredAQuestion(), c.asks);
        EXPECT_EQ(inner.calls, 2);

        // Third round: the quit is already known, so the answer is the same without the inner Ui
        // being called, and the count stays at 2.
        EXPECT_EQ(c.call(ui), c.cancelled);
        EXPECT_EQ(inner.calls, 2); // nothing shown any more
    }

    // These calls return nothing to compare, so the count alone shows that they are dropped after
    // the quit, and neither counts as a question.
    GoingAheadUi inner;
    UiUntilQuit ui(inner);
    ui.quit();
    ui.openAddress(QStringLiteral("https://example.org/"));
    ui.showMainWindow();
    EXPECT_EQ(inner.calls, 0);
    EXPECT_FALSE(ui.answeredAQuestion());
}

// A dialog with a question open inside it, as in the options dialog or a start-up box over
// the window: both close, the innermost first, and the question's Yes by default becomes
// No.
TEST(ModalBoxesTest, TheQuitClosesNestedBoxesAndTheirYesBecomesNo) {
    QWidget owner;
    QtUi qt(&owner);
    UiUntilQuit ui(qt);
    QDialog outer(&owner);
    outer.setWindowTitle(QStringLiteral("Options"));
    // Stays empty until message() returns, so "never answered" cannot be mistaken for No.
    std::optional<MsgResult> answer;
    // Fires once outer.exec() runs its event loop, so the question opens inside the dialog and
    // message() runs a second loop nested in the first.
    QTimer::singleShot(0, &outer, [&] {
        answer = ui.message(MsgIcon::Question, QStringLiteral("Question"),
                            QStringLiteral("Finish it now?"), MsgButtons::YesNo);
    });
    int closed = -1;
    QString boxTitle;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        // Until the question is up, the active modal widget is the outer dialog or none; the cast
        // then gives null and the next tick tries again.
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box)
            return;
        // Stopped before anything closes, so that a later tick cannot run this a second time.
        poll.stop();
        boxTitle = box->windowTitle();
        // Yes is the default button, so the No expected below cannot have come from the box's
        // default. The cast gives both pointers the same type for the comparison.
        ASSERT_EQ(static_cast<QAbstractButton*>(box->defaultButton()),
                  box->button(QMessageBox::Yes));
        // quit() comes before closeAll(), so the wrapper already knows of the quit when the closed
        // box makes message() return.
        ui.quit();
        closed = ModalBoxes::closeAll(&owner);
    });
    poll.start(10);
    EXPECT_EQ(outer.exec(), QDialog::Rejected);
    EXPECT_EQ(boxTitle, QStringLiteral("Question"));
    // Two boxes were closed: the question and the options dialog around it.
    EXPECT_EQ(closed, 2);
    ASSERT_TRUE(answer.has_value());
    EXPECT_EQ(*answer, MsgResult::No);
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    // A prompt with a text already in it comes back empty.
    QTimer::singleShot(0, [] { ModalBoxes::closeAll(); });
    // This uses QtUi directly, without UiUntilQuit, so closing the box must by itself yield an
    // empty string and not "kept?".
    EXPECT_EQ(QtUi(&owner).prompt(QStringLiteral("New"), QStringLiteral("Subtitle:"),
                                  QStringLiteral("kept?")),
              QString());
}

// Frozen, the publishing commands' file calls change nothing in the folder; reading and
// closing still work.
TEST(FreezableFileOpsTest, FrozenChangesNothing) {
    QTemporaryDir dir;
    const QByteArray a = QFile::encodeName(dir.filePath(QStringLiteral("a")));
    const QByteArray b = QFile::encodeName(dir.filePath(QStringLiteral("b")));
    const QByteArray c = QFile::encodeName(dir.filePath(QStringLiteral("c")));
    const auto make = [](const QByteArray& path, const QByteArray& bytes) {
        QFile f(QFile::decodeName(path));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    };
    make(a, "one");
    make(b, "two");
    // Takes a snapshot of the folder as "name=content" entries, hidden files included. A file that
    // was added, removed, renamed, swapped or emptied changes the list; entryList() sorts by name,
    // so two snapshots can be compared directly.
    const auto tree = [&dir] {
        QStringList entries;
        for (const QString& name : QDir(dir.path())
                                       .entryList(QDir::AllEntries | QDir::Hidden |
                                                  QDir::NoDotAndDotDot | QDir::System)) {
            QFile f(dir.filePath(name));
            f.open(QIODevice::ReadOnly);
            entries << name + QLatin1Char('=') + QString::fromLatin1(f.readAll());
        }
        return entries;
    };
    const QStringList before = tree();

    bool frozen = true;
    // The object is given a function to ask, not a fixed value, so changing `frozen` later takes
    // effect on this same object.
    FreezableFileOps ops([&frozen] { return frozen; });
    const int reading = ops.open(a.constData(), O_RDONLY | O_CLOEXEC, 0);
    ASSERT_GE(reading, 0);
    char byte = 0;
    EXPECT_EQ(::read(reading, &byte, 1), 1);
    EXPECT_EQ(ops.write(reading, "x", 1), -1);
    // The owner may change a file's mode even through a descriptor opened for reading, so the
    // failure here comes from the freeze.
    EXPECT_EQ(ops.fchmod(reading, 0600), -1);
    EXPECT_EQ(ops.close(reading), 0);

    // The truncate case opens with O_RDONLY, yet O_TRUNC would still empty the file, so the access
    // mode alone does not tell whether an open is harmless. The create case names `c`, which does
    // not exist yet.
    const std::pair<const char*, std::function<int()>> changes[] = {
        {"rename", [&] { return ops.rename(a.constData(), c.constData()); }},
        {"rename over", [&] { return ops.rename(a.constData(), b.constData()); }},
        {"rename no replace", [&] { return ops.renameNoReplace(a.constData(), c.constData()); }},
        {"exchange", [&] { return ops.exchange(a.constData(), b.constData()); }},
        {"link", [&] { return ops.link(a.constData(), c.constData()); }},
        {"unlink", [&] { return ops.unlink(a.constData()); }},
        {"create", [&] { return ops.open(c.constData(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644); }},
        {"truncate", [&] { return ops.open(a.constData(), O_RDONLY | O_TRUNC | O_CLOEXEC, 0); }},
        {"open for writing", [&] { return ops.open(b.constData(), O_RDWR | O_CLOEXEC, 0); }},
    };
    for (const auto& [name, change] : changes) {
        SCOPED_TRACE(name);
        // Cleared each time, so that ECANCELED left by the case before cannot make this one pass.
        errno = 0;
        EXPECT_EQ(change(), -1);
        EXPECT_EQ(errno, ECANCELED);
    }
    EXPECT_EQ(tree(), before);

    // The same calls work again once unfrozen: `a` with its "one" moves to `c` and `b` is removed,
    // which leaves the single entry "c=one".
    frozen = false;
    EXPECT_EQ(ops.rename(a.constData(), c.constData()), 0);
    EXPECT_EQ(ops.unlink(b.constData()), 0);
    EXPECT_EQ(tree(), QStringList{QStringLiteral("c=one")});
}

} // namespace
} // namespace inkwick
