// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "publish/PublishContext.h"
#include "publish/Transaction.h"

#include <QString>

namespace inkwick {

// What a change of the page extension or the index page name made in Options leaves in its
// journal: the form the blog folder had before and the one it takes, so that the start-up
// after a crash sets the settings to whichever form the folder is left in.
//
//     OptionsChange::note(t, {"php", "index"}, {"htm", "index"});
//     t.commit();
//     ...
//     // at the next start, once Transaction::recover() has finished or undone it:
//     OptionsChange::settle(ctx, notes, finished);  // settings and values match the folder
class OptionsChange {
public:
    // The names that decide how a blog folder's pages are named.
    struct Form {
        QString ext;
        QString index;
        bool operator==(const Form&) const = default;
    };

    static void note(Transaction& t, const Form& former, const Form& now);
    // Whether the notes are an Options change's.
    static bool isIn(const Transaction::Notes& notes);
    // Whether the key is one of these notes.
    static bool isKey(const QString& key);
    // Why a note of a journal found in a blog folder cannot be taken; empty when it can.
    static QString noteFault(const QString& key, const QString& value);

    // The form the folder has once the change is finished, or undone.
    static Form form(const Transaction::Notes& notes, bool finished);
    // Sets the settings and the run's values to that form.
    static void settle(PublishContext& context, const Transaction::Notes& notes, bool finished);
    // What the start-up tells the person once the change is finished or undone.
    static QString told(const Transaction::Notes& notes, bool finished);
};

} // namespace inkwick
