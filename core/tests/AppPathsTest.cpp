// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/AppPaths.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace inkwick;

namespace {

// Points HOME and the XDG folders at a temporary folder for one test and puts them back.
class AppPathsTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The standard config location includes the application name, so the paths expected below
        // depend on it.
        QCoreApplication::setApplicationName(QStringLiteral("inkwick"));
        // The set flag is kept because qgetenv returns an empty array both for an unset variable
        // and for an empty one, and TearDown has to tell them apart.
        for (const char* name : {"HOME", "XDG_CONFIG_HOME", "XDG_STATE_HOME"})
            saved.push_back({name, qgetenv(name), qEnvironmentVariableIsSet(name)});
        qputenv("HOME", QFile::encodeName(home.path()));
        // Unset, so that a test starts from the defaults under HOME whatever the desktop session
        // exports.
        qunsetenv("XDG_CONFIG_HOME");
        qunsetenv("XDG_STATE_HOME");
    }
    void TearDown() override {
        for (const auto& s : saved) {
            if (s.set)
                qputenv(s.name, s.value);
            else
                qunsetenv(s.name);
        }
        // Test mode is a switch for the whole process; left on, it would redirect the paths of
        // later tests too.
        QStandardPaths::setTestModeEnabled(false);
    }

    struct Saved {
        // Points at a string literal from SetUp's list, so the pointer stays valid until TearDown.
        const char* name;
        QByteArray value;
        bool set;
    };
    std::vector<Saved> saved;
    QTemporaryDir home;
};

TEST_F(AppPathsTest, TestModeKeepsBothFilesInTheTestFoldersAndCreatesThem) {
    QStandardPaths::setTestModeEnabled(true);
    const QString config = QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation);
    // An assertion rather than an expectation: if the redirection did not work, the test ends
    // before AppPaths is asked for a path and creates folders elsewhere.
    ASSERT_TRUE(config.startsWith(home.path() + "/.qttest/")) << config.toStdString();

    EXPECT_EQ(AppPaths::datfile(), config + "/Inkwick.dat");
    EXPECT_EQ(AppPaths::htmfile(), home.path() + "/.qttest/state/inkwick/Inkwick.htm");
    EXPECT_TRUE(QFileInfo(config).isDir());
    EXPECT_TRUE(QFileInfo(home.path() + "/.qttest/state/inkwick").isDir());
}

TEST_F(AppPathsTest, FollowsTheXdgBaseDirectories) {
    QStandardPaths::setTestModeEnabled(false);
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(home.path() + "/cfg"));
    qputenv("XDG_STATE_HOME", QFile::encodeName(home.path() + "/st"));
    EXPECT_EQ(AppPaths::datfile(), home.path() + "/cfg/inkwick/Inkwick.dat");
    EXPECT_EQ(AppPaths::htmfile(), home.path() + "/st/inkwick/Inkwick.htm");
    EXPECT_TRUE(QFileInfo(home.path() + "/st/inkwick").isDir());

    // Unset or relative, the state folder is the default one under HOME.
    qputenv("XDG_STATE_HOME", "relative/state");
    EXPECT_EQ(AppPaths::htmfile(), home.path() + "/.local/state/inkwick/Inkwick.htm");
    qunsetenv("XDG_STATE_HOME");
    EXPECT_EQ(AppPaths::htmfile(), home.path() + "/.local/state/inkwick/Inkwick.htm");
    EXPECT_TRUE(QFileInfo(home.path() + "/.local/state/inkwick").isDir());
}

} // namespace
