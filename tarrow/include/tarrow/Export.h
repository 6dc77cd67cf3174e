// SPDX-License-Identifier: LGPL-2.1-or-later
#pragma once

#include <QtCore/qglobal.h>

// The library hides every symbol by default; only what carries TARROW_EXPORT is its interface.
#if defined(TARROW_BUILDING_LIBRARY)
#define TARROW_EXPORT Q_DECL_EXPORT
#else
#define TARROW_EXPORT Q_DECL_IMPORT
#endif
