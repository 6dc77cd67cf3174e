// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

namespace inkwick {

// The process's resident memory in kB, as the kernel counts it; -1 when it cannot be read.
// The start-up probe and its benchmark report it.
long residentKiB();

// The proportional memory (PSS) of this process and every process it started, directly or
// not, summed, in kB: what the program costs the machine with its helpers (the preview's web
// engine lives in children). -1 when it cannot be read.
long treeProportionalKiB();

} // namespace inkwick
