// SPDX-License-Identifier: GPL-3.0-or-later
#include "upload/RsyncOutput.h"

#include <gtest/gtest.h>

using namespace inkwick;
using Kind = RsyncOutput::Event::Kind;

namespace {

// What rsync wrote for a run of two files, cut into pieces at every place a pipe may cut it.
TEST(RsyncOutput, ReadsNamesProgressAndConfirmationsAcrossAnyCut) {
    // These are ten records, each ended by a newline or by the carriage return that opens the next
    // update, and they must give ten events in this order. The empty piece between a newline and a
    // carriage return gives none. In names, \#012 is octal for byte 10, a newline, and \#134 is
    // octal for byte 92, a backslash.
    const QByteArray output = "sending incremental file list\n"
                              "-dash \\#012x.htm\n"
                              "\r          2 100%    0.00kB/s    0:00:00  "
                              "\r          2 100%    0.00kB/s    0:00:00 (xfr#1, to-chk=1/2)\n"
                              "it's \"caf\xc3\xa9\".jpg\n"
                              "\r     32,768   1%   31.25MB/s    0:00:00  "
                              "\r  3,000,000 100%   36.22MB/s    0:00:00 (xfr#2, to-chk=0/2)\n"
                              "sender removed -dash \\#012x.htm\n"
                              "sender removed it's \"caf\xc3\xa9\".jpg\n"
                              "deleting old\\#134.htm\n";
    // Piece sizes run 1, 4, 7 up to 37. At size 1 every escape, number and two-byte UTF-8 letter
    // is split, so the reader has to keep unfinished input between calls.
    for (qsizetype cut = 1; cut < 40; cut += 3) {
        RsyncOutput reader;
        QList<RsyncOutput::Event> events;
        for (qsizetype i = 0; i < output.size(); i += cut)
            events += reader.feed(output.mid(i, cut));
        // Events that come only at the end count too, so the total does not depend on which call
        // delivers them.
        events += reader.finish();
        // An assertion, because the indexing below needs all ten events; a failure prints the
        // piece size.
        ASSERT_EQ(events.size(), 10) << cut;
        EXPECT_EQ(events[0].kind, Kind::Line);
        EXPECT_EQ(events[1].kind, Kind::Line);
        EXPECT_EQ(events[1].name, QStringLiteral("-dash \nx.htm"));
        EXPECT_EQ(events[2].kind, Kind::Progress);
        EXPECT_EQ(events[3].bytes, 2);
        EXPECT_EQ(events[4].name, QStringLiteral("it's \"caf\u00e9\".jpg"));
        // The thousands separators are dropped: "32,768" reads as 32768.
        EXPECT_EQ(events[5].bytes, 32768);
        EXPECT_EQ(events[6].bytes, 3000000);
        EXPECT_EQ(events[7].kind, Kind::Received);
        EXPECT_EQ(events[7].name, QStringLiteral("-dash \nx.htm"));
        EXPECT_EQ(events[8].name, QStringLiteral("it's \"caf\u00e9\".jpg"));
        EXPECT_EQ(events[9].kind, Kind::Deleted);
        EXPECT_EQ(events[9].name, QStringLiteral("old\\.htm"));
    }
    // A backslash that starts no escape stays as it is.
    EXPECT_EQ(RsyncOutput::decodeName("a\\b\\#1.htm"), QStringLiteral("a\\b\\#1.htm"));
}

} // namespace
