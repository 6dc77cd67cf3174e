// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/OptionsDialog.h"

#include "OptionsFixture.h"
#include "app/BuildInfo.h"
#include "app/HtmlCheckCommand.h"
#include "core/Legalise.h"
#include "publish/FeedOptions.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <gmock/gmock.h>

namespace inkwick::test {
namespace {

// Widgets need an application object for the whole test program.
class WidgetEnvironment : public ::testing::Environment {
public:
    // The application object is built when the test run starts, before the first test, and not
    // during static initialisation, when this environment is registered.
    void SetUp() override { m_app = std::make_unique<QApplication>(m_argc, m_argv); }
    void TearDown() override { m_app.reset(); }

private:
    // QApplication takes argc by reference and keeps using argv, so both must outlive it. These
    // members stand before m_app and are therefore destroyed after it.
    int m_argc = 1;
    // An array and not a literal, because argv needs writable characters. The name takes 17
    // characters and its terminator, which fit in 24.
    char m_name[24] = "app_options_tests";
    char* m_argv[2] = {m_name, nullptr};
    std::unique_ptr<QApplication> m_app;
};
// The variable exists so that the registration runs during static initialisation, before the tests
// start. GoogleTest owns the environment and deletes it, so it must not be deleted here.
const auto* const widgetEnvironment = ::testing::AddGlobalTestEnvironment(new WidgetEnvironment);

// With ex set, spaces go as well as the forbidden characters: "p h/p" becomes "php", while "my
// index" without ex keeps its space. Text made up of forbidden characters alone comes out empty,
// so a caller has to cope with an empty result.
TEST(Legalise, RemovesCharactersThatCannotStandInAFileName) {
    const struct {
        const char* typed;
        bool ex;
        const char* cleaned;
    } cases[] = {
        {"p h/p", true, "php"},
        {"my index", false, "my index"},
        {"a:b*c?.htm", false, "abc.htm"},
        {R"(\/:*?"<>|)", false, ""},
        {"x y", true, "xy"},
        {"", true, ""},
    };
    for (const auto& c : cases) {
        // Legalise changes the string it is given, so each row starts from a fresh copy of the
        // typed text.
        QString t = QString::fromUtf8(c.typed);
        const QString result = Legalise(t, c.ex);
        EXPECT_EQ(result, QString::fromUtf8(c.cleaned)) << c.typed;
        EXPECT_EQ(t, result) << "the cleaned text is also left in t";
    }
}

class OptionsDialogTest : public OptionsFixture {
protected:
    // Runs after the fixture's constructor, so it undoes the blog folder set there; the folder
    // itself still exists on disk. A test that needs OK to succeed must set values.blog or type a
    // folder.
    OptionsDialogTest() {
        values.blog.clear(); // as on a first run, unless a test sets it
        look.fontName = QStringLiteral("DejaVu Sans Mono");
        look.fontSize = 12.0f;
    }

    OptionsDialog& open() {
        // A second open() destroys the dialog before it, so widget pointers taken from the earlier
        // one must not be used afterwards. Values and look have to be set before this call to show
        // in the boxes. The callback only counts how often the session would be saved.
        dlg = std::make_unique<OptionsDialog>(context, look, [this] { ++saves; });
        dlg->show();
        dlg->activateWindow();
        // Tests that type or check the focus need an active window. It is an EXPECT because an
        // ASSERT cannot be used in a function that returns a value.
        EXPECT_TRUE(QTest::qWaitForWindowActive(dlg.get()));
        return *dlg;
    }

    // Finds a widget by object name and type, so renaming a widget in the dialog breaks the tests
    // here. A miss is recorded with the name, but null is still returned.
    template <typename W> W* child(const char* name) const {
        W* w = dlg->findChild<W*>(QLatin1String(name));
        EXPECT_NE(w, nullptr) << name;
        return w;
    }
    QLineEdit* box(const char* name) const { return child<QLineEdit>(name); }
    void click(const char* name) const {
        QTest::mouseClick(child<QPushButton>(name), Qt::LeftButton);
    }
    // Replaces the box's text by typing, as a person would.
    void type(const char* name, const QString& text) const {
        QLineEdit* b = box(name);
        b->setFocus();
        // Select all and Delete are separate steps, so that an empty text leaves the box empty.
        // keyClicks then sends one character at a time, and the dialog's handlers run after each
        // of them.
        QTest::keyClick(b, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(b, Qt::Key_Delete);
        QTest::keyClicks(b, text);
    }

    // Passed to the dialog when it opens; tests change it before open() and compare it with
    // dlg->look() afterwards.
    EditorLook look;
    int saves = 0;
    // Declared last so that it is destroyed first, while the look, the counter and the fixture's
    // context it was given still exist.
    std::unique_ptr<OptionsDialog> dlg;
};

TEST_F(OptionsDialogTest, OpensWithTheValuesInForce) {
    values.blog = root.filePath(QStringLiteral("blog"));
    values.css = QStringLiteral("/home/me/site.css");
    values.ext = QStringLiteral("htm");
    values.indx = QStringLiteral("home");
    // The title is held as HTML and shown as plain text: "&amp;" here has to appear as "&" in the
    // box.
    values.rsstitle = QStringLiteral("Tom &amp; Jerry");
    values.rssentries = 15;
    values.rssshow = false;
    open();

    EXPECT_EQ(dlg->windowTitle(), QStringLiteral("Options"));
    EXPECT_EQ(box("txtBlogFol")->text(), values.blog);
    EXPECT_EQ(box("txtCSSFile")->text(), values.css);
    EXPECT_EQ(box("txtURL")->text(), values.blogfolurl);
    EXPECT_EQ(box("txtExt")->text(), QStringLiteral("htm"));
    // The label beside the index name repeats the extension with its dot, so "htm" gives ".htm".
    EXPECT_EQ(child<QLabel>("lblIndexExt")->text(), QStringLiteral(".htm"));
    EXPECT_EQ(box("txtIndex")->text(), QStringLiteral("home"));
    EXPECT_EQ(box("txtRSSTitle")->text(), QStringLiteral("Tom & Jerry"));
    EXPECT_EQ(box("txtRSSEntries")->text(), QStringLiteral("15"));
    EXPECT_FALSE(child<QCheckBox>("chkRSSShow")->isChecked());
    EXPECT_EQ(child<QCheckBox>("chkKeepDetails")->text(),
              QStringLiteral("&Keep camera and location details in pictures"));
    EXPECT_FALSE(child<QCheckBox>("chkKeepDetails")->isChecked()); // private by default
    auto* sides = child<QComboBox>("cmbLargestSide");
    // An ASSERT, because the item texts read below depend on the list being as long as expected.
    ASSERT_EQ(sides->count(), 5);
    EXPECT_EQ(sides->currentText(), QStringLiteral("None"));
    EXPECT_EQ(sides->itemText(2), QStringLiteral("2048 pixels"));
    EXPECT_EQ(child<QPushButton>("cmdCancel")->text(), QStringLiteral("Cancel"));
    EXPECT_TRUE(child<QPushButton>("cmdOK")->isDefault());
    const QFont sample = box("txtSample")->font();
    EXPECT_EQ(sample.family(), QStringLiteral("DejaVu Sans Mono"));
    EXPECT_DOUBLE_EQ(sample.pointSizeF(), 12.0);
    // Opening alone must not alter the look, for instance by rounding the font size or resolving a
    // system colour.
    EXPECT_EQ(dlg->look(), look);
}

TEST_F(OptionsDialogTest, ValidationMessagesKeepTheDialogOpenAndStoreNothing) {
    // The constructor has already cleared the blog folder; with the address gone too, the checks
    // on values and settings below start from nothing.
    values.blogfolurl.clear();
    const QString folder = root.filePath(QStringLiteral("blog"));
    const struct {
        const char* blog;
        const char* ext;
        const char* index;
        const char* url;
        const char* title;
        const char* text;
    } cases[] = {
        // Later fields empty as well: the checks run in order and only the first one shows.
        {"", "", "", "", "Blog Folder Location", "Please set the blog folder location"},
        {"B", "", "", "", "Filename Extension", "Please set a filename extension"},
        {"B", "php", "", "", "Index Filename", "Please set an index filename e.g. 'index'"},
        {"", "php", "index", "https://blog.example.org", "Blog Folder Location",
         "Please set the blog folder location"},
        {"B", "", "index", "https://blog.example.org", "Filename Extension",
         "Please set a filename extension"},
        {"B", "php", "", "https://blog.example.org", "Index Filename",
         "Please set an index filename e.g. 'index'"},
        {"B", "php", "index", "http://a.bc", "Blog URL",
         "Please enter a valid URL e.g. https://www.example.com/blog"},
    };
    // One dialog serves every row, which also shows that a refused OK leaves it usable for the
    // next try.
    open();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.title);
        // The scripted messages pile up, so they are cleared to let the count below stand for this
        // row alone.
        ui.messages.clear();
        // The temporary path is known only at run time, so a non-empty blog cell just means "type
        // the real folder". Row two therefore has a folder but no extension, and the extension
        // message is due.
        type("txtBlogFol", *c.blog ? folder : QString());
        type("txtExt", QString::fromLatin1(c.ext));
        type("txtIndex", QString::fromLatin1(c.index));
        type("txtURL", QString::fromLatin1(c.url));
        click("cmdOK");

        // Exactly one message, even in the first row, where four fields are empty. The ASSERT also
        // guards the indexing that follows.
        ASSERT_EQ(ui.messages.size(), 1);
        EXPECT_EQ(ui.messages[0].icon, MsgIcon::Exclamation);
        EXPECT_EQ(ui.messages[0].buttons, MsgButtons::Ok);
        EXPECT_EQ(ui.messages[0].title, QString::fromLatin1(c.title));
        EXPECT_EQ(ui.messages[0].text, QString::fromLatin1(c.text));
        EXPECT_TRUE(dlg->isVisible());
        // Fields that passed their own check must not be stored either: in the last row folder,
        // extension and index are all good, and still nothing is kept.
        EXPECT_TRUE(settings.values().isEmpty());
        EXPECT_TRUE(values.blog.isEmpty());
    }
    // Enter in a box presses OK, the default button.
    ui.messages.clear();
    QTest::keyClick(box("txtURL"), Qt::Key_Return);
    EXPECT_EQ(
        ui.messageTexts(),
        QStringList{QStringLiteral("Please enter a valid URL e.g. https://www.example.com/blog")});
    // Covers every click in the loop and the Enter press: no refused OK may save the session.
    EXPECT_EQ(saves, 0);
}

TEST_F(OptionsDialogTest, OkAppliesClosesAndSavesTheSession) {
    // Stands for starting up, when the program is to exit unless options are applied; a successful
    // OK has to lift the flag.
    values.exitUnlessOptionsApplied = true;
    open();
    // The spy must exist before OK is clicked, or the signal would be missed.
    QSignalSpy lookChanged(dlg.get(), &OptionsDialog::editorLookChanged);
    // The fixture creates only "blog", so this folder does not exist yet and OK has to create it.
    const QString folder = root.filePath(QStringLiteral("new blog"));
    type("txtBlogFol", folder);
    type("txtURL", QStringLiteral("https://blog.example.org/"));
    // The fraction is cut off, not rounded: "10.9" is stored as 10, where rounding would give 11.
    type("txtRSSEntries", QStringLiteral("10.9"));
    child<QCheckBox>("chkKeepDetails")->click();
    // Item 2 is the one shown as "2048 pixels", and the number 2048 is what gets stored, not the
    // item's position.
    child<QComboBox>("cmbLargestSide")->setCurrentIndex(2);
    click("cmdOK");

    EXPECT_EQ(dlg->result(), QDialog::Accepted);
    EXPECT_FALSE(dlg->isVisible());
    EXPECT_FALSE(values.exitUnlessOptionsApplied);
    EXPECT_EQ(values.blog, folder);
    // The slash typed at the end of the address is dropped before it is stored.
    EXPECT_EQ(values.blogfolurl, QStringLiteral("https://blog.example.org"));
    EXPECT_EQ(values.rssentries, 10);
    EXPECT_TRUE(values.keepPictureDetails);
    EXPECT_EQ(values.largestSide, 2048);
    EXPECT_TRUE(QFile::exists(folder + QStringLiteral("/~index.php")));
    // The signal comes once on OK even though the look was not changed, and it carries the whole
    // look.
    ASSERT_EQ(lookChanged.size(), 1);
    EXPECT_EQ(lookChanged[0][0].value<EditorLook>(), look);
    EXPECT_EQ(saves, 1);
}

// The switch of the HTML check before publishing: ticked at first, kept by OK in the settings
// the session saves, and left as it was when OK stops at a field.
TEST_F(OptionsDialogTest, TheHtmlCheckIsSwitchedInOptions) {
    open();
    auto* check = child<QCheckBox>("chkCheckHtml");
    EXPECT_TRUE(check->isChecked());
    check->click();
    type("txtBlogFol", QString()); // OK stops at the empty folder
    click("cmdOK");
    ASSERT_TRUE(dlg->isVisible());
    // The box is already unticked, but the stored setting still says on, because OK stopped before
    // storing anything.
    EXPECT_TRUE(HtmlCheckCommand::isOn(settings));
    type("txtBlogFol", root.filePath(QStringLiteral("blog")));
    click("cmdOK");
    ASSERT_EQ(dlg->result(), QDialog::Accepted);
    EXPECT_FALSE(HtmlCheckCommand::isOn(settings));
    EXPECT_EQ(saves, 1);
    // A new dialog reads the setting afresh, so this shows the choice was stored and not just
    // remembered by a widget. The check pointer belongs to the old dialog and is no longer valid.
    open();
    EXPECT_FALSE(child<QCheckBox>("chkCheckHtml")->isChecked());
}

// The line that says why a blog without an address has no sitemap, there while it has none.
TEST_F(OptionsDialogTest, ANoteSaysWhyThereIsNoSitemapWithoutAnAddress) {
    values.blogfolurl.clear();
    open();
    auto* note = child<QLabel>("lblSitemapNote");
    EXPECT_TRUE(note->isVisible());
    EXPECT_EQ(note->text(), QStringLiteral("Without a Blog URL no sitemap.xml is written: it names "
                                           "every page by its full address."));
    type("txtURL", QStringLiteral("https://blog.example.org"));
    EXPECT_FALSE(note->isVisible());
    // An address without its scheme does not count as one, so the note returns. It follows the box
    // while typing, without OK.
    type("txtURL", QStringLiteral("blog.example.org/notes"));
    EXPECT_TRUE(note->isVisible());
}

// What new feed items carry and how they are titled: the feed's first ways at first, each
// kept by OK, shown again when the dialog opens.
TEST_F(OptionsDialogTest, FeedItemsCarryAndAreTitledAsChosen) {
    // The folder must be set here, as OK would otherwise stop at the empty blog folder.
    values.blog = root.filePath(QStringLiteral("blog"));
    open();
    // Both pointers hold only until the next open(), which is why the boxes are looked up again
    // further down.
    auto* items = child<QComboBox>("cmbRSSItems");
    auto* titles = child<QComboBox>("cmbRSSTitles");
    EXPECT_EQ(items->currentText(), QStringLiteral("a summary"));
    EXPECT_EQ(titles->currentText(), QStringLiteral("the date"));
    EXPECT_EQ(child<QLabel>("lblRSSItems")->text(), QStringLiteral("Feed ite&ms carry:"));
    EXPECT_EQ(child<QLabel>("lblRSSTitles")->text(), QStringLiteral("Feed item titles:"));
    EXPECT_TRUE(settings.values().isEmpty()); // nothing stored until chosen
    items->setCurrentIndex(1);
    click("cmdOK");
    ASSERT_EQ(dlg->result(), QDialog::Accepted);
    // The first flag stands for carrying the whole entry, the second for adding the first heading
    // to the title. Choosing item 1 in the first list alone gives true, false.
    EXPECT_EQ(FeedOptions::of(settings), (FeedOptions{true, false}));
    open();
    EXPECT_EQ(child<QComboBox>("cmbRSSItems")->currentText(), QStringLiteral("the whole entry"));
    child<QComboBox>("cmbRSSTitles")->setCurrentIndex(1);
    click("cmdOK");
    // Only the titles were changed in this dialog; the first flag stays true because the box was
    // filled from the stored choice and written back.
    EXPECT_EQ(FeedOptions::of(settings), (FeedOptions{true, true}));
    open();
    EXPECT_EQ(child<QComboBox>("cmbRSSTitles")->currentText(),
              QStringLiteral("the date and the entry's first heading"));
}

// A new upload destination is tried on OK; one that is not there is kept only when the
// person says so, and one that answers is kept without a question.
TEST_F(OptionsDialogTest, NewUploadDestinationIsTriedBeforeItIsKept) {
    values.blog = root.filePath(QStringLiteral("blog"));
    open();
    const QString missing = root.filePath(QStringLiteral("no such folder"));
    type("txtUploadDest", missing);
    // No answer has been scripted yet, and the destination must not be kept without a Yes.
    click("cmdOK");
    EXPECT_TRUE(dlg->isVisible());
    ASSERT_EQ(ui.messages.size(), 1);
    EXPECT_EQ(ui.messages[0].title, QStringLiteral("Upload Destination"));
    EXPECT_EQ(ui.messages[0].text, "The upload folder '" + missing +
                                       "' does not exist.\r\n\r\nKeep this destination anyway?");
    EXPECT_TRUE(values.uploaddest.isEmpty());
    EXPECT_EQ(saves, 0);

    // The box still holds the missing folder, so the second OK asks again and takes this answer.
    ui.messageAnswers.push_back(MsgResult::Yes);
    click("cmdOK");
    EXPECT_EQ(dlg->result(), QDialog::Accepted);
    EXPECT_EQ(values.uploaddest, missing);

    // Cleared so that the last check counts only questions asked about the folder that exists.
    ui.messages.clear();
    open();
    EXPECT_EQ(box("txtUploadDest")->text(), missing);
    // The temporary folder itself exists, so this trial succeeds and must not raise a question.
    type("txtUploadDest", root.path());
    click("cmdOK");
    EXPECT_EQ(dlg->result(), QDialog::Accepted);
    EXPECT_TRUE(ui.messages.isEmpty()) << ui.messageTexts().join(" | ").toStdString();
    EXPECT_EQ(values.uploaddest, root.path());
}

// The git and rclone forms are tried too; a tool that is not installed is named with the
// Debian package that brings it.
TEST_F(OptionsDialogTest, GitAndRcloneDestinationsAreTriedAndAMissingToolIsNamed) {
    values.blog = root.filePath(QStringLiteral("blog"));
    const struct {
        QString typed;
        const char* message;
    } cases[] = {
        {QStringLiteral("rclone: site:blog"),
         "This destination needs rclone, which is not installed on this computer. Install the "
         "Debian package rclone (sudo apt install rclone)."},
        {QStringLiteral("git: ") + root.path(),
         "This destination needs git, which is not installed on this computer. Install the "
         "Debian package git (sudo apt install git)."},
    };
    for (const auto& c : cases) {
        ui.messages.clear();
        open();
        // Both paths point into the temporary folder, where no such programs exist, so the result
        // is the same whether or not the computer has git and rclone. They have to be set before
        // OK, which does the trying.
        UploadTools tools;
        tools.git = root.filePath(QStringLiteral("no-git"));
        tools.rclone = root.filePath(QStringLiteral("no-rclone"));
        dlg->setUploadTools(tools);
        type("txtUploadDest", c.typed);
        click("cmdOK");
        EXPECT_TRUE(dlg->isVisible());
        ASSERT_EQ(ui.messages.size(), 1);
        EXPECT_EQ(ui.messages[0].text.toStdString(),
                  QString(QString::fromUtf8(c.message) +
                          QStringLiteral("\r\n\r\nKeep this destination anyway?"))
                      .toStdString());
        // The git row names a folder that exists, so the refusal comes from the missing tool and
        // not from the folder.
        EXPECT_TRUE(values.uploaddest.isEmpty());
        dlg->reject();
    }
    // With the system's git, a folder that is no working copy is named as such.
    ui.messages.clear();
    // A new dialog has not been given the false tool paths, so this part needs git on the computer
    // that runs it.
    open();
    type("txtUploadDest", QStringLiteral("git: ") + root.path());
    click("cmdOK");
    ASSERT_EQ(ui.messages.size(), 1);
    EXPECT_TRUE(ui.messages[0].text.contains(QStringLiteral("is not a git working copy")))
        << ui.messages[0].text.toStdString();
}

TEST_F(OptionsDialogTest, TypingIntoTheNameBoxesCleansTheText) {
    open();
    // The slash and the space are both dropped, as the extension box cleans with spaces forbidden,
    // and the label follows the cleaned text.
    type("txtExt", QStringLiteral("p h/p"));
    EXPECT_EQ(box("txtExt")->text(), QStringLiteral("php"));
    EXPECT_EQ(child<QLabel>("lblIndexExt")->text(), QStringLiteral(".php"));

    type("txtIndex", QStringLiteral("my index"));
    EXPECT_EQ(box("txtIndex")->text(), QStringLiteral("my index"));

    // Pasting is a change like typing; the caret stays behind what was pasted.
    type("txtIndex", QStringLiteral("xy"));
    // With the caret at the start, the paste lands before "xy", so a caret that jumped to the end
    // would be noticed.
    QTest::keyClick(box("txtIndex"), Qt::Key_Home);
    QApplication::clipboard()->setText(QStringLiteral("a:b*c?.htm"));
    QTest::keyClick(box("txtIndex"), Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(box("txtIndex")->text(), QStringLiteral("abc.htmxy"));
    // Seven is the length of the cleaned "abc.htm". The raw clipboard text has ten characters, so
    // a caret moved by the pasted length would stand too far right.
    EXPECT_EQ(box("txtIndex")->cursorPosition(), 7);
}

TEST_F(OptionsDialogTest, CancelChangesNothingAndSaysExitWhileStartingUp) {
    values.exitUnlessOptionsApplied = true;
    open();
    EXPECT_EQ(child<QPushButton>("cmdCancel")->text(), QStringLiteral("Cancel and Exit"));
    type("txtBlogFol", root.filePath(QStringLiteral("never")));
    type("txtURL", QStringLiteral("https://blog.example.org"));
    click("cmdCancel");

    EXPECT_EQ(dlg->result(), QDialog::Rejected);
    // The flag has to survive Cancel, since it still tells that no options were applied.
    EXPECT_TRUE(values.exitUnlessOptionsApplied);
    EXPECT_TRUE(values.blog.isEmpty());
    EXPECT_TRUE(settings.values().isEmpty());
    // Typing a folder name must not create it; that is left to OK.
    EXPECT_FALSE(QFile::exists(root.filePath(QStringLiteral("never"))));
    EXPECT_EQ(saves, 0);
}

TEST_F(OptionsDialogTest, PickersFillTheBoxesAndCancellingThemChangesNothing) {
    open();
    // Each click uses up one answer, and a null string stands for a cancelled picker. The second
    // click must therefore leave the first choice in the box.
    ui.folderAnswers = {QStringLiteral("/srv/blog"), QString()};
    click("cmdBlogFol");
    click("cmdBlogFol");
    EXPECT_EQ(ui.folderPrompts, QStringList(2, QStringLiteral("&Select blog folder location:")));
    EXPECT_EQ(box("txtBlogFol")->text(), QStringLiteral("/srv/blog"));
    // The picker opens in the blog folder, or in a folder typed into the box that exists.
    EXPECT_EQ(ui.folderStarts, QStringList(2, values.blog));
    const QString other = root.filePath(QStringLiteral("other"));
    QDir().mkpath(other);
    // Index 2 below is the third click in all, as folderStarts keeps growing through the test.
    box("txtBlogFol")->setText(other);
    click("cmdBlogFol");
    EXPECT_EQ(ui.folderStarts.value(2), other);
    // A tilde is resolved to the home folder before the picker opens.
    box("txtBlogFol")->setText(QStringLiteral("~"));
    click("cmdBlogFol");
    EXPECT_EQ(ui.folderStarts.value(3), QDir::homePath());

    ui.fileAnswers = {QStringLiteral("/srv/site.css"), QString()};
    click("cmdCSSFile");
    click("cmdCSSFile");
    ASSERT_EQ(ui.fileDialogs.size(), 2);
    EXPECT_EQ(ui.fileDialogs[0].title, QStringLiteral("Select Cascading Style Sheet Document"));
    EXPECT_EQ(ui.fileDialogs[0].filter,
              QStringLiteral("Cascading Style Sheet Document (*.css)|*.css|All Files (*.*)|*.*"));
    EXPECT_EQ(box("txtCSSFile")->text(), QStringLiteral("/srv/site.css"));
}

TEST_F(OptionsDialogTest, FontAndColourButtonsChangeOnlyTheSample) {
    // Colours keep red in the lowest byte, so this is red and 0x00FF0000 below is blue.
    look.foreColour = 0x000000FF;
    open();
    const FontChoice chosen{
        QStringLiteral("DejaVu Serif"), 14.0f, true, true, false, true, 0x00FF0000};
    ui.fontAnswers = {chosen, std::nullopt};
    click("cmdFont");
    ASSERT_EQ(ui.fontDialogs.size(), 1);
    // The font dialog must start from the look in force, its text colour included.
    EXPECT_EQ(ui.fontDialogs[0], (FontChoice{QStringLiteral("DejaVu Sans Mono"), 12.0f, false,
                                             false, false, false, 0x000000FF}));
    click("cmdFont"); // cancelled
    // Starting from a copy of the old look means that whatever the font dialog does not offer,
    // such as the background colour, has to stay as it was. The comparison comes after the
    // cancelled second click, so it covers that too.
    EditorLook expected = look;
    expected.fontName = chosen.name;
    expected.fontSize = chosen.size;
    expected.bold = expected.italic = expected.strikethrough = true;
    expected.foreColour = 0x00FF0000;
    EXPECT_EQ(dlg->look(), expected);
    EXPECT_TRUE(box("txtSample")->font().bold());

    ui.colourAnswers = {0x0000FF00, 0x00123456, std::nullopt};
    click("cmdFColour");
    click("cmdBColour");
    click("cmdBColour"); // cancelled
    // Each colour dialog opens on the colour then in force: the blue chosen with the font, the
    // system background, and then the background picked one click earlier.
    EXPECT_EQ(ui.colourDialogs, (QList<qint32>{0x00FF0000, SystemWindow, 0x00123456}));
    EXPECT_EQ(dlg->look().foreColour, 0x0000FF00);
    EXPECT_EQ(dlg->look().backColour, 0x00123456);
    // 0x00123456 read from the lowest byte up gives red 0x56, green 0x34 and blue 0x12, the order
    // QColor takes.
    EXPECT_EQ(box("txtSample")->palette().color(QPalette::Base), QColor(0x56, 0x34, 0x12));

    // These two buttons go back to the system colours without asking anything.
    click("cmdDFColour");
    click("cmdDBColour");
    EXPECT_EQ(dlg->look().foreColour, SystemWindowText);
    EXPECT_EQ(dlg->look().backColour, SystemWindow);
    // Only OK gives the editor the look.
    EXPECT_EQ(saves, 0);
}

TEST_F(OptionsDialogTest, ResetAsksFirst) {
    // Makes the look differ from the default, so that a reset taking place after No would be seen.
    look.bold = true;
    open();
    ui.messageAnswers = {MsgResult::No, MsgResult::Yes};
    click("cmdReset");
    ASSERT_EQ(ui.messages.size(), 1);
    EXPECT_EQ(ui.messages[0].icon, MsgIcon::Question);
    EXPECT_EQ(ui.messages[0].title, QStringLiteral("Options"));
    EXPECT_EQ(ui.messages[0].text, QStringLiteral("Reset font and colour options?"));
    EXPECT_EQ(ui.messages[0].buttons, MsgButtons::YesNo);
    EXPECT_EQ(dlg->look(), look);

    click("cmdReset");
    // The expected result is a default look with its size set to 10, so the bold set above must be
    // gone.
    EditorLook reset;
    reset.fontSize = 10.0f;
    EXPECT_EQ(dlg->look(), reset);
    EXPECT_EQ(box("txtSample")->font().family(), QStringLiteral("Courier New"));
}

TEST_F(OptionsDialogTest, HelpOpensTheManualAndMovesTheFocusToTheTitle) {
    open();
    click("cmdHelp");
    // The manual opens at the section on this dialog.
    EXPECT_EQ(ui.openedAddresses, QStringList{BuildInfo::helpAddress() + "#options"});
    // Asks the dialog which of its widgets holds the focus, which does not depend on the dialog
    // still being the active window.
    EXPECT_EQ(dlg->focusWidget(), box("txtRSSTitle"));
}

TEST_F(OptionsDialogTest, AccessKeysReachTheirBoxes) {
    open();
    const struct {
        Qt::Key key;
        const char* box;
    } cases[] = {{Qt::Key_B, "txtBlogFol"},    {Qt::Key_C, "txtCSSFile"},
                 {Qt::Key_U, "txtURL"},        {Qt::Key_I, "txtIndex"},
                 {Qt::Key_E, "txtExt"},        {Qt::Key_T, "txtRSSTitle"},
                 {Qt::Key_N, "txtRSSEntries"}, {Qt::Key_O, "txtUploadDest"},
                 {Qt::Key_P, "txtUploadPort"}, {Qt::Key_M, "cmbRSSItems"}};
    for (const auto& c : cases) {
        // The key goes to the dialog, not to a box, and the access key moves the focus. M, for
        // example, comes from the label "Feed ite&ms carry:", whose list is the one expected.
        QTest::keyClick(dlg.get(), c.key, Qt::AltModifier);
        EXPECT_EQ(QApplication::focusWidget(), child<QWidget>(c.box)) << c.box;
    }
}

} // namespace
} // namespace inkwick::test
