// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdio>
#include <string>

namespace inkwick {

// The program's command line, read before anything of Qt's GUI exists: --help and
// --version must answer on a machine without a display. Qt's own GUI options (-platform,
// -style, -session ...) are let through for QApplication; anything else is a usage error.
class CommandLine {
public:
    enum class Action { Run, Help, Version, UsageError };

    static CommandLine parse(int argc, const char* const* argv);

    Action action() const { return m_action; }
    // For a usage error: what was wrong, one line without the program's name.
    const std::string& error() const { return m_error; }

    static std::string helpText();
    static std::string versionText();
    // The short usage written to the error output after a usage error.
    static std::string usageText();

    // What main does for Help, Version and UsageError: writes the text and returns the
    // exit status (0, or 2 for a usage error). Run writes nothing and returns -1.
    int answer(std::FILE* out, std::FILE* err) const;

private:
    Action m_action = Action::Run;
    std::string m_error;
};

} // namespace inkwick
