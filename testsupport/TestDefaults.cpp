// SPDX-License-Identifier: GPL-3.0-or-later
// Every test program runs on its own as well as through ctest: what ctest sets for it (Qt's
// offscreen screen of the size the tests expect, the scale factor, the spelling check's word
// lists of the build) is set here too, before anything of Qt starts, unless the environment
// already says otherwise.
#include <cstdlib>
#include <unistd.h>

#ifndef INKWICK_TEST_QPA_PLATFORM
#define INKWICK_TEST_QPA_PLATFORM "offscreen"
#endif

namespace {

struct TestDefaults {
    TestDefaults() {
        ::setenv("QT_QPA_PLATFORM", INKWICK_TEST_QPA_PLATFORM, 0);
#ifdef INKWICK_TEST_SCALE_FACTOR
        ::setenv("QT_SCALE_FACTOR", INKWICK_TEST_SCALE_FACTOR, 0);
#endif
        ::setenv("ENCHANT_CONFIG_DIR", INKWICK_TEST_ENCHANT_DIR, 0);
#ifdef INKWICK_TEST_WEB_ENGINE
        // As root the web engine starts only without its sandbox, as the helper does then.
        if (::geteuid() == 0)
            ::setenv("QTWEBENGINE_CHROMIUM_FLAGS", "--no-sandbox", 0);
#endif
    }
};

const TestDefaults defaults;

} // namespace
