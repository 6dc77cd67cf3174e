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
#include <QDir>
#include <QFile>
#include <QLocale>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <tarrow/Tarrow.h>

namespace inkwick::test {

// A run's state around an existing, empty blog folder "blog" in a temporary folder, the
// shipped templates as masters, and December 2026 as the month of the entry under way.
class OptionsFixture : public ::testing::Test {
protected:
    // The default locale is set for the whole process and is not put back; it keeps month names
    // and the like independent of the machine's own settings.
    OptionsFixture() {
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedKingdom));
        QDir(root.path()).mkpath(QStringLiteral("blog"));
        values.blog = root.filePath(QStringLiteral("blog"));
        values.ap = QStringLiteral(INKWICK_TEST_TEMPLATES_DIR);
        values.blogfolurl = QStringLiteral("https://blog.example.org");
        values.rsstitle = QStringLiteral("Notes");
        // The three session values and the clock below all name 17 December 2026, so a test that
        // moves one should move the others.
        session.shortdate = QStringLiteral("20261217");
        session.blogmonth = QStringLiteral("2026_12");
        session.blogmonthfull = QStringLiteral("December 2026");
    }

    QString path(const QString& leaf) const { return values.blog + QLatin1Char('/') + leaf; }
    bool exists(const QString& leaf) const { return QFile::exists(path(leaf)); }

    // A failed ASSERT leaves only this function, so the calling test runs on.
    void put(const QString& leaf, const QByteArray& bytes) const {
        QFile f(path(leaf));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate)) << leaf.toStdString();
        f.write(bytes);
    }
    // A missing file and an empty one both give an empty array; exists() tells them apart.
    QByteArray get(const QString& leaf) const {
        QFile f(path(leaf));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

    QTemporaryDir root;
    PublicValues values;
    SessionValues session;
    UploadList uploads;
    SettingsFile settings;
    tarrow::Tarrow tarrow;
    FixedClock clock{2026, 12, 17, 21, 41, 7};
    ScriptedUi ui;
    // The tests that hold the folder release it only afterwards: no need to wait long.
    PublishContext context{values, session, uploads,           settings, tarrow,
                           clock,  ui,      FileOps::system(), 200};
};

} // namespace inkwick::test
