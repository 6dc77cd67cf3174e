// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

namespace inkwick {

// The process's resident memory in kB, as the kernel counts it; -1 when it cannot be read.
// The start-up probe and its benchmark report it.
long residentKiB();

} // namespace inkwick
