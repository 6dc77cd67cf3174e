// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

namespace inkwick {

// Cleans a file name typed into the options dialog, or read from the settings file: removes
// every \ / : * ? " < > |, and with ex also every space. Returns the cleaned text and leaves
// it in t.
QString Legalise(QString& t, bool ex);

} // namespace inkwick
