// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/PublicValues.h"
#include "core/SessionValues.h"
#include "core/UploadList.h"
#include "publish/PublishContext.h"
#include "settings/SettingsFile.h"
#include "testsupport/FixedClock.h"
#include "testsupport/ScriptedUi.h"

#include <QByteArray>
#include <QMap>
#include <QString>
#include <QTemporaryDir>
#include <ostream>

// Readable QString values in test failures.
inline void PrintTo(const QString& text, std::ostream* os) {
    *os << '"' << text.toStdString() << '"';
}
// A folder tree in test failures: each path with its size and its first bytes.
inline void PrintTo(const QMap<QString, QByteArray>& tree, std::ostream* os) {
    for (auto it = tree.begin(); it != tree.end(); ++it)
        *os << "\n  " << it.key().toStdString() << " (" << it.value().size()
            << " bytes): " << it.value().left(60).toStdString();
}
#include <tarrow/Tarrow.h>

namespace inkwick::test {

// A temporary blog folder with the run's values, a fixed clock and a scripted Ui, standing
// on Thursday 17 December 2026 at 21:41:07 until a test moves it.
struct BlogFixture {
    BlogFixture();
    // Every feed a test leaves behind must read back as well-formed XML with no two guids
    // alike; a test that plants a broken feed on purpose turns this off.
    ~BlogFixture();
    BlogFixture(const BlogFixture&) = delete;
    BlogFixture& operator=(const BlogFixture&) = delete;

    // Moves the clock and stamps the session values with that day, as New does.
    void beginEntry(int y, int m, int d, int hh = 21, int mm = 41, int ss = 7);

    QString path(const QString& leaf) const { return values.blog + QLatin1Char('/') + leaf; }
    QByteArray read(const QString& leaf) const;
    void write(const QString& leaf, const QByteArray& bytes) const;
    bool exists(const QString& leaf) const;
    // Every file and folder under the blog folder, by relative path: a file's bytes, a
    // folder as "<folder>", a link as "-> target"; so two trees compare whole.
    QMap<QString, QByteArray> tree() const;
    // Every file and folder under the temporary folder but outside the blog folder, by full
    // path, for a blog folder made inside it: what no command may touch.
    QMap<QString, QByteArray> outside() const;

    bool checkFeedAtEnd = true;
    QTemporaryDir dir;
    PublicValues values;
    SessionValues session;
    UploadList uploads;
    SettingsFile settings;
    tarrow::Tarrow tarrow;
    FixedClock clock{2026, 12, 17, 21, 41, 7};
    ScriptedUi ui;
    PublishContext ctx{values, session, uploads, settings, tarrow, clock, ui};
};

// The day's texts as the entry dates give them: "Thursday 17th December 2026" and
// "thursday_17th_december_2026".
QString entryTitleOf(const SessionValues& session);
QString bookmarkOf(const SessionValues& session);

} // namespace inkwick::test
