// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArrayView>
#include <QString>

namespace inkwick {

// What the program itself puts into a page or the feed is made ASCII first: every
// character above U+007F becomes a decimal numeric character reference, a surrogate pair
// as one code point ("é" -> "&#233;", an emoji -> "&#128512;"). Pages stay valid whatever
// charset a reader assumes, and show exactly what was typed. What XML 1.0 forbids is left
// out, since one such character makes a feed reader drop the whole feed: controls other
// than tab, LF and CR, U+FFFE and U+FFFF, and half of a surrogate pair.
QString toPageText(const QString& text);

// Text made for a page or the feed by an earlier version (the items of an existing feed),
// with what XML 1.0 forbids taken out: such characters, and numeric character references
// to them ("&#11;", "&#xFFFE;"). Everything else stays as it is.
QString withoutXmlForbidden(const QString& text);

// Where needle first stands in the bytes at or after from, or -1; what QByteArrayView's
// indexOf gives, several times faster on a large page for the short markers pages hold.
qsizetype findBytes(QByteArrayView haystack, QByteArrayView needle, qsizetype from = 0);

} // namespace inkwick
