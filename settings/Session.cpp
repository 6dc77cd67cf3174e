// SPDX-License-Identifier: GPL-3.0-or-later
#include "settings/Session.h"

#include "core/EntryFile.h"
#include "core/FolderText.h"
#include "core/Legalise.h"
#include "core/UploadList.h"
#include "settings/SettingsFile.h"

#include <QDir>
#include <QFileInfo>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

namespace inkwick {

namespace {

const QString kUploads = QStringLiteral("Uploads");
const QString kUpload = QStringLiteral("Upload");

// A decimal number as the program's own conversions accept it, the same in every locale:
// spaces around it, an optional sign, digits with at most one decimal point, at least one
// digit. Nothing else ("abc", "", "1,5", "0x10") is a number.
std::optional<double> toNumber(const QString& text) {
    const QString t = text.trimmed();
    qsizetype i = 0;
    if (i < t.size() && (t[i] == QLatin1Char('+') || t[i] == QLatin1Char('-')))
        ++i;
    const qsizetype body = i;
    bool digit = false;
    bool point = false;
    for (; i < t.size(); ++i) {
        const char16_t c = t[i].unicode();
        if (c >= u'0' && c <= u'9')
            digit = true;
        else if (c == u'.' && !point)
            point = true;
        else
            return std::nullopt;
    }
    if (!digit)
        return std::nullopt;
    // from_chars takes no '+' and no bare leading point; both are fine here.
    std::string s = QStringView(t).mid(body).toLatin1().toStdString();
    if (s.front() == '.')
        s.insert(s.begin(), '0');
    double value = 0;
    const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), value);
    if (ec != std::errc() || end != s.data() + s.size())
        return std::nullopt; // too large to hold
    return body > 0 && t[0] == QLatin1Char('-') ? -value : value;
}

// A whole number of a fixed range: a number rounded to the nearest whole (halves to even);
// outside the range the conversion fails.
template <typename Int> std::optional<Int> toWhole(const QString& text) {
    const std::optional<double> number = toNumber(text);
    if (!number)
        return std::nullopt;
    const double whole = std::nearbyint(*number);
    if (whole < static_cast<double>(std::numeric_limits<Int>::min()) ||
        whole > static_cast<double>(std::numeric_limits<Int>::max()))
        return std::nullopt;
    return static_cast<Int>(whole);
}

// "True" and "False" in any case, or a number: 0 is False, any other True.
std::optional<bool> toBool(const QString& text) {
    const QString t = text.trimmed();
    if (t.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0)
        return true;
    if (t.compare(QLatin1String("false"), Qt::CaseInsensitive) == 0)
        return false;
    if (const std::optional<double> number = toNumber(t))
        return *number != 0;
    return std::nullopt;
}

// Reads key into target when it is present and converts.
template <typename T, typename Convert>
void readInto(const SettingsFile& settings, const QString& key, T& target, Convert convert) {
    if (!settings.contains(key))
        return;
    if (const auto value = convert(settings.GetValue(key)))
        target = *value;
}

// The upload items as "Upload1" .. "Upload<n>" give them, in the order of asking for every
// key in turn, but without walking a damaged count of millions. The file may come from
// anyone: an item that is no path inside the blog folder is refused, and an empty one (what
// a missing key reads as) names nothing to refuse.
void loadUploads(const SettingsFile& settings, UploadList& uploads,
                 QList<Session::LoadReport::Refused>& refused) {
    const std::optional<qint32> count = toWhole<qint32>(settings.GetValue(kUploads));
    if (!count || *count < 1)
        return;

    std::vector<qint32> stored;
    for (auto it = settings.values().lowerBound(kUpload);
         it != settings.values().end() && it.key().startsWith(kUpload); ++it) {
        const QStringView digits = QStringView(it.key()).mid(kUpload.size());
        bool ok = false;
        const qint32 i = digits.toInt(&ok);
        // Only the key written for i ("Upload" + i in decimal) counts.
        if (ok && i >= 1 && i <= *count && QString::number(i) == digits)
            stored.push_back(i);
    }
    std::sort(stored.begin(), stored.end());

    QStringList lines;
    lines.reserve(qsizetype(stored.size()));
    for (const qint32 i : stored) {
        QString line = settings.GetValue(kUpload + QString::number(i));
        if (line.isEmpty())
            continue;
        if (const QString fault = UploadList::lineFault(line); !fault.isEmpty())
            refused.append({std::move(line), fault});
        else
            lines.append(std::move(line));
    }
    uploads.add(lines);
}

QString cleaned(QString name, bool noSpaces) {
    return Legalise(name, noSpaces);
}

void cleanName(SettingsFile& settings, const QString& key, bool noSpaces) {
    if (!settings.contains(key))
        return;
    const QString value = settings.GetValue(key);
    const QString clean = cleaned(value, noSpaces);
    if (clean != value)
        settings.SetValue(key, clean);
}

} // namespace

QList<int> Session::largestSideChoices() {
    return {0, 1600, 2048, 2560, 3840};
}

QString Session::monthFilePattern(const QString& ext) {
    return QStringLiteral("20*.") + ext;
}

QString Session::LoadReport::message(const QString& datfile) const {
    if (refusedUploads.isEmpty())
        return QString();
    // A crafted file may hold any number of such lines: the first ones tell what happened.
    constexpr qsizetype MaxNamed = 20;
    QStringList named;
    for (const Refused& r : refusedUploads.mid(0, MaxNamed))
        named << QStringLiteral("'%1': %2").arg(UploadList::shown(r.line), r.reason);
    if (refusedUploads.size() > MaxNamed)
        named << QStringLiteral("and %1 more").arg(refusedUploads.size() - MaxNamed);
    return QStringLiteral("The settings file '%1' lists files to upload that are no paths inside "
                          "the blog folder. They were left off the upload list:\r\n%2")
        .arg(datfile, named.join(QStringLiteral("\r\n")));
}

Session::LoadReport Session::load(SettingsFile& settings, PublicValues& values,
                                  SessionValues& session, UploadList& uploads, EditorLook& look,
                                  std::optional<int>& picSizeIndex) {
    LoadReport report;
    // Names that become paths in the blog folder are cleaned as the options dialog cleans
    // them, so that a hand-edited or crafted file cannot lead a write outside the folder.
    // The stored month is read by Add Entry from the store itself: it is cleaned there.
    cleanName(settings, lastBlogMonthKey(), false);

    // 1. The blog and its page names. A folder that is not a full path would depend on
    // where the program is started: it counts as not set, and start-up asks for one.
    const QString storedBlog = settings.GetValue(QStringLiteral("blog"));
    values.blog = fullFolderPath(storedBlog).value_or(QString());
    if (values.blog.isEmpty() && !storedBlog.trimmed().isEmpty()) {
        const QString underHome = QDir::cleanPath(QDir::home().filePath(storedBlog.trimmed()));
        if (underHome.startsWith(QDir::homePath() + QLatin1Char('/')) &&
            QFileInfo(underHome).isDir())
            report.blogUnderHome = underHome;
    }
    values.css = settings.GetValue(QStringLiteral("css"));
    values.blogfolurl = settings.GetValue(QStringLiteral("blogfolurl"));
    values.ext = cleaned(settings.GetValue(QStringLiteral("ext"), QStringLiteral("php")), true);
    values.indx =
        cleaned(settings.GetValue(QStringLiteral("index"), QStringLiteral("index")), false);

    // 2. The month-page pattern follows from ext: monthFilePattern(values.ext).

    // 3. The entry under way.
    session.shortdate = settings.GetValue(QStringLiteral("shortdate"), QStringLiteral("new"));
    session.longdate = settings.GetValue(QStringLiteral("longdate"));
    session.blogmonth = cleaned(settings.GetValue(QStringLiteral("blogmonth")), false);
    session.blogmonthfull = settings.GetValue(QStringLiteral("blogmonthfull"));
    session.ld[0] = settings.GetValue(QStringLiteral("ld(0)"));
    session.ld[1] = settings.GetValue(QStringLiteral("ld(1)"));

    // 4. The files still to upload.
    loadUploads(settings, uploads, report.refusedUploads);

    // 5. The editor's look. An empty font name or a size that is no size would be refused.
    readInto(settings, QStringLiteral("FontName"), look.fontName,
             [](const QString& t) { return t.isEmpty() ? std::nullopt : std::optional(t); });
    readInto(settings, QStringLiteral("FontSize"), look.fontSize,
             [](const QString& t) -> std::optional<float> {
                 const std::optional<double> n = toNumber(t);
                 if (!n || !(*n > 0) || *n > std::numeric_limits<float>::max())
                     return std::nullopt;
                 return static_cast<float>(*n);
             });
    readInto(settings, QStringLiteral("FontBold"), look.bold, toBool);
    readInto(settings, QStringLiteral("FontItalic"), look.italic, toBool);
    readInto(settings, QStringLiteral("FontUnderline"), look.underline, toBool);
    readInto(settings, QStringLiteral("FontStrikethrough"), look.strikethrough, toBool);
    readInto(settings, QStringLiteral("ForeColour"), look.foreColour, toWhole<qint32>);
    readInto(settings, QStringLiteral("BackColour"), look.backColour, toWhole<qint32>);

    // 6. The picture size choice; absent means the first entry.
    if (const std::optional<qint16> index =
            toWhole<qint16>(settings.GetValue(QStringLiteral("PicSizeIndex"), qint16(0)))) {
        if (*index == -1)
            picSizeIndex.reset();
        else if (*index >= 0 && *index < PicSizeCount)
            picSizeIndex = *index;
    }

    // 7. The feed link is shown unless switched off with exactly "0".
    values.rssshow = settings.GetValue(QStringLiteral("RSSShow")) != QLatin1String("0");

    // 8. Items in the feed: a number, rounded down, 0 to 100; anything else gives 20.
    values.rssentries = 20;
    if (const std::optional<double> n = toNumber(settings.GetValue(QStringLiteral("RSSEntries")))) {
        const double whole = std::floor(*n);
        if (whole >= 0 && whole <= 100)
            values.rssentries = static_cast<qint16>(whole);
    }

    // 9. The feed's title.
    values.rsstitle = settings.GetValue(QStringLiteral("RSSTitle"));
    values.rsslanguage = settings.GetValue(QStringLiteral("RSSLanguage"));

    // 10. Where Upload sends the files.
    values.uploaddest = settings.GetValue(QStringLiteral("uploaddest"));
    values.uploadport = settings.GetValue(QStringLiteral("uploadport"));

    // 11. Whether copied pictures keep the camera's details; absent or unreadable: no.
    values.keepPictureDetails = false;
    readInto(settings, QStringLiteral("KeepPictureDetails"), values.keepPictureDetails, toBool);
    // 12. The largest side of a published picture: one of the offered sizes, else none.
    values.largestSide = 0;
    if (const std::optional<qint32> side =
            toWhole<qint32>(settings.GetValue(QStringLiteral("LargestPictureSide")));
        side && largestSideChoices().contains(*side))
        values.largestSide = *side;
    return report;
}

Session::SaveResult Session::save(SettingsFile& settings, const Snapshot& snapshot) {
    SaveResult result;
    const SessionValues& session = snapshot.session;

    // 1. The entry under way, unless one was published in this run.
    if (snapshot.fileMenuEnabled) {
        settings.SetValue(QStringLiteral("shortdate"), session.shortdate);
        settings.SetValue(QStringLiteral("longdate"), session.longdate);
        settings.SetValue(QStringLiteral("blogmonth"), session.blogmonth);
        settings.SetValue(QStringLiteral("blogmonthfull"), session.blogmonthfull);
        settings.SetValue(QStringLiteral("ld(0)"), session.ld[0]);
        settings.SetValue(QStringLiteral("ld(1)"), session.ld[1]);
        if (snapshot.entryStepReached) {
            try {
                writeEntryFile(snapshot.entryText, snapshot.values.htmfile);
            } catch (const FileError& error) {
                result.entryError = error; // the settings are saved all the same
            }
        }
    } else {
        settings.SetValue(QStringLiteral("shortdate"), QStringLiteral("new"));
    }

    // 2. The upload list, in list order.
    settings.ClearList(kUploads, kUpload);
    settings.SetValue(kUploads, QStringLiteral("0"));
    for (const QString& line : snapshot.uploads) {
        settings.IncrementValue(kUploads);
        settings.SetListItem(kUploads, kUpload, line);
    }

    // 3. The editor's look.
    const EditorLook& look = snapshot.look;
    settings.SetValue(QStringLiteral("FontName"), look.fontName);
    settings.SetValue(QStringLiteral("FontSize"), look.fontSize);
    settings.SetValue(QStringLiteral("FontBold"), look.bold);
    settings.SetValue(QStringLiteral("FontItalic"), look.italic);
    settings.SetValue(QStringLiteral("FontUnderline"), look.underline);
    settings.SetValue(QStringLiteral("FontStrikethrough"), look.strikethrough);
    settings.SetValue(QStringLiteral("ForeColour"), look.foreColour);
    settings.SetValue(QStringLiteral("BackColour"), look.backColour);

    // 4. The picture size choice; -1 for none.
    const int index = snapshot.picSizeIndex.value_or(-1);
    settings.SetValue(QStringLiteral("PicSizeIndex"),
                      qint16(index >= 0 && index < PicSizeCount ? index : -1));

    // 5.-7. The feed.
    settings.SetValue(QStringLiteral("RSSShow"),
                      snapshot.values.rssshow ? QStringLiteral("1") : QStringLiteral("0"));
    settings.SetValue(QStringLiteral("RSSEntries"), snapshot.values.rssentries);
    settings.SetValue(QStringLiteral("RSSTitle"), snapshot.values.rsstitle);
    settings.SetValue(QStringLiteral("RSSLanguage"), snapshot.values.rsslanguage);
    settings.SetValue(QStringLiteral("KeepPictureDetails"), snapshot.values.keepPictureDetails
                                                                ? QStringLiteral("1")
                                                                : QStringLiteral("0"));
    settings.SetValue(QStringLiteral("LargestPictureSide"), qint32(snapshot.values.largestSide));

    // 8. To disk.
    try {
        settings.SaveFile(snapshot.values.datfile);
    } catch (const FileError& error) {
        result.settingsError = error;
    }
    return result;
}

void Session::SaveResult::throwIfFailed() const {
    if (settingsError)
        throw *settingsError;
    if (entryError)
        throw *entryError;
}

} // namespace inkwick
