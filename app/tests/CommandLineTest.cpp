// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/CommandLine.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace inkwick::test {

namespace {

// Runs lists of arguments through CommandLine::parse and compares the action and error text that
// come back. parsed() puts a program name in front and builds the argv array, and the table test
// feeds it one case after another.
CommandLine parsed(std::vector<std::string> args) {
    args.insert(args.begin(), "inkwick");
    std::vector<const char*> argv;
    // The pointers refer to the strings inside args, so they are taken only after the insert,
    // which may move those strings.
    for (const std::string& arg : args)
        argv.push_back(arg.c_str());
    // The closing null follows the C convention for argv and is not counted: for "--help" alone,
    // argc is 2 while argv holds three pointers.
    argv.push_back(nullptr);
    return CommandLine::parse(int(args.size()), argv.data());
}

} // namespace

TEST(CommandLine, AnswersOurOptionsAndLetsQtsOwnThrough) {
    using A = CommandLine::Action;
    const struct {
        std::vector<std::string> args;
        A action;
        std::string error;
    } cases[] = {
        {{}, A::Run, ""},
        {{"--help"}, A::Help, ""},
        {{"-h"}, A::Help, ""},
        {{"--version"}, A::Version, ""},
        {{"-v"}, A::Version, ""},
        // Help wins over what follows it, as with most programs.
        {{"--help", "--bogus"}, A::Help, ""},
        // Qt's options, with one dash or two, and their values.
        {{"-platform", "offscreen"}, A::Run, ""},
        {{"--platform", "xcb", "-style", "fusion", "-reverse"}, A::Run, ""},
        {{"-style=fusion", "-session", "1234abcd"}, A::Run, ""},
        {{"-platform", "offscreen", "--version"}, A::Version, ""},
        // A Qt option's value is not read as an option of ours.
        {{"-qwindowtitle", "-h"}, A::Run, ""},
        {{"--bogus"}, A::UsageError, "unknown option '--bogus'"},
        {{"-"}, A::UsageError, "unexpected argument '-'"},
        {{"entry.htm"}, A::UsageError, "unexpected argument 'entry.htm'"},
        {{"-platform=offscreen"}, A::UsageError, "unknown option '-platform=offscreen'"},
        {{"-style"}, A::UsageError, "option '-style' needs a value"},
        {{"--helpme"}, A::UsageError, "unknown option '--helpme'"},
    };
    // In "-qwindowtitle -h" the second word is swallowed as a value, so the action stays Run,
    // whereas "--version" after "-platform offscreen" is still reached.
    for (const auto& c : cases) {
        std::string joined;
        for (const std::string& arg : c.args)
            joined += arg + ' ';
        SCOPED_TRACE(joined);
        const CommandLine line = parsed(c.args);
        EXPECT_EQ(line.action(), c.action);
        EXPECT_EQ(line.error(), c.error);
    }
}

} // namespace inkwick::test
