// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/Ui.h"

namespace inkwick {

// The window's Ui: passes every call on until the program is asked to quit (a signal, say).
// From then on nothing more is shown, and every call, including one whose box was open when
// the request came, answers as a person who cancels would: OK for a message, Cancel or No
// for a question, nothing for a prompt or a picker. So a box that the quit closed never
// becomes the Yes it offered by default, and the command behind it runs out at once instead
// of opening the next box and waiting for somebody.
class UiUntilQuit final : public Ui {
public:
    explicit UiUntilQuit(Ui& inner) : m_inner(inner) {}

    void quit() { m_quit = true; }
    bool quitting() const { return m_quit; }
    // The quit has answered a question (anything that asks, not a plain message): the
    // command behind it must not act on that answer, which nobody gave.
    bool answeredAQuestion() const { return m_answeredAQuestion; }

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
    void status(const QString& text) override;

    // What cancelling a message with these buttons answers.
    static MsgResult cancelled(MsgButtons buttons);

private:
    template <typename T, typename Call>
    T unlessQuit(T cancelledAnswer, Call call, bool asks = true);

    Ui& m_inner;
    bool m_quit = false;
    bool m_answeredAQuestion = false;
};

} // namespace inkwick
