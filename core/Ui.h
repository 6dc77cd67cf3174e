// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QImage>
#include <QString>
#include <QStringList>
#include <optional>

namespace inkwick {

enum class MsgIcon { Information, Exclamation, Critical, Question };
enum class MsgButtons { Ok, OkCancel, YesNo };
enum class MsgResult { Ok, Cancel, Yes, No };

// A font with its effects, as the font picker shows and returns it.
struct FontChoice {
    QString name;
    float size = 10.0f;
    bool bold = false;
    bool italic = false;
    bool underline = false;
    bool strikethrough = false;
    qint32 colour = 0; // 0x00BBGGRR or a system colour number

    bool operator==(const FontChoice&) const = default;
};

// Everything through which a command talks to the person. The program implements it with
// Qt dialogs; tests with a scripted fake.
class Ui {
public:
    virtual ~Ui() = default;

    virtual MsgResult message(MsgIcon icon, const QString& title, const QString& text,
                              MsgButtons buttons = MsgButtons::Ok) = 0;
    // A one-line prompt; empty text when cancelled.
    // A question answered with buttons of its own, the first of them the default and the last
    // the one Esc chooses; the index of the button chosen, or -1 when the box was closed
    // without one.
    virtual int choose(MsgIcon icon, const QString& title, const QString& text,
                       const QStringList& buttons) = 0;
    virtual QString prompt(const QString& title, const QString& text,
                           const QString& defaultText = QString()) = 0;
    // An open-file dialog for an existing file. The filter is "Name|*.a;*.b|Name|*.c";
    // empty text when cancelled.
    virtual QString openFile(const QString& title, const QString& filter) = 0;
    // A folder picker opening in startFolder (home when that is no folder); empty text when
    // cancelled.
    virtual QString pickFolder(const QString& prompt, const QString& startFolder) = 0;
    virtual std::optional<FontChoice> pickFont(const FontChoice& initial) = 0;
    // A colour picker preset with a colour number; the chosen 0x00BBGGRR or nothing.
    virtual std::optional<qint32> pickColour(qint32 initial) = 0;
    // Opens a web or mailto: address with the desktop's handler; does not wait.
    virtual void openAddress(const QString& address) = 0;
    // The clipboard's picture; a null image when it holds none.
    virtual QImage clipboardImage() = 0;
    // Shows the main window if it is not visible yet (prompts stand in front of it).
    virtual void showMainWindow() = 0;
    // A short note of what a command did ("Replaced 12 times"), in the window's status line
    // for a while; nothing waits for it.
    virtual void status(const QString& text) = 0;
};

} // namespace inkwick
