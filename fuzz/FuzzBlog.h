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
#include <tarrow/Tarrow.h>

namespace inkwick::fuzz {

// An empty blog folder in the scratch folder with the run's values, a clock standing on
// Thursday 17 December 2026 at 21:41:07 and a scripted Ui: what publishing works on. Each
// input gets a new one.
class FuzzBlog {
public:
    FuzzBlog();
    FuzzBlog(const FuzzBlog&) = delete;
    FuzzBlog& operator=(const FuzzBlog&) = delete;

    QString path(const QString& leaf) const { return values.blogFile(leaf); }
    void write(const QString& leaf, const QByteArray& bytes) const;
    // The same, false when the file system takes no such file (a name too long, say).
    bool tryWrite(const QString& leaf, const QByteArray& bytes) const;
    QByteArray read(const QString& leaf) const;
    // Every file of the folder by leaf name, with its bytes.
    QMap<QString, QByteArray> tree() const;

    PublicValues values;
    SessionValues session;
    UploadList uploads;
    SettingsFile settings;
    tarrow::Tarrow tarrow;
    test::FixedClock clock{2026, 12, 17, 21, 41, 7};
    test::ScriptedUi ui;
    PublishContext ctx{values, session, uploads, settings, tarrow, clock, ui};
};

// Splits an input into at most `count` parts at the two bytes 01 02, so one input can carry
// a page and a template, or a feed and an entry. Missing parts are empty.
QList<QByteArray> inputParts(const QByteArray& input, int count);

} // namespace inkwick::fuzz
