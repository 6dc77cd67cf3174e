// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "settings/Session.h"

#include <QString>

namespace inkwick {

class Ui;

// Tells what of a session save failed, naming each file and the reason: in a message box
// through `ui`, or on the error output when there is none (a signal or the desktop session
// ending must not wait for a person). True when everything was saved. With a question, the
// box asks it (Yes or No) below what failed, and a Yes counts as true too.
bool reportSave(const Session::SaveResult& result, Ui* ui, const QString& question = {});

} // namespace inkwick
