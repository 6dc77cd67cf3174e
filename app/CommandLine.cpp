// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/CommandLine.h"

#include <array>
#include <string_view>

namespace inkwick {

namespace {

// Qt's documented GUI options, which QApplication takes from the same command line. The
// desktop's session manager restarts a program with -session, so these must not be refused.
constexpr std::array<std::string_view, 12> qtOptionsWithValue = {
    "platform",        "platformpluginpath", "platformtheme", "plugin",
    "qwindowgeometry", "qwindowicon",        "qwindowtitle",  "session",
    "style",           "stylesheet",         "display",       "geometry"};
// These stand alone, so parse skips one argument for them, not two.
constexpr std::array<std::string_view, 2> qtFlags = {"reverse", "widgetcount"};
// Given as -name=value only.
constexpr std::array<std::string_view, 3> qtJoinedOptions = {"style", "stylesheet",
                                                             "qmljsdebugger"};

// Compares whole names, case included: "styles" does not match "style". The array length is
// deduced, so the three lists can differ in size.
template <std::size_t N>
bool among(const std::array<std::string_view, N>& names, std::string_view name) {
    for (std::string_view known : names)
        if (known == name)
            return true;
    return false;
}

} // namespace

// Reads from left to right and stops at the first argument that decides the outcome. If every
// argument is one of Qt's, or there are none, the action keeps its initial value Run. Index 0 is
// skipped because it holds the program's name.
CommandLine CommandLine::parse(int argc, const char* const* argv) {
    CommandLine line;
    for (int i = 1; i < argc; ++i) {
        // A string_view must not be built from a null pointer, so a null entry counts as an empty
        // argument and is refused below.
        const std::string_view arg = argv[i] ? argv[i] : "";
        if (arg == "-h" || arg == "--help") {
            line.m_action = Action::Help;
            return line; // answered at once, whatever follows
        }
        if (arg == "-v" || arg == "--version") {
            line.m_action = Action::Version;
            return line;
        }
        // The length test comes first so that arg[0] is not read from an empty argument. A lone
        // "-" is refused here too, while "--" passes and ends as an unknown option with an empty
        // name.
        if (arg.size() < 2 || arg[0] != '-') {
            line.m_action = Action::UsageError;
            line.m_error = "unexpected argument '" + std::string(arg) + "'";
            return line;
        }
        // Qt reads its options with one dash or two.
        std::string_view name = arg.substr(arg.starts_with("--") ? 2 : 1);
        // "-style=fusion" is split at index 5 and "style" is found among the joined options. An
        // argument with "=" is not looked up in the other two lists, so "-platform=xcb" ends as an
        // unknown option.
        if (const std::size_t equals = name.find('='); equals != std::string_view::npos) {
            if (among(qtJoinedOptions, name.substr(0, equals)))
                continue;
        } else if (among(qtFlags, name)) {
            continue;
        } else if (among(qtOptionsWithValue, name)) {
            if (i + 1 >= argc) {
                line.m_action = Action::UsageError;
                line.m_error = "option '" + std::string(arg) + "' needs a value";
                return line;
            }
            // Steps over the value without looking at it, so in "-style --help" the second word is
            // the style's value and no help is shown.
            ++i;
            continue;
        }
        line.m_action = Action::UsageError;
        line.m_error = "unknown option '" + std::string(arg) + "'";
        return line;
    }
    return line;
}

std::string CommandLine::usageText() {
    return "Usage: inkwick [-h | --help] [-v | --version]\n";
}

std::string CommandLine::helpText() {
    return usageText() +
           "Write blog entries as HTML and add them to the static files of a blog folder:\n"
           "the month's index page, the archive pages, the month navigation, the header,\n"
           "the footer and an RSS feed. Every changed file is listed for upload.\n"
           "\n"
           "Options:\n"
           "  -h, --help     show this help and exit\n"
           "  -v, --version  show the version and exit\n"
           "\n"
           "Qt's own options (-platform, -style, -session ...) are passed on to Qt.\n"
           "\n"
           "Files:\n"
           "  $XDG_CONFIG_HOME/inkwick/Inkwick.dat   the settings (~/.config/inkwick)\n"
           "  $XDG_STATE_HOME/inkwick/Inkwick.htm    the unfinished entry\n"
           "                                         (~/.local/state/inkwick)\n"
           "\n"
           "SIGTERM, SIGINT and SIGHUP save the entry and the settings, then quit.\n"
           "Exit status: 0 when the window was closed, 1 when Inkwick is already running,\n"
           "2 for a wrong command line. See inkwick(1) and Help > Contents (F1).\n";
}

std::string CommandLine::versionText() {
    // The version macro must be a string literal, since it is joined to its neighbours at compile
    // time.
    return "inkwick " INKWICK_VERSION "\n"
           "License GPLv3+: GNU GPL version 3 or later <https://gnu.org/licenses/gpl.html>.\n"
           "This is free software: you are free to change and redistribute it.\n"
           "There is NO WARRANTY, to the extent permitted by law.\n";
}

int CommandLine::answer(std::FILE* out, std::FILE* err) const {
    switch (m_action) {
    case Action::Run:
        return -1;
    case Action::Help:
    case Action::Version: {
        // A help text that could not be written (a full disk, a closed pipe) is a failure.
        const std::string text = m_action == Action::Help ? helpText() : versionText();
        // fputs may only fill the stream's buffer, so the flush is what brings a write error to
        // light while the exit status can still tell of it.
        const bool written = std::fputs(text.c_str(), out) >= 0 && std::fflush(out) == 0;
        return written ? 0 : 1;
    }
    case Action::UsageError:
        std::fprintf(err, "inkwick: %s\n%sTry 'inkwick --help' for more information.\n",
                     m_error.c_str(), usageText().c_str());
        return 2;
    }
    return 2;
}

} // namespace inkwick
