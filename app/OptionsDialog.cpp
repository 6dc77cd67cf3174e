// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/OptionsDialog.h"

#include "app/ApplyOptions.h"
#include "app/BuildInfo.h"
#include "app/EditorLookStyle.h"
#include "app/HtmlCheckCommand.h"
#include "core/FolderText.h"
#include "core/Legalise.h"
#include "publish/FeedOptions.h"
#include "publish/Sitemap.h"
#include "settings/Session.h"
#include "upload/Uploader.h"

#include <tarrow/Tarrow.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QEventLoop>
#include <QFileInfo>
#include <QFont>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QVBoxLayout>

namespace inkwick {

namespace {

// A label whose access key moves the focus into its box.
QLabel* makeLabel(const QString& caption, QWidget* buddy, const char* name, QWidget* parent) {
    // The buddy has to exist before its label, so the constructor makes the box first and then
    // passes it in. An ampersand in the caption works as an access key because a buddy is set; a
    // caption without one still ties the label to its control.
    auto* label = new QLabel(caption, parent);
    // Object names let a control be looked up with findChild(), the way MainWindow::control()
    // does, so renaming one breaks such lookups without a compile error.
    label->setObjectName(QLatin1String(name));
    label->setBuddy(buddy);
    return label;
}

QLineEdit* makeText(const char* name, QWidget* parent) {
    auto* box = new QLineEdit(parent);
    box->setObjectName(QLatin1String(name));
    return box;
}

QPushButton* makeButton(const QString& caption, const char* name, QWidget* parent) {
    auto* button = new QPushButton(caption, parent);
    button->setObjectName(QLatin1String(name));
    // Push buttons in a QDialog are auto-default unless told otherwise and take over the Enter key
    // while they have the focus. Switching that off leaves the default role to the button that
    // gets setDefault(), cmdOK.
    button->setAutoDefault(false);
    return button;
}

// Replaces the box's text by its cleaned form, keeping the caret where the person typed.
void cleanText(QLineEdit* box, bool ex) {
    // Legalise() works in place, so a copy is cleaned and compared with what was typed. Both
    // callers run from textChanged, and setText() below raises that signal again; the early return
    // for text that needs no cleaning is what ends the recursion.
    const QString typed = box->text();
    QString cleaned = typed;
    Legalise(cleaned, ex);
    if (cleaned == typed)
        return;
    // setText() puts the caret at the end, so its place is worked out beforehand by cleaning the
    // part left of it as well. If the caret stands at 4 and Legalise() drops one character before
    // it, the cleaned part is 3 long and the caret goes to 3.
    QString beforeCaret = typed.left(box->cursorPosition());
    Legalise(beforeCaret, ex);
    box->setText(cleaned);
    box->setCursorPosition(int(beforeCaret.size()));
}

} // namespace

OptionsDialog::OptionsDialog(PublishContext& ctx, const EditorLook& look,
                             std::function<void()> saveSession, QWidget* parent)
    : QDialog(parent), m_ctx(ctx), m_saveSession(std::move(saveSession)), m_look(look) {
    setObjectName(QStringLiteral("frmOptions"));
    setWindowTitle(QStringLiteral("Options"));
    setModal(true);

    // The dialog doesn't write the fields itself: cmdOK_Click() passes them to this object. The
    // two callbacks are its way back, one announcing the chosen editor look as a signal and the
    // other saving the session.
    m_apply = std::make_unique<ApplyOptions>(
        ctx, [this](const EditorLook& chosen) { Q_EMIT editorLookChanged(chosen); },
        [this] {
            // The caller may pass an empty function, and calling an empty std::function throws.
            if (m_saveSession)
                m_saveSession();
        });

    // Each control gets the dialog or one of its group boxes as parent, so Qt deletes them and the
    // plain member pointers own nothing.
    txtBlogFol = makeText("txtBlogFol", this);
    lblBlogFol = makeLabel(QStringLiteral("&Blog folder location (new or existing):"), txtBlogFol,
                           "lblBlogFol", this);
    cmdBlogFol = makeButton(QStringLiteral("..."), "cmdBlogFol", this);
    txtCSSFile = makeText("txtCSSFile", this);
    txtCSSFile->setPlaceholderText(QStringLiteral("empty: blog.css in the blog folder"));
    txtCSSFile->setToolTip(QStringLiteral("The style sheet the preview uses. Left empty, the "
                                          "preview uses blog.css in the blog folder, as the "
                                          "published pages do."));
    lblCSSFile = makeLabel(QStringLiteral("&CSS file location (for preview):"), txtCSSFile,
                           "lblCSSFile", this);
    cmdCSSFile = makeButton(QStringLiteral("..."), "cmdCSSFile", this);
    txtURL = makeText("txtURL", this);
    lblURL = makeLabel(QStringLiteral("Blog &URL:"), txtURL, "lblURL", this);
    lblSitemapNote = new QLabel(QStringLiteral("Without a Blog URL no sitemap.xml is written: it "
                                               "names every page by its full address."),
                                this);
    // Whether this note shows is decided in txtURL_Change(), which runs for each edit of the
    // address and once while the boxes are filled.
    lblSitemapNote->setObjectName(QStringLiteral("lblSitemapNote"));
    lblSitemapNote->setWordWrap(true);
    txtUploadDest = makeText("txtUploadDest", this);
    txtUploadDest->setPlaceholderText(QStringLiteral("user@example.org:public_html/blog"));
    // This is help text only; UploadDestination::parse() decides what is accepted. A change to the
    // accepted forms has to be repeated here, in the label and in the accessible description
    // below.
    txtUploadDest->setToolTip(QStringLiteral(
        "user@host:folder: rsync over SSH\n"
        "/a/folder or ~/a/folder: a local or mounted folder\n"
        "git: ~/pages: a git working copy (or a folder in one), pushed to its upstream\n"
        "rclone: remote:bucket/path: a remote of your rclone configuration"));
    lblUploadDest = makeLabel(QStringLiteral("Upl&oad to (user@host:folder, a folder, git: or "
                                             "rclone:; empty for none):"),
                              txtUploadDest, "lblUploadDest", this);
    txtUploadPort = makeText("txtUploadPort", this);
    // 65535 is the highest port number, so twice its width in the box's own font leaves room for
    // five digits plus the frame and margins.
    txtUploadPort->setMaximumWidth(txtUploadPort->fontMetrics().horizontalAdvance("65535") * 2);
    lblUploadPort = makeLabel(QStringLiteral("&Port:"), txtUploadPort, "lblUploadPort", this);

    fraFNs = new QGroupBox(QStringLiteral("Filenames"), this);
    fraFNs->setObjectName(QStringLiteral("fraFNs"));
    txtIndex = makeText("txtIndex", fraFNs);
    lblIndex = makeLabel(QStringLiteral("&Index page filename:"), txtIndex, "lblIndex", fraFNs);
    // Made without text: txtExt_Change() writes the dot and the current extension into it, so the
    // index name reads as a whole file name.
    lblIndexExt = new QLabel(fraFNs);
    lblIndexExt->setObjectName(QStringLiteral("lblIndexExt"));
    txtExt = makeText("txtExt", fraFNs);
    lblExt = makeLabel(QStringLiteral("File &extensions:   ."), txtExt, "lblExt", fraFNs);

    fraRSS = new QGroupBox(QStringLiteral("RSS"), this);
    fraRSS->setObjectName(QStringLiteral("fraRSS"));
    txtRSSTitle = makeText("txtRSSTitle", fraRSS);
    lblRSSTitle = makeLabel(QStringLiteral("Blog &title:"), txtRSSTitle, "lblRSSTitle", fraRSS);
    txtRSSEntries = makeText("txtRSSEntries", fraRSS);
    lblRSSEntries =
        makeLabel(QStringLiteral("E&ntries in feed:"), txtRSSEntries, "lblRSSEntries", fraRSS);
    // The language the feed declares; empty stands for the writer's own, shown greyed.
    txtRSSLanguage = makeText("txtRSSLanguage", fraRSS);
    // Shows the tag of the default locale while the box is empty. A placeholder is not part of
    // text(), so an untouched box still hands an empty language to OK.
    txtRSSLanguage->setPlaceholderText(QLocale().bcp47Name());
    lblRSSLanguage =
        makeLabel(QStringLiteral("&Written in:"), txtRSSLanguage, "lblRSSLanguage", fraRSS);
    chkRSSShow = new QCheckBox(QStringLiteral("&Show icon"), fraRSS);
    chkRSSShow->setObjectName(QStringLiteral("chkRSSShow"));
    // What new items carry; items already in the feed keep what they were made with.
    cmbRSSItems = new QComboBox(fraRSS);
    cmbRSSItems->setObjectName(QStringLiteral("cmbRSSItems"));
    // The order carries meaning: index 1 is read as "whole entry" both when the dialog is filled
    // and in cmdOK_Click(). New choices belong at the end, or both places must change.
    cmbRSSItems->addItems({QStringLiteral("a summary"), QStringLiteral("the whole entry")});
    lblRSSItems =
        makeLabel(QStringLiteral("Feed ite&ms carry:"), cmbRSSItems, "lblRSSItems", fraRSS);
    cmbRSSTitles = new QComboBox(fraRSS);
    cmbRSSTitles->setObjectName(QStringLiteral("cmbRSSTitles"));
    // As with the list above, the position counts: index 1 stands for the heading in the title.
    cmbRSSTitles->addItems(
        {QStringLiteral("the date"), QStringLiteral("the date and the entry's first heading")});
    lblRSSTitles =
        makeLabel(QStringLiteral("Feed item titles:"), cmbRSSTitles, "lblRSSTitles", fraRSS);

    fraFontCol = new QGroupBox(QStringLiteral("Font and Colour"), this);
    fraFontCol->setObjectName(QStringLiteral("fraFontCol"));
    txtSample = makeText("txtSample", fraFontCol);
    // The sample is an ordinary text box, but its text is not among the fields OK collects, so
    // whatever is typed there is dropped.
    txtSample->setText(QStringLiteral("Sample Text"));
    cmdFont = makeButton(QStringLiteral("&Font..."), "cmdFont", fraFontCol);
    cmdFColour = makeButton(QStringLiteral("Font co&lour..."), "cmdFColour", fraFontCol);
    cmdBColour = makeButton(QStringLiteral("Back&ground colour..."), "cmdBColour", fraFontCol);
    cmdDFColour = makeButton(QStringLiteral("Def&ault font colour"), "cmdDFColour", fraFontCol);
    cmdDBColour =
        makeButton(QStringLiteral("&Default background colour"), "cmdDBColour", fraFontCol);
    cmdReset = makeButton(QStringLiteral("&Reset..."), "cmdReset", fraFontCol);

    fraPics = new QGroupBox(QStringLiteral("Pictures"), this);
    fraPics->setObjectName(QStringLiteral("fraPics"));
    chkKeepDetails =
        new QCheckBox(QStringLiteral("&Keep camera and location details in pictures"), fraPics);
    chkKeepDetails->setObjectName(QStringLiteral("chkKeepDetails"));
    cmbLargestSide = new QComboBox(fraPics);
    cmbLargestSide->setObjectName(QStringLiteral("cmbLargestSide"));
    // Each item keeps its side in pixels as item data, with 0 for no limit. Filling the dialog and
    // OK both go by that number, so the captions can be reworded and the choices reordered freely.
    for (const int side : Session::largestSideChoices())
        cmbLargestSide->addItem(
            side == 0 ? QStringLiteral("None") : QStringLiteral("%1 pixels").arg(side), side);
    lblLargestSide = makeLabel(QStringLiteral("Largest picture side online:"), cmbLargestSide,
                               "lblLargestSide", fraPics);

    lblInfo = new QLabel(
        QStringLiteral("Changing some of the options in this dialog will cause some files to be "
                       "renamed and some to be regenerated.  See the list of Files to Upload for "
                       "details."),
        this);
    lblInfo->setObjectName(QStringLiteral("lblInfo"));
    lblInfo->setWordWrap(true);

    cmdOK = makeButton(QStringLiteral("OK"), "cmdOK", this);
    // Enter in a text box presses this button, since makeButton() has taken the auto-default role
    // from the others.
    cmdOK->setDefault(true);
    cmdCancel = makeButton(QStringLiteral("Cancel"), "cmdCancel", this);
    cmdHelp = makeButton(QStringLiteral("?"), "cmdHelp", this);

    // The small buttons only as wide as their caption needs.
    cmdBlogFol->setAccessibleName(QStringLiteral("Choose the blog folder"));
    cmdCSSFile->setAccessibleName(QStringLiteral("Choose the CSS file"));
    cmdHelp->setAccessibleName(QStringLiteral("Help on the options"));
    // Twice the caption's width plus 24 pixels: a caption 10 pixels wide gives a limit of 44.
    // Without a limit these buttons would take the usual minimum width of a push button and
    // squeeze the boxes beside them.
    for (QPushButton* small : {cmdBlogFol, cmdCSSFile, cmdHelp})
        small->setMaximumWidth(small->fontMetrics().horizontalAdvance(small->text()) * 2 + 24);

    // Layout, in reading order.
    auto* paths = new QGridLayout;
    // Labels span both columns, while a box with a picker button leaves column 1 to that button.
    paths->addWidget(lblBlogFol, 0, 0, 1, 2);
    paths->addWidget(txtBlogFol, 1, 0);
    paths->addWidget(cmdBlogFol, 1, 1);
    paths->addWidget(lblCSSFile, 2, 0, 1, 2);
    paths->addWidget(txtCSSFile, 3, 0);
    paths->addWidget(cmdCSSFile, 3, 1);
    // The note beside the label, so the dialog grows no taller.
    auto* address = new QHBoxLayout;
    address->addWidget(lblURL);
    address->addWidget(lblSitemapNote, 1);
    paths->addLayout(address, 4, 0, 1, 2);
    paths->addWidget(txtURL, 5, 0, 1, 2);
    paths->addWidget(lblUploadDest, 6, 0, 1, 2);
    auto* destination = new QHBoxLayout;
    destination->addWidget(txtUploadDest, 1);
    destination->addWidget(lblUploadPort);
    destination->addWidget(txtUploadPort);
    paths->addLayout(destination, 7, 0, 1, 2);

    // A layout constructed with a frame installs itself there, which is why the four frame layouts
    // are not added to anything later; their frames are.
    auto* names = new QGridLayout(fraFNs);
    names->addWidget(lblIndex, 0, 0);
    names->addWidget(txtIndex, 0, 1);
    names->addWidget(lblIndexExt, 0, 2);
    names->addWidget(lblExt, 1, 0);
    names->addWidget(txtExt, 1, 1);

    auto* feed = new QGridLayout(fraRSS);
    // Two fields a row, so the frame is no taller than the one beside it needs.
    feed->addWidget(lblRSSTitle, 0, 0);
    feed->addWidget(txtRSSTitle, 0, 1);
    feed->addWidget(lblRSSEntries, 0, 2);
    feed->addWidget(txtRSSEntries, 0, 3);
    feed->addWidget(lblRSSLanguage, 1, 0);
    feed->addWidget(txtRSSLanguage, 1, 1);
    feed->addWidget(chkRSSShow, 1, 2, 1, 2);
    feed->addWidget(lblRSSItems, 2, 0);
    feed->addWidget(cmbRSSItems, 2, 1, 1, 3);
    feed->addWidget(lblRSSTitles, 3, 0);
    feed->addWidget(cmbRSSTitles, 3, 1, 1, 3);

    auto* looks = new QGridLayout(fraFontCol);
    looks->addWidget(txtSample, 0, 0, 1, 3);
    looks->addWidget(cmdFont, 1, 0);
    looks->addWidget(cmdFColour, 1, 1);
    looks->addWidget(cmdBColour, 1, 2);
    looks->addWidget(cmdDFColour, 2, 0);
    looks->addWidget(cmdDBColour, 2, 1);
    looks->addWidget(cmdReset, 2, 2);

    auto* pics = new QGridLayout(fraPics);
    // Close together, so the column stays no taller than the feed's beside it.
    pics->setVerticalSpacing(2);
    pics->addWidget(chkKeepDetails, 0, 0, 1, 2);
    pics->addWidget(lblLargestSide, 1, 0);
    pics->addWidget(cmbLargestSide, 1, 1);

    auto* frames = new QHBoxLayout;
    // The pictures' options under the page names, beside the taller feed options.
    auto* left = new QVBoxLayout;
    left->setSpacing(2);
    left->addWidget(fraFNs);
    left->addWidget(fraPics);
    frames->addLayout(left);
    frames->addWidget(fraRSS);

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(cmdHelp);
    buttons->addStretch();
    buttons->addWidget(cmdOK);
    buttons->addWidget(cmdCancel);

    // The path, frame and button layouts were made without a parent. Adding them to the dialog's
    // main layout hands over their ownership and places their widgets.
    auto* main = new QVBoxLayout(this);
    main->addLayout(paths);
    main->addLayout(frames);
    main->addWidget(fraFontCol);
    {
        chkCheckHtml =
            new QCheckBox(QStringLiteral("Check the entry's &HTML before publishing it"), this);
        chkCheckHtml->setObjectName(QStringLiteral("chkCheckHtml"));
        cmbSpelling = new QComboBox(this);
        cmbSpelling->setObjectName(QStringLiteral("cmbSpelling"));
        lblSpelling =
            makeLabel(QStringLiteral("Spelling dictionar&y:"), cmbSpelling, "lblSpelling", this);
        lblSpellingNote = new QLabel(this);
        lblSpellingNote->setObjectName(QStringLiteral("lblSpellingNote"));
        lblSpellingNote->setWordWrap(true);
        // A child hidden explicitly stays hidden when the dialog is shown, so the note doesn't
        // appear unless setSpelling() finds no dictionary.
        lblSpellingNote->hide();
        auto* spelling = new QHBoxLayout;
        spelling->addWidget(lblSpelling);
        spelling->addWidget(cmbSpelling, 1);
        spelling->addWidget(chkCheckHtml);
        main->addLayout(spelling);
        main->addWidget(lblSpellingNote);
    }
    main->addWidget(lblInfo);
    main->addLayout(buttons);
    // What each field is for, told to screen readers after its name.
    const std::pair<QWidget*, const char*> described[] = {
        {txtBlogFol, "The folder that holds the blog's pages, as a full path; ~ is your home "
                     "folder"},
        {txtCSSFile, "The style sheet the preview uses; empty for blog.css in the blog folder"},
        {txtURL, "The blog's web address, from which the feed's links are made"},
        {txtUploadDest, "Where Upload sends the files: user@host:folder over SSH, a local "
                        "folder, git: a working copy, or rclone: remote:path; empty for none"},
        {txtUploadPort, "The SSH port of the upload destination; empty for ssh's own"},
        {txtIndex, "The name of the index page, without its extension"},
        {txtExt, "The extension of the pages: php for PHP pages, another for static pages"},
        {txtRSSTitle, "The title of the feed and of the page header"},
        {txtRSSEntries, "How many entries the feed shows, 0 to 100"},
        {txtRSSLanguage, "The language the feed declares, as a tag such as en-GB; empty for "
                         "your desktop's"},
        {chkRSSShow, "Whether the page header shows the feed icon"},
        {txtSample, "The entry box's font and colours as chosen"},
        {cmbRSSItems, "What a new feed item carries: a summary or the whole entry"},
        {cmbRSSTitles, "How a new feed item is titled: the date, or with the entry's first "
                       "heading"},
        {cmbSpelling, "The language of the spelling check"},
        {chkCheckHtml, "Whether Add Entry checks the entry's HTML first"},
        {chkKeepDetails, "Whether imported photos keep the camera, time and place they were "
                         "taken, which anyone can read from them online"},
        {cmbLargestSide, "The longest side a picture has online; a larger one is made smaller, "
                         "the chosen file stays as it is"},
    };
    // The descriptions are a second channel beside tool tips and labels; a new control needs its
    // own entry in the table above to get one.
    for (const auto& [field, text] : described)
        field->setAccessibleDescription(QString::fromUtf8(text));
    // Tab as the dialog is read: the spelling list, then the bottom row from the left.
    setTabOrder(cmdReset, cmbSpelling);
    // setTabOrder() places its second widget right after its first, so the pairs form a chain and
    // must be called in this order, each starting where the last one ended.
    setTabOrder(cmbSpelling, chkCheckHtml);
    setTabOrder(chkCheckHtml, cmdHelp);
    setTabOrder(cmdHelp, cmdOK);
    setTabOrder(cmdOK, cmdCancel);

    // textChanged also fires for setText(), unlike textEdited. These connections therefore have to
    // stand before the boxes are filled, or stored names would appear without having gone through
    // the cleaning.
    connect(txtExt, &QLineEdit::textChanged, this, &OptionsDialog::txtExt_Change);
    connect(txtURL, &QLineEdit::textChanged, this, &OptionsDialog::txtURL_Change);
    connect(txtIndex, &QLineEdit::textChanged, this, &OptionsDialog::txtIndex_Change);
    connect(cmdOK, &QPushButton::clicked, this, &OptionsDialog::cmdOK_Click);
    // Cancel needs no undoing: until OK the edits live in the controls and in m_look, the dialog's
    // own copy of the look.
    connect(cmdCancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(cmdHelp, &QPushButton::clicked, this, &OptionsDialog::cmdHelp_Click);
    connect(cmdBlogFol, &QPushButton::clicked, this, &OptionsDialog::cmdBlogFol_Click);
    connect(cmdCSSFile, &QPushButton::clicked, this, &OptionsDialog::cmdCSSFile_Click);
    connect(cmdFont, &QPushButton::clicked, this, &OptionsDialog::cmdFont_Click);
    connect(cmdFColour, &QPushButton::clicked, this, &OptionsDialog::cmdFColour_Click);
    connect(cmdBColour, &QPushButton::clicked, this, &OptionsDialog::cmdBColour_Click);
    connect(cmdDFColour, &QPushButton::clicked, this, &OptionsDialog::cmdDFColour_Click);
    connect(cmdDBColour, &QPushButton::clicked, this, &OptionsDialog::cmdDBColour_Click);
    connect(cmdReset, &QPushButton::clicked, this, &OptionsDialog::cmdReset_Click);

    // Filling the boxes runs the cleaning of the name boxes, as typing does.
    const PublicValues& values = ctx.values;
    txtBlogFol->setText(values.blog);
    txtCSSFile->setText(values.css);
    txtURL->setText(values.blogfolurl);
    // Setting an empty text on a box that is already empty raises no textChanged, hence the direct
    // call.
    txtURL_Change(); // the note for an empty address too
    txtUploadDest->setText(values.uploaddest);
    txtUploadPort->setText(values.uploadport);
    txtExt->setText(values.ext);
    txtIndex->setText(values.indx);
    // Called directly for the same reason: with an empty stored extension no signal comes, and the
    // label after the index name would lack its dot.
    txtExt_Change();

    // Built from the same values the boxes were just filled with. apply() gets it beside the new
    // fields, and it stays the same when OK stops and is pressed again.
    m_former = FormerOptions::of(values);

    showSample();
    chkRSSShow->setChecked(values.rssshow);
    chkCheckHtml->setChecked(HtmlCheckCommand::isOn(ctx.settings));
    const FeedOptions feedOptions = FeedOptions::of(ctx.settings);
    cmbRSSItems->setCurrentIndex(feedOptions.wholeEntry ? 1 : 0);
    cmbRSSTitles->setCurrentIndex(feedOptions.headingInTitle ? 1 : 0);
    chkKeepDetails->setChecked(values.keepPictureDetails);
    // findData() returns -1 when the stored side is not among the choices, and qMax() turns that
    // into the first item. The list thus always has a selection for OK to read.
    cmbLargestSide->setCurrentIndex(qMax(0, cmbLargestSide->findData(values.largestSide)));
    txtRSSEntries->setText(QString::number(values.rssentries));
    txtRSSTitle->setText(ctx.tarrow.HTML2PT(values.rsstitle));
    txtRSSLanguage->setText(values.rsslanguage);
    // Only the caption changes here. The button still just rejects the dialog, and acting on that
    // is left to whoever opened it.
    if (values.exitUnlessOptionsApplied)
        cmdCancel->setText(QStringLiteral("Cancel and Exit"));

    txtBlogFol->setFocus();
}

// Defined here, where ApplyOptions is a complete type, as deleting the object held by m_apply
// requires. The controls go with their Qt parents.
OptionsDialog::~OptionsDialog() = default;

// The look as picked so far, whether or not it has been applied.
EditorLook OptionsDialog::look() const {
    return m_look;
}

// Each handler that changes m_look calls this afterwards, so the sample stays in step with it. The
// editor itself is told through editorLookChanged, from the callback given to m_apply.
void OptionsDialog::showSample() {
    applyEditorLook(*txtSample, m_look, 10.0);
}

void OptionsDialog::txtExt_Change() {
    // Cleaning may call setText() and so re-enter this slot. The label is set after cleaning, from
    // the box rather than from the typed text, so both levels write the same result: "php" gives
    // ".php".
    cleanText(txtExt, true);
    lblIndexExt->setText(QLatin1Char('.') + txtExt->text());
}

void OptionsDialog::txtIndex_Change() {
    cleanText(txtIndex, false);
}

void OptionsDialog::cmdBlogFol_Click() {
    // The picker opens in the folder the box names ("~" for home), else in the blog folder
    // in use.
    const std::optional<QString> typed = fullFolderPath(txtBlogFol->text().trimmed());
    // The text must resolve to a path and that path must be an existing folder. A new blog folder
    // that is typed but not yet created therefore opens the picker in the current one. The order
    // matters, since typed may hold nothing.
    const QString start = typed && QFileInfo(*typed).isDir() ? *typed : m_ctx.values.blog;
    const QString folder =
        m_ctx.ui.pickFolder(QStringLiteral("&Select blog folder location:"), start);
    // An empty result means nothing was picked, so the typed text stays.
    if (!folder.isEmpty())
        txtBlogFol->setText(folder);
}

void OptionsDialog::cmdCSSFile_Click() {
    // The filter is a list of description and pattern pairs, all separated by vertical bars, so a
    // new file type adds two parts.
    const QString file = m_ctx.ui.openFile(
        QStringLiteral("Select Cascading Style Sheet Document"),
        QStringLiteral("Cascading Style Sheet Document (*.css)|*.css|All Files (*.*)|*.*"));
    if (!file.isEmpty())
        txtCSSFile->setText(file);
}

void OptionsDialog::cmdFont_Click() {
    // The values are matched to FontChoice by position, and four neighbouring ones are flags, so
    // swapping two of them would compile and mix up the styles. The text colour travels along
    // because the font picker can change it too; the background is not part of the choice.
    const FontChoice initial{m_look.fontName,  m_look.fontSize,  m_look.bold,
                             m_look.italic,    m_look.underline, m_look.strikethrough,
                             m_look.foreColour};
    const std::optional<FontChoice> chosen = m_ctx.ui.pickFont(initial);
    if (!chosen)
        return;
    m_look.fontName = chosen->name;
    m_look.fontSize = chosen->size;
    m_look.bold = chosen->bold;
    m_look.italic = chosen->italic;
    m_look.underline = chosen->underline;
    m_look.strikethrough = chosen->strikethrough;
    m_look.foreColour = chosen->colour;
    showSample();
}

void OptionsDialog::cmdFColour_Click() {
    // The test is on the optional and not on the number, so colour 0 counts as a choice while a
    // cancelled picker changes nothing.
    if (const std::optional<qint32> colour = m_ctx.ui.pickColour(m_look.foreColour)) {
        m_look.foreColour = *colour;
        showSample();
    }
}

void OptionsDialog::cmdBColour_Click() {
    if (const std::optional<qint32> colour = m_ctx.ui.pickColour(m_look.backColour)) {
        m_look.backColour = *colour;
        showSample();
    }
}

void OptionsDialog::cmdDFColour_Click() {
    // Stores the system colour constant itself, as Reset does, rather than a colour looked up now.
    m_look.foreColour = SystemWindowText;
    showSample();
}

void OptionsDialog::cmdDBColour_Click() {
    m_look.backColour = SystemWindow;
    showSample();
}

void OptionsDialog::cmdReset_Click() {
    // Any answer but Yes leaves the look as it is. Even after Yes just m_look and the sample
    // change, and Cancel still drops the reset.
    if (m_ctx.ui.message(MsgIcon::Question, QStringLiteral("Options"),
                         QStringLiteral("Reset font and colour options?"),
                         MsgButtons::YesNo) != MsgResult::Yes)
        return;
    // Starting from a fresh EditorLook puts the styles not named below, such as bold and italic,
    // back to that type's defaults.
    EditorLook reset;
    reset.fontName = QStringLiteral("Courier New");
    reset.fontSize = 10.0f;
    reset.foreColour = SystemWindowText;
    reset.backColour = SystemWindow;
    m_look = reset;
    showSample();
}

void OptionsDialog::setSpelling(const QStringList& languages, const QString& current) {
    // Emptying the list first lets this be called again with another set of languages without
    // doubling the items.
    cmbSpelling->clear();
    for (const QString& tag : languages) {
        const QLocale locale(tag);
        QString name = tag;
        // QLocale falls back to the C locale for a tag it doesn't know; the bare tag is then
        // shown. A known one such as en_GB reads "English, United Kingdom (en_GB)". The tag is
        // also the item's data, which is what OK sends on.
        if (locale.language() != QLocale::C && locale.language() != QLocale::AnyLanguage)
            name = QStringLiteral("%1, %2 (%3)")
                       .arg(QLocale::languageToString(locale.language()),
                            QLocale::territoryToString(locale.territory()), tag);
        cmbSpelling->addItem(name, tag);
    }
    // A current language that is not installed gives -1, which leaves the list without a
    // selection; OK then announces no language.
    cmbSpelling->setCurrentIndex(static_cast<int>(languages.indexOf(current)));
    // cmdOK_Click() reads this state too: a disabled list means there is no language to choose.
    cmbSpelling->setEnabled(!languages.isEmpty());
    lblSpellingNote->setVisible(languages.isEmpty());
    lblSpellingNote->setText(
        QStringLiteral("No spelling dictionary is installed, so spelling is not checked. "
                       "Installing one (for example the package hunspell-en-gb) turns it on."));
}

void OptionsDialog::cmdHelp_Click() {
    m_ctx.ui.openAddress(BuildInfo::helpAddress(QStringLiteral("options")));
    txtRSSTitle->setFocus();
}

void OptionsDialog::txtURL_Change() {
    // The note stands only while there is no address to name the pages by.
    PublicValues typed;
    // hasAddress() takes a whole PublicValues, so a scratch one carries the typed address. The
    // values in use must not change before OK.
    typed.blogfolurl = txtURL->text().trimmed();
    lblSitemapNote->setVisible(!Sitemap::hasAddress(typed));
}

void OptionsDialog::cmdOK_Click() {
    // Text goes over as typed, apart from the trimmed language, and the entry count stays text as
    // well. Judging the fields is left to apply(), which can stop OK and keep the dialog open.
    OptionsFields fields;
    fields.blogFolder = txtBlogFol->text();
    fields.cssFile = txtCSSFile->text();
    fields.url = txtURL->text();
    fields.index = txtIndex->text();
    fields.ext = txtExt->text();
    fields.rssTitle = txtRSSTitle->text();
    fields.rssLanguage = txtRSSLanguage->text().trimmed();
    fields.rssEntries = txtRSSEntries->text();
    fields.rssShow = chkRSSShow->isChecked();
    fields.keepPictureDetails = chkKeepDetails->isChecked();
    fields.largestSide = cmbLargestSide->currentData().toInt();
    fields.look = m_look;
    fields.uploadDest = txtUploadDest->text();
    fields.uploadPort = txtUploadPort->text();
    // This comes before anything is stored, so a refused destination leaves nothing to put back.
    if (!destinationAccepted(fields.uploadDest, fields.uploadPort))
        return;

    // Set first, so that the settings file saved by applying holds them; only what changed is
    // stored, and it goes back when OK stops.
    const bool checkWasOn = HtmlCheckCommand::isOn(m_ctx.settings);
    // The check and feed choices live in the settings rather than in OptionsFields, so they are
    // compared, stored and restored here and not by apply().
    const bool checkChanged = chkCheckHtml->isChecked() != checkWasOn;
    if (checkChanged)
        HtmlCheckCommand::setOn(m_ctx.settings, !checkWasOn);
    const FeedOptions feedWas = FeedOptions::of(m_ctx.settings);
    // With the lists at index 1 and index 0 this gives the whole entry in each item and the plain
    // date as its title.
    const FeedOptions feedChosen{cmbRSSItems->currentIndex() == 1,
                                 cmbRSSTitles->currentIndex() == 1};
    if (feedChosen != feedWas)
        feedChosen.store(m_ctx.settings);
    if (m_apply->apply(fields, m_former) == ApplyOptions::Outcome::Applied) {
        // Announced after a successful apply, so a stopped OK doesn't switch the spelling
        // language.
        if (cmbSpelling->isEnabled() && cmbSpelling->currentIndex() >= 0)
            Q_EMIT spellingLanguageChosen(cmbSpelling->currentData().toString());
        accept();
    } else {
        // The dialog stays open and OK may be pressed again. That next run reads its "was" values
        // from the settings, so they must hold the former state once more.
        if (checkChanged)
            HtmlCheckCommand::setOn(m_ctx.settings, checkWasOn);
        if (feedChosen != feedWas)
            feedWas.store(m_ctx.settings);
    }
}

bool OptionsDialog::destinationAccepted(const QString& text, const QString& port) {
    const PublicValues& values = m_ctx.values;
    // An unchanged destination is not tested again, which spares a wait on each OK that is about
    // other options. The box texts are trimmed for this, so added spaces don't count as a change.
    if (text.trimmed() == values.uploaddest && port.trimmed() == values.uploadport)
        return true;
    const std::optional<UploadDestination> destination = UploadDestination::parse(text, port);
    if (!destination || !destination->isSet())
        return true; // OK's own checks speak about a destination that is none
    Uploader uploader(m_uploadTools);
    UploadOutcome outcome;
    QEventLoop loop;
    // Connected before check() starts, so the result can't be missed. The outcome is copied
    // because the signal's argument is just a reference, and with the loop as context the
    // connection ends with it. quit() does nothing on a loop that isn't running yet, so this
    // relies on finished arriving after exec() has begun.
    connect(&uploader, &Uploader::finished, &loop, [&](const UploadOutcome& o) {
        outcome = o;
        loop.quit();
    });
    // The local loop keeps delivering input, so an enabled dialog could take a second click on OK
    // and start another check inside this one.
    setEnabled(false);
    QApplication::setOverrideCursor(Qt::WaitCursor);
    uploader.check(*destination);
    loop.exec();
    // Override cursors form a stack, so the one set above needs exactly one restore, done before
    // the question below is asked.
    QApplication::restoreOverrideCursor();
    // Enabled again before anything else happens, since a disabled dialog can't give the focus to
    // the destination box.
    setEnabled(true);
    if (outcome.result == UploadOutcome::Result::Done)
        return true;
    // A failed check does not forbid the destination: a server may simply be out of reach just
    // now. The person sees the reason and decides, and Yes lets OK carry on as if the check had
    // passed.
    const bool keep =
        m_ctx.ui.message(MsgIcon::Question, QStringLiteral("Upload Destination"),
                         outcome.message + QStringLiteral("\r\n\r\nKeep this destination anyway?"),
                         MsgButtons::YesNo) == MsgResult::Yes;
    // After No the caller returns at once with the dialog still open, so the caret goes to the box
    // that needs changing.
    if (!keep)
        txtUploadDest->setFocus();
    return keep;
}

} // namespace inkwick
