// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "app/ApplyOptions.h"
#include "core/EditorLook.h"
#include "publish/PublishContext.h"
#include "upload/UploadTools.h"

#include <QDialog>
#include <functional>
#include <memory>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace inkwick {

// The options dialog: the blog folder, the style sheet for the preview, the blog's address,
// the page names, the feed options and the look of the entry editor. OK validates the fields
// and carries the changes through the blog folder (ApplyOptions); the dialog then closes with
// Accepted. Cancel closes it with Rejected and changes nothing; while
// values.exitUnlessOptionsApplied is true it reads "Cancel and Exit", and the caller ends the
// program when that is still true afterwards.
//
//     OptionsDialog dlg(ctx, editor.look(), [&] { saveSession(); }, this);
//     connect(&dlg, &OptionsDialog::editorLookChanged, ...);   // give txtEntry the new look
//     dlg.exec();
//     if (ctx.values.exitUnlessOptionsApplied) close();
class OptionsDialog : public QDialog {
    Q_OBJECT
public:
    // look: the entry editor's look now; the sample starts with it.
    // saveSession: saves the whole session and settings file; called after OK has applied
    // anything (also when a later step failed, so the file matches the blog folder).
    // It may throw FileError; the dialog shows the failure.
    OptionsDialog(PublishContext& ctx, const EditorLook& look, std::function<void()> saveSession,
                  QWidget* parent = nullptr);
    ~OptionsDialog() override;

    // The look the sample shows now; after OK it is the editor's new look.
    EditorLook look() const;

    // The dictionaries to choose the spelling language from, and the one in use. Without any,
    // the choice is shut and a note says that spelling is not checked, and how to change that.
    void setSpelling(const QStringList& languages, const QString& current);

    // The programs the quick test of a new upload destination runs.
    void setUploadTools(const UploadTools& tools) { m_uploadTools = tools; }

Q_SIGNALS:
    // OK gives the entry editor the sample's look, before any file is touched.
    void editorLookChanged(const inkwick::EditorLook& look);
    // OK has applied the options with this spelling language chosen.
    void spellingLanguageChosen(const QString& language);

private:
    void cmdOK_Click();
    void cmdBlogFol_Click();
    void cmdCSSFile_Click();
    void cmdFont_Click();
    void cmdFColour_Click();
    void cmdBColour_Click();
    void cmdDFColour_Click();
    void cmdDBColour_Click();
    void cmdReset_Click();
    void cmdHelp_Click();
    // A new upload destination is tried before it is stored; one that does not answer is
    // kept only when the person says so (a laptop may be offline).
    bool destinationAccepted(const QString& text, const QString& port);
    void txtExt_Change();
    void txtIndex_Change();
    void txtURL_Change();
    void showSample();

    PublishContext& m_ctx;
    std::function<void()> m_saveSession;
    std::unique_ptr<ApplyOptions> m_apply;
    EditorLook m_look;
    UploadTools m_uploadTools;

    // The values as they stood when the dialog opened, for OK to compare against.
    FormerOptions m_former;

    QLabel* lblBlogFol = nullptr;
    QLineEdit* txtBlogFol = nullptr;
    QPushButton* cmdBlogFol = nullptr;
    QLabel* lblCSSFile = nullptr;
    QLineEdit* txtCSSFile = nullptr;
    QPushButton* cmdCSSFile = nullptr;
    QLabel* lblURL = nullptr;
    QLineEdit* txtURL = nullptr;
    QLabel* lblSitemapNote = nullptr;
    QLabel* lblUploadDest = nullptr;
    QLineEdit* txtUploadDest = nullptr;
    QLabel* lblUploadPort = nullptr;
    QLineEdit* txtUploadPort = nullptr;
    QGroupBox* fraFNs = nullptr;
    QLabel* lblIndex = nullptr;
    QLineEdit* txtIndex = nullptr;
    QLabel* lblIndexExt = nullptr;
    QLabel* lblExt = nullptr;
    QLineEdit* txtExt = nullptr;
    QGroupBox* fraRSS = nullptr;
    QLabel* lblRSSTitle = nullptr;
    QLineEdit* txtRSSTitle = nullptr;
    QLabel* lblRSSLanguage = nullptr;
    QLineEdit* txtRSSLanguage = nullptr;
    QLabel* lblRSSEntries = nullptr;
    QLineEdit* txtRSSEntries = nullptr;
    QCheckBox* chkRSSShow = nullptr;
    QLabel* lblRSSItems = nullptr;
    QComboBox* cmbRSSItems = nullptr;
    QLabel* lblRSSTitles = nullptr;
    QComboBox* cmbRSSTitles = nullptr;
    QGroupBox* fraFontCol = nullptr;
    QLineEdit* txtSample = nullptr;
    QPushButton* cmdFont = nullptr;
    QPushButton* cmdFColour = nullptr;
    QPushButton* cmdBColour = nullptr;
    QPushButton* cmdDFColour = nullptr;
    QPushButton* cmdDBColour = nullptr;
    QPushButton* cmdReset = nullptr;
    QGroupBox* fraPics = nullptr;
    QCheckBox* chkKeepDetails = nullptr;
    QLabel* lblLargestSide = nullptr;
    QComboBox* cmbLargestSide = nullptr;
    QLabel* lblSpelling = nullptr;
    QComboBox* cmbSpelling = nullptr;
    QLabel* lblSpellingNote = nullptr;
    QCheckBox* chkCheckHtml = nullptr;
    QLabel* lblInfo = nullptr;
    QPushButton* cmdOK = nullptr;
    QPushButton* cmdCancel = nullptr;
    QPushButton* cmdHelp = nullptr;
};

} // namespace inkwick
