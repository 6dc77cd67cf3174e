// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

namespace inkwick {

class EditorCommands;

// What the rows of the command table run: the entry's editing commands, and the commands the
// window runs itself (its dialogs, the picture import, the entry's file commands, the Edit
// menu's work on the box, the switches and help). The main window is the one implementation
// in the program; the table's test records the calls instead.
class CommandTargets {
public:
    virtual ~CommandTargets() = default;

    // Looked up when a command runs, so the table can be made before the entry box.
    virtual EditorCommands& editor() = 0;

    // Misc and Pictures
    virtual void cmdTable_Click() = 0;
    virtual void cmdFindReplace_Click() = 0;
    virtual void cmdImage_Click() = 0;
    virtual void cmdClipImg_Click() = 0;
    // File
    virtual void mnuFileNew_Click() = 0;
    virtual void mnuFilePreview_Click() = 0;
    virtual void mnuFileAdd_Click() = 0;
    virtual void mnuFileUpload_Click() = 0;
    virtual void mnuFilePublished_Click() = 0;
    virtual void mnuFileCancelEdit_Click() = 0;
    virtual void mnuFileExit_Click() = 0;
    // Edit
    virtual void mnuEditUndo_Click() = 0;
    virtual void mnuEditRedo_Click() = 0;
    virtual void mnuEditCut_Click() = 0;
    virtual void mnuEditCopy_Click() = 0;
    virtual void mnuEditPaste_Click() = 0;
    virtual void mnuEditSelectAll_Click() = 0;
    // View and Tools; the switches get their new state
    virtual void mnuViewLivePreview_Click(bool on) = 0;
    virtual void mnuViewColour_Click(bool on) = 0;
    virtual void mnuViewCheckHtml_Click() = 0;
    virtual void mnuToolsSpelling_Click(bool on) = 0;
    virtual void mnuToolsOptions_Click() = 0;
    // Help
    virtual void mnuHelpContents_Click() = 0;
    virtual void mnuHelpAbout_Click() = 0;
    virtual void mnuHelpSendFeedback_Click() = 0;
};

} // namespace inkwick
