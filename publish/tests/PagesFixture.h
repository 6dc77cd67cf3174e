// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "publish/tests/BlogFixture.h"

#include <QFile>
#include <gtest/gtest.h>

namespace inkwick::test {

// The blog folder of BlogFixture as a test of its own, with the shipped templates as
// masters, the feed title "Notes" and no blog address yet.
class PagesFixture : public ::testing::Test, public BlogFixture {
public:
    PagesFixture() {
        values.ap = QStringLiteral(INKWICK_TEST_TEMPLATES_DIR);
        values.rsstitle = QStringLiteral("Notes");
        values.blogfolurl.clear();
    }

    void put(const QString& leaf, const QByteArray& bytes) const { write(leaf, bytes); }
    QByteArray get(const QString& leaf) const { return read(leaf); }
    static QByteArray bytesOf(const QString& file) {
        QFile f(file);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

    PublishContext& context = ctx;
};

} // namespace inkwick::test
