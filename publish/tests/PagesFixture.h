#pragma once

#include "core/PublicValues.h"
#include "core/SessionValues.h"
#include "core/UploadList.h"
#include "publish/PublishContext.h"
#include "settings/SettingsFile.h"
#include "testsupport/FixedClock.h"
#include "testsupport/ScriptedUi.h"

#include <QByteArray>
#include <QFile>
#include <QLocale>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <tarrow/Tarrow.h>

namespace inkwick::test {

// A fresh temporary blog folder with the shipped templates as masters, English names for
// days and months, and the clock on Thursday 17 December 2026, 9:41:07 in the evening.
class PagesFixture : public ::testing::Test {
public:
    PagesFixture() {
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedKingdom));
        values.blog = dir.path();
        values.ap = QStringLiteral(INKWICK_TEST_TEMPLATES_DIR);
        values.rsstitle = QStringLiteral("Notes");
        session.blogmonth = QStringLiteral("2026_12");
        session.blogmonthfull = QStringLiteral("December 2026");
        session.ld = {QStringLiteral("Thursday 17"), QStringLiteral("th")};
        session.longdate = QStringLiteral("Thursday 17<sup>th</sup> December 2026");
        session.shortdate = QStringLiteral("20261217");
    }

    QString path(const QString& leaf) const { return values.blogFile(leaf); }
    bool exists(const QString& leaf) const { return QFile::exists(path(leaf)); }

    void put(const QString& leaf, const QByteArray& bytes) const {
        QFile f(path(leaf));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate)) << leaf.toStdString();
        f.write(bytes);
    }

    static QByteArray bytesOf(const QString& file) {
        QFile f(file);
        if (!f.open(QIODevice::ReadOnly))
            return QByteArray();
        return f.readAll();
    }
    QByteArray get(const QString& leaf) const { return bytesOf(path(leaf)); }

    QTemporaryDir dir;
    PublicValues values;
    SessionValues session;
    UploadList uploads;
    SettingsFile settings;
    tarrow::Tarrow tarrow;
    FixedClock clock{2026, 12, 17, 21, 41, 7};
    ScriptedUi ui;
    PublishContext context{values, session, uploads, settings, tarrow, clock, ui};
};

} // namespace inkwick::test
