// SPDX-License-Identifier: GPL-3.0-or-later
#include "publish/tests/BlogFixture.h"

#include "publish/tests/FeedReader.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <gtest/gtest.h>

#include <stdexcept>

namespace inkwick::test {

namespace {
// Builds a throwaway blog folder, stamps it with one day and reads it back so that tests can
// compare it whole. The constructor fills the public values and then calls beginEntry, which moves
// the clock and derives the date texts in the session; entryTitleOf and bookmarkOf are put
// together from those same texts. Reading, writing and existence checks all go through path(), so
// they follow values.blog when a test points it elsewhere. The destructor parses whatever feed is
// left in that folder.
QString suffix(int day) {
    // Days 11, 12 and 13 match none of these lists and so end up with "th", while 21, 22, 23 and
    // 31 are named.
    if (day == 1 || day == 21 || day == 31)
        return QStringLiteral("st");
    if (day == 2 || day == 22)
        return QStringLiteral("nd");
    if (day == 3 || day == 23)
        return QStringLiteral("rd");
    return QStringLiteral("th");
}
} // namespace

BlogFixture::BlogFixture() {
    // Names of days and months in English, whatever the machine's language.
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedKingdom));
    if (!dir.isValid())
        throw std::runtime_error("no temporary folder");
    // absolutePath() gives no trailing slash, which path() and outside() count on when they append
    // their own.
    values.blog = QDir(dir.path()).absolutePath();
    values.blogfolurl = QStringLiteral("https://blog.example.org");
    values.rsstitle = QStringLiteral("Field Notes");
    beginEntry(2026, 12, 17);
}

BlogFixture::~BlogFixture() {
    const QString feed = path(QStringLiteral("rss.xml"));
    // Tests that publish nothing leave no feed, and that is no failure.
    if (!checkFeedAtEnd || !QFileInfo(feed).isFile())
        return;
    const ParsedFeed parsed = parseFeed(read(QStringLiteral("rss.xml")));
    // EXPECT rather than ASSERT, since gtest's fatal assertions return from the function and
    // cannot be used in a destructor.
    EXPECT_TRUE(parsed.wellFormed) << "rss.xml: " << parsed.error.toStdString();
    EXPECT_TRUE(parsed.guidsUnique()) << parsed.guids().join(QLatin1Char(' ')).toStdString();
}

void BlogFixture::beginEntry(int y, int m, int d, int hh, int mm, int ss) {
    const QDate date(y, m, d);
    clock.set(QDateTime(date, QTime(hh, mm, ss)));
    const QLocale en(QLocale::English, QLocale::UnitedKingdom);
    // For 17 December 2026 this gives shortdate "20261217", ld "Thursday 17" and "th", blogmonth
    // "2026_12" and longdate "Thursday 17<sup>th</sup> December 2026".
    session.shortdate = date.toString(QStringLiteral("yyyyMMdd"));
    session.ld[0] = en.dayName(date.dayOfWeek()) + QLatin1Char(' ') + QString::number(d);
    session.ld[1] = suffix(d);
    session.blogmonth = date.toString(QStringLiteral("yyyy_MM"));
    session.blogmonthfull = en.monthName(m) + QLatin1Char(' ') + QString::number(y);
    session.longdate = session.ld[0] + QStringLiteral("<sup>") + session.ld[1] +
                       QStringLiteral("</sup> ") + session.blogmonthfull;
}

QByteArray BlogFixture::read(const QString& leaf) const {
    QFile f(path(leaf));
    // A missing file reads the same as an empty one; exists() tells them apart.
    if (!f.open(QIODevice::ReadOnly))
        return QByteArray();
    return f.readAll();
}

void BlogFixture::write(const QString& leaf, const QByteArray& bytes) const {
    QFile f(path(leaf));
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(bytes) != bytes.size())
        throw std::runtime_error("cannot write fixture file");
}

bool BlogFixture::exists(const QString& leaf) const {
    return QFileInfo::exists(path(leaf));
}

QMap<QString, QByteArray> BlogFixture::tree() const {
    QMap<QString, QByteArray> files;
    const QDir root(values.blog);
    // Without Hidden, dot files would be skipped, and without System, links that point at nothing.
    QDirIterator it(values.blog,
                    QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString file = it.next();
        const QFileInfo info = it.fileInfo();
        const QString name = root.relativeFilePath(file);
        // Links are tested first, because isDir() and isFile() answer for the link's target.
        if (info.isSymLink())
            files.insert(name, "-> " + QFile::encodeName(info.symLinkTarget()));
        else if (info.isDir())
            files.insert(name, "<folder>");
        else if (!info.isFile())
            files.insert(name, "<special>"); // a FIFO would block a read
        else
            files.insert(name, read(name));
    }
    return files;
}

QMap<QString, QByteArray> BlogFixture::outside() const {
    QMap<QString, QByteArray> files;
    QDirIterator it(dir.path(),
                    QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString file = it.next();
        // The added slash keeps a sibling such as "blog2" from counting as part of "blog". While
        // values.blog is still the temporary folder itself, everything is skipped and the result
        // is empty.
        if (file == values.blog || file.startsWith(values.blog + QLatin1Char('/')))
            continue;
        const QFileInfo info = it.fileInfo();
        QFile f(file);
        files.insert(file, info.isSymLink() ? "-> " + QFile::encodeName(info.symLinkTarget())
                           : info.isDir()   ? QByteArray("<folder>")
                           : !info.isFile() ? QByteArray("<special>")
                           : f.open(QIODevice::ReadOnly) ? f.readAll()
                                                         : QByteArray("<unreadable>"));
    }
    return files;
}

QString entryTitleOf(const SessionValues& session) {
    return session.ld[0] + session.ld[1] + QLatin1Char(' ') + session.blogmonthfull;
}

QString bookmarkOf(const SessionValues& session) {
    QString b = session.ld[0] + session.ld[1] + QLatin1Char('_') + session.blogmonthfull;
    return b.replace(QLatin1Char(' '), QLatin1Char('_')).toLower();
}

} // namespace inkwick::test
