// SPDX-License-Identifier: GPL-3.0-or-later
// The settings file as the program reads it at start-up: whatever the bytes, loading gives a
// store (or moves the file aside), the session takes its values from it with every page name
// a plain name, and saving and loading again gives back exactly the values the run started
// with, so no shut-down loses or changes a setting.
#include "core/EditorLook.h"
#include "core/PublicValues.h"
#include "core/SessionValues.h"
#include "core/UploadList.h"
#include "fuzz/FuzzScratch.h"
#include "settings/Session.h"
#include "settings/SettingsFile.h"

#include <QFile>

using namespace inkwick;
using inkwick::fuzz::FuzzScratch;

namespace {

struct Loaded {
    PublicValues values;
    SessionValues session;
    UploadList uploads;
    EditorLook look;
    std::optional<int> picSizeIndex;
};

void load(SettingsFile& settings, Loaded& into) {
    Session::load(settings, into.values, into.session, into.uploads, into.look, into.picSizeIndex);
}

QString describe(const Loaded& a) {
    return QStringLiteral("blog=%1 ext=%2 index=%3 month=%4 uploads=%5 font=%6 size=%7")
        .arg(a.values.blog, a.values.ext, a.values.indx, a.session.blogmonth)
        .arg(a.uploads.size())
        .arg(a.look.fontName)
        .arg(double(a.look.fontSize));
}

bool sameValues(const PublicValues& a, const PublicValues& b) {
    return a.blog == b.blog && a.css == b.css && a.blogfolurl == b.blogfolurl && a.ext == b.ext &&
           a.indx == b.indx && a.rssshow == b.rssshow && a.rssentries == b.rssentries &&
           a.rsstitle == b.rsstitle;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const FuzzScratch& scratch = FuzzScratch::instance();
    scratch.clear();
    const QString file = scratch.write(QStringLiteral("Inkwick.dat"), fuzz::inputBytes(data, size));

    SettingsFile settings;
    settings.LoadFile(file);
    if (!settings.brokenCopy().isEmpty()) {
        // Kept byte for byte for the person, and nothing of it taken into the run.
        FUZZ_REQUIRE(settings.values().isEmpty());
        FUZZ_REQUIRE(!QFile::exists(file));
        QFile copy(settings.brokenCopy());
        FUZZ_REQUIRE(copy.open(QIODevice::ReadOnly));
        FUZZ_REQUIRE(copy.readAll() == fuzz::inputBytes(data, size));
    }

    Loaded first;
    load(settings, first);
    // Names that become pages in the blog folder are plain names; the folder is a full path.
    const QString ext = QLatin1Char('.') + first.values.ext;
    for (const QString& page : {first.values.indx + ext, first.session.blogmonth + ext,
                                settings.GetValue(QStringLiteral("lastblogmonth")) + ext})
        FUZZ_REQUIRE(!page.contains(QLatin1Char('/')), page);
    FUZZ_REQUIRE(first.values.blog.isEmpty() || first.values.blog.startsWith(QLatin1Char('/')),
                 first.values.blog);

    // Shut-down writes what the run holds; the next start-up must read the same back.
    Session::Snapshot snapshot;
    snapshot.values = first.values;
    snapshot.values.datfile = file;
    snapshot.values.htmfile = scratch.path(QStringLiteral("Inkwick.htm"));
    snapshot.session = first.session;
    snapshot.uploads = first.uploads.lines();
    snapshot.look = first.look;
    snapshot.picSizeIndex = first.picSizeIndex;
    const Session::SaveResult saved = Session::save(settings, snapshot);
    FUZZ_REQUIRE(saved.ok(), saved.settingsError ? saved.settingsError->message() : QString());

    SettingsFile again;
    again.LoadFile(file);
    FUZZ_REQUIRE(again.brokenCopy().isEmpty(), describe(first));
    FUZZ_REQUIRE(again.values() == settings.values(), describe(first));
    Loaded second;
    load(again, second);
    FUZZ_REQUIRE(sameValues(first.values, second.values),
                 describe(first) + " / " + describe(second));
    FUZZ_REQUIRE(first.session == second.session, describe(first));
    FUZZ_REQUIRE(first.uploads.lines() == second.uploads.lines(), describe(first));
    FUZZ_REQUIRE(first.look == second.look, describe(first) + " / " + describe(second));
    FUZZ_REQUIRE(first.picSizeIndex == second.picSizeIndex, describe(first));
    return 0;
}
