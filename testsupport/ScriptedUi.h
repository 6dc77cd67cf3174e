// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/Ui.h"

#include <QList>
#include <QStringList>
#include <deque>

namespace inkwick::test {

// A Ui that records everything shown and answers from queues the test fills.
// An empty queue answers as a cancel would (empty text, No/Cancel, nothing chosen),
// so a test that forgot an answer sees a cancelled dialog rather than a hang.
class ScriptedUi final : public Ui {
public:
    struct Message {
        MsgIcon icon;
        QString title;
        QString text;
        MsgButtons buttons;
    };
    struct Choice {
        QString title;
        QString text;
        QStringList buttons;
    };
    struct Prompt {
        QString title;
        QString text;
        QString defaultText;
    };
    struct FileDialog {
        QString title;
        QString filter;
    };

    // Answers, used first in first out.
    std::deque<QString> promptAnswers;
    std::deque<MsgResult> messageAnswers; // only for OkCancel and YesNo boxes
    std::deque<int> choiceAnswers;        // the index of a button; none: closed (-1)
    std::deque<QString> fileAnswers;
    std::deque<QString> folderAnswers;
    std::deque<std::optional<FontChoice>> fontAnswers;
    std::deque<std::optional<qint32>> colourAnswers;
    QImage clipboard;

    // What was shown.
    QList<Message> messages;
    QList<Choice> choices;
    QList<Prompt> prompts;
    QList<FileDialog> fileDialogs;
    QStringList folderPrompts;
    QStringList folderStarts; // where each folder picker opened
    QList<FontChoice> fontDialogs;
    QList<qint32> colourDialogs;
    QStringList openedAddresses;
    int mainWindowShown = 0;
    QStringList statuses; // the status line's notes

    MsgResult message(MsgIcon icon, const QString& title, const QString& text,
                      MsgButtons buttons) override;
    int choose(MsgIcon icon, const QString& title, const QString& text,
               const QStringList& buttons) override;
    QString prompt(const QString& title, const QString& text, const QString& defaultText) override;
    QString openFile(const QString& title, const QString& filter) override;
    QString pickFolder(const QString& prompt, const QString& startFolder) override;
    std::optional<FontChoice> pickFont(const FontChoice& initial) override;
    std::optional<qint32> pickColour(qint32 initial) override;
    void openAddress(const QString& address) override { openedAddresses << address; }
    QImage clipboardImage() override { return clipboard; }
    void showMainWindow() override { ++mainWindowShown; }
    void status(const QString& text) override { statuses << text; }

    // The texts of every message shown, in order.
    QStringList messageTexts() const;
};

} // namespace inkwick::test
