// SPDX-License-Identifier: GPL-3.0-or-later
#include "testsupport/ScriptedUi.h"

namespace inkwick::test {

namespace {
// Answers are used up in the order they were queued; an empty queue gives the fallback, so an
// unscripted question does not block a test.
template <typename T> T takeOr(std::deque<T>& queue, T fallback) {
    if (queue.empty())
        return fallback;
    T value = std::move(queue.front());
    queue.pop_front();
    return value;
}
} // namespace

MsgResult ScriptedUi::message(MsgIcon icon, const QString& title, const QString& text,
                              MsgButtons buttons) {
    // Recorded before the answer is chosen, so a test can check questions it queued no answer for.
    messages.append({icon, title, text, buttons});
    switch (buttons) {
    case MsgButtons::Ok:
        // An Ok message takes nothing from the queue, so tests queue answers just for messages
        // with a real choice; without one, the answer is Cancel or No.
        return MsgResult::Ok;
    case MsgButtons::OkCancel:
        return takeOr(messageAnswers, MsgResult::Cancel);
    case MsgButtons::YesNo:
        return takeOr(messageAnswers, MsgResult::No);
    }
    return MsgResult::Ok;
}

int ScriptedUi::choose(MsgIcon, const QString& title, const QString& text,
                       const QStringList& buttons) {
    choices.append({title, text, buttons});
    // Without a queued answer the result is -1, which is no index into the buttons.
    return takeOr(choiceAnswers, -1);
}

QString ScriptedUi::prompt(const QString& title, const QString& text, const QString& defaultText) {
    prompts.append({title, text, defaultText});
    return takeOr(promptAnswers, QString());
}

QString ScriptedUi::openFile(const QString& title, const QString& filter) {
    fileDialogs.append({title, filter});
    return takeOr(fileAnswers, QString());
}

QString ScriptedUi::pickFolder(const QString& prompt, const QString& startFolder) {
    folderPrompts << prompt;
    folderStarts << startFolder;
    return takeOr(folderAnswers, QString());
}

std::optional<FontChoice> ScriptedUi::pickFont(const FontChoice& initial) {
    fontDialogs << initial;
    // Stays empty both when nothing is queued and when the queued answer is itself empty, so the
    // caller sees the same result for either.
    std::optional<FontChoice> answer;
    if (!fontAnswers.empty()) {
        answer.swap(fontAnswers.front());
        fontAnswers.pop_front();
    }
    return answer;
}

std::optional<qint32> ScriptedUi::pickColour(qint32 initial) {
    colourDialogs << initial;
    // The fallback is spelled out as an optional because takeOr needs the same type for the
    // queue's elements and the fallback.
    return takeOr(colourAnswers, std::optional<qint32>());
}

QStringList ScriptedUi::messageTexts() const {
    QStringList texts;
    for (const auto& m : messages)
        texts << m.text;
    return texts;
}

} // namespace inkwick::test
