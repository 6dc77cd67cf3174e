// SPDX-License-Identifier: GPL-3.0-or-later
// "Insert picture from file" with a file of any content under one extension (the build
// gives it as FUZZ_PICTURE_EXTENSION): the import either puts the picture's HTML into the
// entry with every file it names in the blog folder and listed for upload, or leaves the
// entry and the blog folder as they were. The editor survives every file.
#include "core/UploadList.h"
#include "fuzz/FuzzBlog.h"
#include "fuzz/FuzzScratch.h"
#include "pictures/PictureGeometry.h"
#include "pictures/PictureImport.h"
#include "testsupport/MemoryEntryBox.h"

#include <QDir>
#include <QImageReader>

using namespace inkwick;

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::FuzzScratch::startGui();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::FuzzBlog blog;
    const QString extension = QStringLiteral(FUZZ_PICTURE_EXTENSION);
    const QString file = fuzz::FuzzScratch::instance().write(QStringLiteral("picture.") + extension,
                                                             fuzz::inputBytes(data, size));

    if (extension == QLatin1String("png")) {
        // The header is read for the size the entry shows; any bytes give a size or 0 x 0.
        const QSize png = PNGWH(file);
        FUZZ_REQUIRE(png.width() >= 0 && png.height() >= 0);
        FUZZ_REQUIRE((png.width() == 0) == (png.height() == 0));
        const QSize shown = pngDisplaySize(png, 160, 120);
        FUZZ_REQUIRE(shown.width() >= 0 && shown.height() >= 0);
    }

    const QString before = QStringLiteral("Before the picture. ");
    test::MemoryEntryBox entry(before);
    entry.setSelStart(int(before.size()));
    PictureImport import(blog.values, blog.session, blog.uploads, entry, blog.ui, blog.tarrow);
    import.applyPicSize(0);
    blog.ui.fileAnswers.push_back(file);
    blog.ui.promptAnswers.push_back(QStringLiteral("A caption"));
    import.cmdImage();

    const QStringList pictures = QDir(blog.values.blog).entryList(QDir::Files, QDir::Name);
    fuzz::note(
        QStringLiteral("files: %1; messages: %2")
            .arg(pictures.join(QLatin1Char(' ')), blog.ui.messageTexts().join(QLatin1Char('|'))));
    if (entry.text() == before) {
        FUZZ_REQUIRE(pictures.isEmpty(), pictures.join(QLatin1Char(' ')));
        FUZZ_REQUIRE(blog.uploads.size() == 0, blog.uploads.lines().join(QLatin1Char(' ')));
        return 0;
    }
    FUZZ_REQUIRE(entry.text().startsWith(before), entry.text());
    FUZZ_REQUIRE(!pictures.isEmpty());
    // A JPEG that could not be written (a picture wider or higher than a JPEG can be) is named
    // all the same, as the import has always done, but only after saying so.
    const QStringList messages = blog.ui.messageTexts();
    for (const QString& leaf : blog.uploads.lines()) {
        FUZZ_REQUIRE(entry.text().contains(leaf), leaf);
        const QString failed = QStringLiteral("Failed to save the picture to the file: '") +
                               blog.path(leaf) + QLatin1Char('\'');
        FUZZ_REQUIRE(pictures.contains(leaf) || messages.contains(failed), leaf);
    }
    // The thumbnail is a JPEG of ours: it reads back, as wide or as high as the frame.
    const QString thumb = blog.session.shortdate + QStringLiteral("_1t.jpg");
    if (pictures.contains(thumb)) {
        const QSize read = QImageReader(blog.path(thumb)).size();
        const PicturePreset& preset = picturePresets()[0];
        FUZZ_REQUIRE(read.isValid() && !read.isEmpty(), thumb);
        FUZZ_REQUIRE(read.width() == preset.width || read.height() == preset.height,
                     QStringLiteral("%1 x %2").arg(read.width()).arg(read.height()));
    }
    return 0;
}
