// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "publish/AddEntry.h"
#include "publish/tests/BlogFixture.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace inkwick::test {

inline const QString lastBlogMonth = QStringLiteral("lastblogmonth");

// Small templates whose every byte the tests know.
inline const QByteArray entryTemplate =
    "<!--New blog entry-->\r\n"
    "<h3 id=\"{bookmark}\">{longdate}</h3>\r\n{blogentrytext}\r\n";
inline const QByteArray indexTemplate = "<h2>{blogmonthfull} {blogmonth}</h2>\r\n"
                                        "<p>Updated <!--lastupdated--><!--/lastupdated--></p>\r\n"
                                        "<!--New blog entry-->\r\n"
                                        "<p>{currentyear} <!--rsstitle--></p>\r\n";

// A blog folder with master templates beside it and one Add Entry command per run, as the
// window makes them.
struct Blog : BlogFixture {
    Blog() {
        values.ap = QDir(masters.path()).absolutePath();
        putMaster("~blogentry.htm", entryTemplate);
        putMaster("~index.php", indexTemplate);
        putMaster("~redirect.php", "<?php header('Location: {indexpage}'); ?>\r\n");
        putMaster("~header.php", "<h1>{rsstitle}</h1><!--rssicon--><!--/rssicon-->\r\n");
        putMaster("~footer.php", "<footer></footer>\r\n");
        putMaster("rss.png", QByteArray("\x89PNG\r\n\x1a\n", 8));
        putMaster("blog.css", "body { margin: 0 }\r\n");
    }

    void putMaster(const char* leaf, const QByteArray& bytes) {
        QFile f(values.ap + QLatin1Char('/') + QLatin1String(leaf));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }

    // One run of the program: a fresh command object, so each run may publish once.
    AddEntryResult add(const QString& entry) {
        AddEntry command(
            ctx, [this] { ++optionsOpened; },
            [this, &command] {
                ++sessionSaves;
                savedPublished = command.published();
                savedMonth = settings.GetValue(lastBlogMonth);
            });
        return command.run(entry);
    }

    QString text(const QString& leaf) const { return QString::fromLatin1(read(leaf)); }

    QTemporaryDir masters;
    int optionsOpened = 0;
    int sessionSaves = 0;
    bool savedPublished = false;
    QString savedMonth;
};

} // namespace inkwick::test
