// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "app/AddressOpener.h"
#include "core/Ui.h"

#include <QHash>
#include <QPointer>
#include <QWidget>

namespace inkwick {

// The program's Ui: Qt's message boxes, input dialog, file, folder, font and colour dialogs,
// the clipboard and the desktop's address handler. Every dialog is modal to the owner.
class QtUi final : public Ui {
public:
    // opener: the program that hands addresses to the desktop.
    explicit QtUi(QWidget* owner, const QString& opener = QStringLiteral("xdg-open"));

    MsgResult message(MsgIcon icon, const QString& title, const QString& text,
                      MsgButtons buttons = MsgButtons::Ok) override;
    int choose(MsgIcon icon, const QString& title, const QString& text,
               const QStringList& buttons) override;
    QString prompt(const QString& title, const QString& text,
                   const QString& defaultText = QString()) override;
    QString openFile(const QString& title, const QString& filter) override;
    QString pickFolder(const QString& prompt, const QString& startFolder) override;
    std::optional<FontChoice> pickFont(const FontChoice& initial) override;
    std::optional<qint32> pickColour(qint32 initial) override;
    void openAddress(const QString& address) override;
    QImage clipboardImage() override;
    void showMainWindow() override;
    // In the owner's status bar when the owner is a main window, for statusMs; the bar shows
    // while it has something to say.
    void status(const QString& text) override;
    static constexpr int statusMs = 10000;

    // "Name (*.a;*.b)|*.a;*.b|All Files (*.*)|*.*" in Qt's form:
    // "Name (*.a *.b);;All Files (*)". "*.*" means every file, as it does on the desktop
    // the filters were written for.
    static QString qtFilter(const QString& filter);
    // The caption of a prompt without the "&" that marks an access key ("&&" stays "&").
    static QString plainCaption(const QString& caption);
    // A prompt as a dialog's title: its plain caption without the colon that led to a field.
    static QString titleOf(const QString& prompt);
    // The width a dialog needs for its title to show whole in the title bar beside its
    // buttons, at the least a comfortable width for a line of text; never wider than most of
    // the screen.
    static int roomForTitle(const QWidget& dialog);

    // A message's text as rich text in which each line that is only a web or mail address is
    // a link; empty when there is no such line and the text stays plain.
    static QString linkedText(const QString& text);

    // What is shown when an address could not be opened: the reason and the address to copy.
    static QString notOpenedText(const QString& address, const QString& reason);

    // Where an open-file dialog with this title starts: the folder of the file last chosen
    // in it during this run, else the desktop's pictures folder, else home.
    QString startFolder(const QString& title) const;

private:
    // Waits until the owner, when it has just been shown, is on the screen: dialogs are
    // centred on it. False when it closed meanwhile (the program is ending): nothing is to be
    // shown then.
    bool waitForOwner();

    QPointer<QWidget> m_owner;
    QHash<QString, QString> m_lastFolders; // by dialog title
    AddressOpener m_opener;
    bool m_statusWatched = false;
};

} // namespace inkwick
