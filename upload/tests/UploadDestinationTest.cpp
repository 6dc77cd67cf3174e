// SPDX-License-Identifier: GPL-3.0-or-later
#include "upload/UploadDestination.h"

#include <QDir>
#include <gtest/gtest.h>

using namespace inkwick;

namespace {

struct Good {
    const char* text;
    const char* port;
    UploadDestination::Kind kind;
    const char* user;
    const char* host;
    int port_;
    const char* target;
    const char* login; // as ssh takes it
};

TEST(UploadDestination, AcceptsSshAndFolderForms) {
    const Good cases[] = {
        {"", "", UploadDestination::Kind::None, "", "", 0, "", ""},
        {"ann@example.org:public_html/blog", "", UploadDestination::Kind::Ssh, "ann", "example.org",
         0, "ann@example.org:public_html/blog/.", "ann@example.org"},
        {"  web:  ", "2222", UploadDestination::Kind::Ssh, "", "web", 2222, "web:./.", "web"},
        {"me@mail.example@ssh.example.org:/srv/www/", "", UploadDestination::Kind::Ssh,
         "me@mail.example", "ssh.example.org", 0, "me@mail.example@ssh.example.org:/srv/www/.",
         "me@mail.example@ssh.example.org"},
        // rsync takes the address in brackets, ssh (and its Host blocks) without.
        {"ann@[::1]:site", "22", UploadDestination::Kind::Ssh, "ann", "[::1]", 22,
         "ann@[::1]:site/.", "ann@::1"},
        {"[fe80::1%eth0]:site", "", UploadDestination::Kind::Ssh, "", "[fe80::1%eth0]", 0,
         "[fe80::1%eth0]:site/.", "fe80::1%eth0"},
        // No shell expands the folder there; the receiver starts in the login's home.
        {"ann@example.org:~/public_html", "", UploadDestination::Kind::Ssh, "ann", "example.org", 0,
         "ann@example.org:public_html/.", "ann@example.org"},
        {"ann@example.org:~", "", UploadDestination::Kind::Ssh, "ann", "example.org", 0,
         "ann@example.org:./.", "ann@example.org"},
        {"/mnt/share:web/blog/", "", UploadDestination::Kind::Folder, "", "", 0,
         "/mnt/share:web/blog/.", ""},
    };
    for (const Good& c : cases) {
        QString error;
        const auto d =
            UploadDestination::parse(QString::fromUtf8(c.text), QString::fromUtf8(c.port), &error);
        ASSERT_TRUE(d) << c.text << ": " << error.toStdString();
        EXPECT_EQ(d->kind(), c.kind) << c.text;
        EXPECT_EQ(d->user(), QString::fromUtf8(c.user)) << c.text;
        EXPECT_EQ(d->host(), QString::fromUtf8(c.host)) << c.text;
        EXPECT_EQ(d->port(), c.port_) << c.text;
        if (d->isSet()) {
            EXPECT_EQ(d->rsyncTarget(), QString::fromUtf8(c.target)) << c.text;
        }
        if (d->kind() == UploadDestination::Kind::Ssh) {
            EXPECT_EQ(d->sshLogin(), QString::fromUtf8(c.login)) << c.text;
        }
    }
    const auto home = UploadDestination::parse(QStringLiteral("~/pages"), QString());
    ASSERT_TRUE(home);
    EXPECT_EQ(home->folder(), QDir::homePath() + QStringLiteral("/pages"));
}

// A git working copy (or a folder inside one) and an rclone remote with its path. Without the
// space after the word, "git:site" stays an ssh host named git, as it always was.
TEST(UploadDestination, AcceptsGitAndRcloneForms) {
    const struct {
        const char* text;
        UploadDestination::Kind kind;
        QString folder;
        const char* display;
        const char* tool;
    } cases[] = {
        {"git: /srv/pages", UploadDestination::Kind::Git, "/srv/pages", "/srv/pages", "git"},
        {" git:  ~/pages/blog/ ", UploadDestination::Kind::Git, QDir::homePath() + "/pages/blog",
         "", "git"},
        {"rclone: site:bucket/blog", UploadDestination::Kind::Rclone, "site:bucket/blog",
         "site:bucket/blog", "rclone"},
        {"rclone:  my-dav_2.x:", UploadDestination::Kind::Rclone,
         "my-dav_2.x:", "my-dav_2.x:", "rclone"},
        {"git:site", UploadDestination::Kind::Ssh, "site", "git", "rsync"},
        {"rclone:www", UploadDestination::Kind::Ssh, "www", "rclone", "rsync"},
    };
    for (const auto& c : cases) {
        QString error;
        const auto d = UploadDestination::parse(QString::fromUtf8(c.text), {}, &error);
        ASSERT_TRUE(d) << c.text << ": " << error.toStdString();
        EXPECT_EQ(d->kind(), c.kind) << c.text;
        EXPECT_EQ(d->folder(), c.folder) << c.text;
        if (*c.display) {
            EXPECT_EQ(d->displayName(), QString::fromUtf8(c.display)) << c.text;
        }
        EXPECT_EQ(d->tool(), QString::fromUtf8(c.tool)) << c.text;
    }
}

// Nothing typed may reach git or rclone as an option, and no rclone text may set up a
// connection of its own (":backend:" or "remote,key=value:") or name a local folder.
TEST(UploadDestination, RefusesGitAndRcloneTextsThatWouldBecomeSomethingElse) {
    const std::pair<const char*, const char*> cases[] = {
        {"git: -c core.sshCommand=x", ""}, {"git: relative/pages", ""},
        {"git: /srv/pages", "22"},         {"rclone: --config=/tmp/x:bucket", ""},
        {"rclone: -remote:bucket", ""},    {"rclone: :sftp,host=evil:x", ""},
        {"rclone: :local:/etc", ""},       {"rclone: site,password=x:bucket", ""},
        {"rclone: /srv/www", ""},          {"rclone: site bucket", ""},
        {"rclone: site:bucket\nmore", ""}, {"rclone: site:bucket", "22"},
    };
    for (const auto& [text, port] : cases) {
        QString error;
        EXPECT_FALSE(
            UploadDestination::parse(QString::fromUtf8(text), QString::fromUtf8(port), &error))
            << text;
        EXPECT_FALSE(error.isEmpty()) << text;
    }
}

// Nothing typed may reach ssh or rsync as an option, a daemon address or a second line.
TEST(UploadDestination, RefusesWhatWouldBecomeAnOptionOrAnotherTransport) {
    const std::pair<const char*, const char*> cases[] = {
        {"-oProxyCommand=touch${IFS}x:blog", ""},
        {"ann@-oProxyCommand=x:blog", ""},
        {"-l@host:blog", ""},
        {"blog/out", ""},
        {"relative-folder", ""},
        {"ann@:blog", ""},
        {"ann@ex ample.org:blog", ""},
        {"host:blog\nmore", ""},
        {"host:blog", "0"},
        {"host:blog", "65536"},
        {"host:blog", "22x"},
        {"/srv/www", "22"},
    };
    for (const auto& [text, port] : cases) {
        QString error;
        EXPECT_FALSE(
            UploadDestination::parse(QString::fromUtf8(text), QString::fromUtf8(port), &error))
            << text;
        EXPECT_FALSE(error.isEmpty()) << text;
    }
    // rsync's daemon protocol, which rsync takes for "rsync://" in any case, has no ssh and
    // no host key to check.
    for (const char* text : {"host::module/blog", "rsync://host/blog", "RSYNC://host/blog",
                             "Rsync://ann@host:873/blog", "  rsync://host/"}) {
        QString error;
        EXPECT_FALSE(UploadDestination::parse(QString::fromUtf8(text), QString(), &error)) << text;
        EXPECT_EQ(error.toStdString(),
                  ("'" + QString::fromUtf8(text).trimmed() +
                   "' names an rsync daemon; Inkwick uploads over SSH only: use user@host:folder.")
                      .toStdString());
    }
}

} // namespace
