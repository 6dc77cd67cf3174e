#pragma once

#include <QString>

namespace inkwick {

// What the program itself puts into a page or the feed is made ASCII first: every
// character above U+007F becomes a decimal numeric character reference, a surrogate pair
// as one code point ("é" -> "&#233;", an emoji -> "&#128512;"). Pages stay valid whatever
// charset a reader assumes, and show exactly what was typed.
QString toPageText(const QString& text);

} // namespace inkwick
