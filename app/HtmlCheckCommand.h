// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

namespace inkwick {

class EntryBox;
class SettingsFile;
class Ui;

// The HTML check of the entry (HtmlCheck) as the window runs it: View > Check HTML marks in
// the entry box what it finds and lists it; Add Entry to Blog asks, before an entry with
// faults is published, whether to mend them ("Fix and Publish", shown in the editor),
// publish the entry as it stands, or go back to it with the places marked. An entry without
// faults publishes with no extra step. The check before publishing is switched in Options
// and kept in the settings file ("CheckHTML", on unless stored as false).
class HtmlCheckCommand {
public:
    HtmlCheckCommand(EntryBox& entry, Ui& ui, const SettingsFile& settings)
        : m_entry(entry), m_ui(ui), m_settings(settings) {}

    static bool isOn(const SettingsFile& settings);
    static void setOn(SettingsFile& settings, bool on);

    // View > Check HTML.
    void check();
    // Before Add Entry to Blog: whether to publish; the box then holds what is to be published.
    bool mayPublish();

private:
    EntryBox& m_entry;
    Ui& m_ui;
    const SettingsFile& m_settings;
};

} // namespace inkwick
