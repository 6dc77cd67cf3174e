// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/EditorLook.h"

#include <QWidget>

namespace inkwick {

// Shows a text box in the editor's look: its font with the four styles, and its text and
// background colours. A size that is not positive gives fallbackSize points.
void applyEditorLook(QWidget& box, const EditorLook& look, qreal fallbackSize);

} // namespace inkwick
