// SPDX-License-Identifier: GPL-3.0-or-later
#include "upload/UploadFailure.h"
#include "upload/UploadDestination.h"

#include <gtest/gtest.h>

using namespace inkwick;
using Reason = UploadFailure::Reason;

namespace {

// Error output as ssh and rsync write it (Debian 12), and what each means.
TEST(UploadFailure, TellsTheReasonFromWhatSshAndRsyncSay) {
    // Row order matters, because the message checks below pick cases[5] and cases[10] by position;
    // a new row belongs at the end. The exit code alone does not settle the reason: 23 stands for
    // both NotWritable and Unreadable here, and 255 for four different reasons. Nor does one
    // phrase: the first two rows both say "Host key verification failed.", and the first also has
    // the "connection unexpectedly closed" of the ConnectionLost row.
    const struct {
        int code;
        const char* errors;
        Reason reason;
    } cases[] = {
        {255,
         "Host key verification failed.\r\nrsync: connection unexpectedly closed (0 bytes "
         "received so far) [sender]\nrsync error: unexplained error (code 255) at io.c(232)",
         Reason::UnknownHostKey},
        {255,
         "@@@@@@@\n@    WARNING: REMOTE HOST IDENTIFICATION HAS CHANGED!     @\n"
         "Host key for [127.0.0.1]:2299 has changed and you have requested strict checking.\n"
         "Host key verification failed.\n",
         Reason::ChangedHostKey},
        {255, "ann@127.0.0.1: Permission denied (publickey).\r\n", Reason::LoginRefused},
        {255, "ssh: connect to host 127.0.0.1 port 2298: Connection refused\r\n",
         Reason::Unreachable},
        {255, "ssh: Could not resolve hostname nowhere.invalid: Name or service not known\r\n",
         Reason::Unreachable},
        {3,
         "rsync: [Receiver] change_dir#3 \"/srv/nothere\" failed: No such file or directory "
         "(2)\n",
         Reason::MissingFolder},
        {23,
         "rsync: [receiver] mkstemp \"/srv/www/.index.php.Xq1\" failed: Read-only file system "
         "(30)\n",
         Reason::NotWritable},
        // rsync's system errors end in their number: not a refused login.
        {23,
         "rsync: [receiver] mkstemp \"/srv/www/.index.php.Xq1\" failed: Permission denied "
         "(13)\n",
         Reason::NotWritable},
        {23, "rsync: [generator] delete_file: unlink(old.php) failed: Permission denied (13)\n",
         Reason::NotWritable},
        {255, "ann@127.0.0.1: Permission denied (publickey,password).\r\n", Reason::LoginRefused},
        {23,
         "rsync: [sender] send_files failed to open \"/tmp/inkwick-upload-Ab12/send/pics/x.jpg\": "
         "Permission denied (13)\n",
         Reason::Unreadable},
        {12,
         "Connection to 127.0.0.1 closed by remote host.\r\nrsync: connection unexpectedly "
         "closed (120 bytes received so far) [sender]\n",
         Reason::ConnectionLost},
        {127, "bash: line 1: rsync: command not found\n", Reason::NoRsyncThere},
        {5, "something else entirely\n", Reason::Other},
    };
    // EXPECT lets the remaining rows run after a mismatch, and the printed error text tells which
    // row it was.
    for (const auto& c : cases)
        EXPECT_EQ(UploadFailure::classify(c.code, QString::fromUtf8(c.errors)), c.reason)
            << c.errors;

    const auto d = UploadDestination::parse(QStringLiteral("ann@example.org:www"), QString());
    const QString text = UploadFailure::message(*d, 3, QString::fromUtf8(cases[5].errors));
    EXPECT_EQ(text, QStringLiteral("The upload to 'example.org' failed: the folder 'www' does not "
                                   "exist on 'example.org'."));
    // Here the file does come from the error text, cut down to its name in the blog folder:
    // "/tmp/inkwick-upload-Ab12/send/pics/x.jpg" becomes 'pics/x.jpg', so the temporary folder
    // does not show in the message.
    EXPECT_EQ(UploadFailure::message(*d, 23, QString::fromUtf8(cases[10].errors)),
              QStringLiteral("The upload to 'example.org' failed: the file 'pics/x.jpg' in the "
                             "blog folder could not be read (Permission denied). It stays on the "
                             "list."));
}

} // namespace
