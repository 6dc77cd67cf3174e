// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/BlogFolderLock.h"
#include "core/Clock.h"
#include "core/FileOps.h"
#include "core/PublicValues.h"
#include "core/SessionValues.h"
#include "core/Ui.h"
#include "core/UploadList.h"
#include "settings/SettingsFile.h"

namespace tarrow {
class Tarrow;
}

namespace inkwick {

// What the publishing commands work on: the run's values and the objects the main window
// owns for the whole run. Every publishing class takes it by reference.
struct PublishContext {
    PublicValues& values;
    SessionValues& session;
    UploadList& uploads;
    SettingsFile& settings;
    tarrow::Tarrow& tarrow;
    const Clock& clock;
    Ui& ui;
    // Every file the publishing commands write goes through these (tests make them fail).
    FileOps& files = FileOps::system();
    // How long a command waits for another program to let go of the blog folder before it
    // says so (tests that hold the folder on purpose wait less).
    int lockWaitMs = BlogFolderLock::defaultWaitMs;
};

} // namespace inkwick
