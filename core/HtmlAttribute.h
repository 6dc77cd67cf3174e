// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

namespace inkwick {

// A text as the value of an HTML attribute in double quotes: every '"' as "&quot;", and every
// "&" that does not already begin a character reference as "&amp;", so an address with a
// query string ("?q=caf%C3%A9&lang=de") stays the same address for every browser and feed
// reader, and a reference the writer typed ("&eacute;") stays one.
QString htmlAttribute(const QString& value);

} // namespace inkwick
