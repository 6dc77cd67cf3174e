// SPDX-License-Identifier: GPL-3.0-or-later
#include "fuzz/FuzzBlog.h"

#include "fuzz/FuzzScratch.h"

#include <QDir>
#include <QFile>
#include <QLocale>

namespace inkwick::fuzz {

// Sets up a blog folder with fixed values for one fuzz input and gives access to the files in it.
// The constructor empties the scratch folder that the whole process shares, so making a second
// FuzzBlog deletes the files of the first. write stops the run where tryWrite returns false, and
// tree collects the folder's files through read.
FuzzBlog::FuzzBlog() {
    // Names of days and months in English, whatever the machine's language.
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedKingdom));
    const FuzzScratch& scratch = FuzzScratch::instance();
    scratch.clear();
    values.blog = scratch.path(QStringLiteral("blog"));
    if (!QDir().mkpath(values.blog))
        broken("blog folder made", values.blog);
    values.ap = QStringLiteral(INKWICK_FUZZ_TEMPLATES_DIR);
    values.datfile = scratch.path(QStringLiteral("Inkwick.dat"));
    values.htmfile = scratch.path(QStringLiteral("Inkwick.htm"));
    values.blogfolurl = QStringLiteral("https://blog.example.org");
    values.rsstitle = QStringLiteral("Field Notes");
    // These texts are set by hand and have to name the same day as the clock member, 17 December
    // 2026.
    session.shortdate = QStringLiteral("20261217");
    session.ld[0] = QStringLiteral("Thursday 17");
    session.ld[1] = QStringLiteral("th");
    session.blogmonth = QStringLiteral("2026_12");
    session.blogmonthfull = QStringLiteral("December 2026");
    session.longdate = QStringLiteral("Thursday 17<sup>th</sup> December 2026");
}

void FuzzBlog::write(const QString& leaf, const QByteArray& bytes) const {
    if (!tryWrite(leaf, bytes))
        broken("fixture file written", path(leaf));
}

bool FuzzBlog::tryWrite(const QString& leaf, const QByteArray& bytes) const {
    QFile out(values.blog + QLatin1Char('/') + leaf);
    return out.open(QIODevice::WriteOnly | QIODevice::Truncate) && out.write(bytes) == bytes.size();
}

// A file that cannot be opened gives the same empty result as an empty file.
QByteArray FuzzBlog::read(const QString& leaf) const {
    QFile in(path(leaf));
    if (!in.open(QIODevice::ReadOnly))
        return QByteArray();
    return in.readAll();
}

QMap<QString, QByteArray> FuzzBlog::tree() const {
    QMap<QString, QByteArray> files;
    // Hidden and system files are asked for by flag, as entryList would otherwise leave them out;
    // subfolders are not listed.
    const QStringList leaves =
        QDir(values.blog).entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
    for (const QString& leaf : leaves)
        files.insert(leaf, read(leaf));
    return files;
}

// The last part takes all that is left, further separators included: with count 2, "a 01 02 b 01
// 02 c" gives "a" and "b 01 02 c". An input without a separator lands whole in the first part.
QList<QByteArray> inputParts(const QByteArray& input, int count) {
    QList<QByteArray> parts;
    qsizetype from = 0;
    while (parts.size() < count - 1) {
        const qsizetype at = input.indexOf("\x01\x02", from);
        if (at < 0)
            break;
        parts.append(input.mid(from, at - from));
        from = at + 2;
    }
    parts.append(input.mid(from));
    while (parts.size() < count)
        parts.append(QByteArray());
    return parts;
}

} // namespace inkwick::fuzz
