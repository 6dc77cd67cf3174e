// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/UiUntilQuit.h"

namespace inkwick {

// Stands between callers and another Ui, and swaps in a cancelling answer once quit() has been
// called. Calls that return something go through this helper, which tests the flag both before and
// after the inner call: the inner box may run an event loop in which quit() arrives. A Yes given
// by a box that was open at that moment thus becomes No. When asks is true, the swap is also
// remembered for answeredAQuestion(), and that mark is not taken back.
template <typename T, typename Call>
T UiUntilQuit::unlessQuit(T cancelledAnswer, Call call, bool asks) {
    if (!m_quit) {
        T answer = call();
        if (!m_quit)
            return answer;
        // The quit came while the box stood: whatever closed it, it counts as cancelled.
    }
    m_answeredAQuestion = m_answeredAQuestion || asks;
    return cancelledAnswer;
}

MsgResult UiUntilQuit::cancelled(MsgButtons buttons) {
    // An Ok box has no cancel, so Ok is its neutral answer; the others give their refusing button.
    switch (buttons) {
    case MsgButtons::Ok:
        return MsgResult::Ok;
    case MsgButtons::OkCancel:
        return MsgResult::Cancel;
    case MsgButtons::YesNo:
        return MsgResult::No;
    }
    return MsgResult::Cancel;
}

MsgResult UiUntilQuit::message(MsgIcon icon, const QString& title, const QString& text,
                               MsgButtons buttons) {
    // A box with only Ok asks nothing, so a quit during it does not count as an answered question.
    return unlessQuit(
        cancelled(buttons), [&] { return m_inner.message(icon, title, text, buttons); },
        buttons != MsgButtons::Ok);
}

int UiUntilQuit::choose(MsgIcon icon, const QString& title, const QString& text,
                        const QStringList& buttons) {
    // -1 is no index into buttons, so it cannot be mistaken for a choice.
    return unlessQuit(-1, [&] { return m_inner.choose(icon, title, text, buttons); });
}

QString UiUntilQuit::prompt(const QString& title, const QString& text, const QString& defaultText) {
    return unlessQuit(QString(), [&] { return m_inner.prompt(title, text, defaultText); });
}

QString UiUntilQuit::openFile(const QString& title, const QString& filter) {
    return unlessQuit(QString(), [&] { return m_inner.openFile(title, filter); });
}

QString UiUntilQuit::pickFolder(const QString& prompt, const QString& startFolder) {
    return unlessQuit(QString(), [&] { return m_inner.pickFolder(prompt, startFolder); });
}

std::optional<FontChoice> UiUntilQuit::pickFont(const FontChoice& initial) {
    return unlessQuit(std::optional<FontChoice>(), [&] { return m_inner.pickFont(initial); });
}

std::optional<qint32> UiUntilQuit::pickColour(qint32 initial) {
    return unlessQuit(std::optional<qint32>(), [&] { return m_inner.pickColour(initial); });
}

void UiUntilQuit::openAddress(const QString& address) {
    // With no answer to replace, testing the flag beforehand is enough.
    if (!m_quit)
        m_inner.openAddress(address);
}

QImage UiUntilQuit::clipboardImage() {
    // No picture begins to be imported on the way out.
    return unlessQuit(
        QImage(), [&] { return m_inner.clipboardImage(); }, false);
}

void UiUntilQuit::showMainWindow() {
    if (!m_quit)
        m_inner.showMainWindow();
}

void UiUntilQuit::status(const QString& text) {
    if (!m_quit)
        m_inner.status(text);
}

} // namespace inkwick
