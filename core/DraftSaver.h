// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/DraftTimer.h"

#include <QString>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>

namespace inkwick {

// Keeps the entry under way saved while the person types, so that a crash, a kill or a lost
// display costs at most the last moments of typing.
//
// A change is saved at most SaveDelay after the first change not yet saved, so a pause of that
// long always finds the draft on disk, and typing without a pause is saved every SaveDelay too.
// Commands that could end the run or change the entry's dates save at once first (saveNow).
// A failed save is reported once (the status area shows it, never a box while typing) and
// tried again every RetryDelay; the next save that works clears the report. Nothing is
// written while the draft is what was saved last.
class DraftSaver {
public:
    static constexpr std::chrono::milliseconds SaveDelay{2000};
    static constexpr std::chrono::milliseconds RetryDelay{5000};

    struct Hooks {
        std::function<QString()> text;              // the draft as it stands
        std::function<void(const QString&)> write;  // saves it; throws FileError
        std::function<void(const QString&)> report; // the problem to show; empty: none any more
    };

    // Saving begins with start(). The timer is the program's own unless a test brings one.
    explicit DraftSaver(Hooks hooks, std::unique_ptr<DraftTimer> timer = {});
    ~DraftSaver();
    DraftSaver(const DraftSaver&) = delete;
    DraftSaver& operator=(const DraftSaver&) = delete;

    // The draft is in the editor now. `onDisk`: the text the file holds, when known; unless
    // that is the text, the draft is saved within SaveDelay. `showsOnDisk`: the caller knows
    // the editor holds exactly that text, so a long entry is not read back to compare.
    void start(std::optional<QString> onDisk, bool showsOnDisk = false);
    // The draft needs no more saving (it was published, or the run is ending): nothing is
    // written from now on and a reported problem is withdrawn.
    void stop();
    bool active() const { return m_active && m_holds == 0; }

    // The text changed.
    void changed();
    // Something saved with the text (its dates) changed: the next save writes even when the
    // text is the same.
    void unsaved();
    // Saves now unless nothing changed. True when the draft is on disk.
    bool saveNow();
    // Another path wrote this text to the file (the whole session saved at shut-down, say).
    void savedElsewhere(const QString& text);

    bool failing() const { return !m_problem.isEmpty(); }

    // Saves at once and then holds every save until the hold ends (a command that changes
    // what a save writes alongside the text is running); changes made meanwhile are saved
    // within SaveDelay of its end.
    class Hold {
    public:
        explicit Hold(DraftSaver& saver);
        ~Hold();
        Hold(const Hold&) = delete;
        Hold& operator=(const Hold&) = delete;

    private:
        DraftSaver& m_saver;
    };

private:
    void due();
    void report(const QString& problem);
    bool save();
    void succeeded(const QString& text);

    Hooks m_hooks;
    std::unique_ptr<DraftTimer> m_timer;
    bool m_active = false;
    int m_holds = 0;
    std::optional<QString> m_saved; // what the file holds, as far as this run knows
    QString m_problem;              // the failure reported last; empty when none
};

} // namespace inkwick
