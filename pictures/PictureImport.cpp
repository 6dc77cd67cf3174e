// SPDX-License-Identifier: GPL-3.0-or-later
#include "pictures/PictureImport.h"

#include "core/HtmlAttribute.h"

#include "core/EntryBox.h"
#include "core/FileBytes.h"
#include "core/FileError.h"
#include "core/PublicValues.h"
#include "core/SessionValues.h"
#include "core/Ui.h"
#include "core/UploadList.h"
#include "pictures/DirectBitmap.h"
#include "pictures/DrawingWait.h"
#include "pictures/JpegError.h"
#include "pictures/JpegFile.h"
#include "pictures/LoadedPicture.h"
#include "pictures/MetadataFilter.h"
#include "pictures/PendingFile.h"
#include "pictures/PictureBuffer.h"
#include "pictures/PictureGeometry.h"
#include "pictures/PictureKind.h"
#include "pictures/PictureLimits.h"
#include "pictures/Thumbnail.h"
#include "pictures/TurboJpegEncoder.h"

#include <tarrow/Tarrow.h>

#include <QCursor>
#include <QFile>
#include <QGuiApplication>
#include <QImageReader>

#include <algorithm>
#include <cerrno>
#include <exception>
#include <functional>
#include <new>
#include <optional>
#include <sys/stat.h>
#include <system_error>
#include <thread>

namespace inkwick {

namespace {

const QString ProgramTitle = QStringLiteral("Inkwick");
const QLatin1String CRLF("\r\n");
const QLatin1Char Q('"');

// Only a name that names nothing is free; a folder that cannot be searched says nothing of
// its names, and fails the import rather than making every name look taken.
bool nameInUse(const QString& path) {
    struct stat st {};
    if (::lstat(QFile::encodeName(path).constData(), &st) == 0)
        return true;
    if (errno != ENOENT)
        throw FileError(path, qt_error_string(errno));
    return false;
}

// The names the file dialog offers, and the only ones the import takes.
const char* const ImportedPatterns =
    "*.bmp;*.dib;*.gif;*.jpg;*.jpeg;*.jpe;*.jfif;*.png;*.webp;*.heic;*.heif;*.avif;*.wmf;*.emf;"
    "*.ico;*.cur";

bool isImportedExtension(const QString& e) {
    return !e.isEmpty() && QString::fromLatin1(ImportedPatterns)
                               .split(QLatin1Char(';'))
                               .contains(QLatin1String("*.") + e);
}

// A busy cursor while a large picture is read, scaled and written; not while a dialog is
// waiting for the person. Without a GUI application (tests, tools) there is no cursor.
class BusyCursor {
public:
    BusyCursor() : m_active(qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
        if (m_active)
            QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    }
    ~BusyCursor() {
        if (m_active)
            QGuiApplication::restoreOverrideCursor();
    }
    BusyCursor(const BusyCursor&) = delete;
    BusyCursor& operator=(const BusyCursor&) = delete;

private:
    bool m_active;
};

// The file and the reason, for the message that ends a failed import.
QString reasonOf(const std::exception& e) {
    if (const auto* file = dynamic_cast<const FileError*>(&e))
        return file->message();
    if (const auto* error = dynamic_cast<const tarrow::Error*>(&e))
        return error->description();
    if (dynamic_cast<const std::bad_alloc*>(&e))
        return qt_error_string(ENOMEM);
    return QString::fromLocal8Bit(e.what());
}

} // namespace

PictureImport::PictureImport(PublicValues& values, SessionValues& session, UploadList& uploads,
                             EntryBox& txtEntry, Ui& ui, tarrow::Tarrow& tarrow)
    : m_values(values), m_session(session), m_uploads(uploads), m_txtEntry(txtEntry), m_ui(ui),
      m_tarrow(tarrow) {}

PictureImport::~PictureImport() = default;

QStringList PictureImport::presetTexts() {
    QStringList texts;
    for (const PicturePreset& preset : picturePresets())
        texts << QString::fromLatin1(preset.text);
    return texts;
}

QString PictureImport::importFilter() {
    static const char* const filters[][2] = {
        {"Bitmaps (*.bmp;*.dib)", "*.bmp;*.dib"},
        {"GIF Images (*.gif)", "*.gif"},
        {"JPEG Images (*.jpg;*.jpeg;*.jpe;*.jfif)", "*.jpg;*.jpeg;*.jpe;*.jfif"},
        {"PNG Image (*.png)", "*.png"},
        {"WebP Images (*.webp)", "*.webp"},
        {"HEIF and AVIF Images (*.heic;*.heif;*.avif)", "*.heic;*.heif;*.avif"},
        {"Metafiles (*.wmf;*.emf)", "*.wmf;*.emf"},
        {"Icons (*.ico;*.cur)", "*.ico;*.cur"},
        {"All Files (*.*)", "*.*"},
    };
    const QString all = QString::fromLatin1(ImportedPatterns);
    QStringList parts{QStringLiteral("All Picture Files (%1)").arg(all), all};
    for (const auto& filter : filters)
        parts << QString::fromLatin1(filter[0]) << QString::fromLatin1(filter[1]);
    return parts.join(QLatin1Char('|'));
}

void PictureImport::applyPicSize(int index) {
    if (index < 0 || index >= PicturePresetCount)
        index = 0;
    m_index = index;
    const PicturePreset& preset = picturePresets()[std::size_t(index)];
    m_picw = preset.width;
    if (preset.width == -1)
        return; // "Actual" keeps the last height and frame; picw -1 alone means no thumbnail
    m_pich = preset.height;
    m_frame = QSize(preset.width, preset.height);
}

void PictureImport::setPicSize(int index) {
    applyPicSize(index);
    m_txtEntry.setFocus();
}

QString PictureImport::nextJPEG(const QString& fe) const {
    for (int n = 1;; ++n) {
        const QString base = m_session.shortdate + QLatin1Char('_') + QString::number(n);
        // Any name in use counts, a folder or a dangling link included; for a JPEG picture
        // the thumbnail's name too, so that neither is ever written through a link.
        if (!nameInUse(m_values.blogFile(base + QLatin1Char('.') + fe)) &&
            (fe == QLatin1String("png") ||
             (!nameInUse(m_values.blogFile(base + QLatin1String("t.jpg"))) &&
              !nameInUse(m_values.blogFile(base + QLatin1String("t@2x.jpg"))))))
            return base;
    }
}

bool PictureImport::sveJPG(const QImage& picture, const QString& path) {
    PictureBuffer dib;
    try {
        dib.CreateFromPicture(picture);
    } catch (const std::exception&) {
        // Too large for the buffer: reported as a failed write below.
    }
    return sveDIB(dib, path);
}

QByteArray PictureImport::encodeDIB(const PictureBuffer& dib) const {
    if (dib.isEmpty())
        throw JpegError(QStringLiteral("Failed to save to JPG"), QStringLiteral("no picture"));
    TurboJpegEncoder turbo;
    return EncodeJPEG(dib, 90, m_encoder ? *m_encoder : turbo);
}

bool PictureImport::sveDIB(const PictureBuffer& dib, const QString& path) {
    return sveEncoded([&] { return encodeDIB(dib); }, path);
}

bool PictureImport::sveEncoded(const std::function<QByteArray()>& encode, const QString& path) {
    bool written = false;
    try {
        // Created new, never through a link; a name taken since it was chosen fails.
        written = WriteNewJPEGBytes(encode(), path, fileOps());
    } catch (const std::exception&) {
        // Every failure of the write gets the one message below; the command goes on.
        written = false;
    }
    if (!written)
        saveFailed(path);
    return written;
}

void PictureImport::saveFailed(const QString& path) {
    m_ui.message(MsgIcon::Exclamation, ProgramTitle,
                 QStringLiteral("Failed to save the picture to the file: '") + path +
                     QLatin1Char('\''));
}

QSize PictureImport::onlineSize(QSize size) const {
    const int side = m_values.largestSide;
    if (side <= 0 || (size.width() <= side && size.height() <= side))
        return size;
    if (size.width() >= size.height())
        return {side, std::max(1, roundHalfEven(double(size.height()) * side / size.width()))};
    return {std::max(1, roundHalfEven(double(size.width()) * side / size.height())), side};
}

FileOps& PictureImport::fileOps() const {
    return m_fileOps ? *m_fileOps : FileOps::system();
}

void PictureImport::copyPicture(const QString& from, const QString& to, PictureKind kind) {
    QFile in(from);
    if (!in.open(QIODevice::ReadOnly))
        throw FileError(from, in.errorString());
    QByteArray bytes = in.readAll();
    if (in.error() != QFileDevice::NoError)
        throw FileError(from, in.errorString());
    m_detailsRemoved = false;
    // An animation is copied as it is.
    if (!m_values.keepPictureDetails && kind != PictureKind::Gif) {
        MetadataFilter::Result filtered =
            kind == PictureKind::Png ? MetadataFilter::png(bytes) : MetadataFilter::jpeg(bytes);
        if (!filtered.fault.isEmpty())
            throw FileError(from, filtered.fault);
        bytes = std::move(filtered.bytes);
        m_detailsRemoved = filtered.removed;
    }
    if (!writeNewFileBytes(bytes, to, fileOps()))
        throw FileError(to, QStringLiteral("The name was taken while the picture was imported."));
}

void PictureImport::tellRemoved(const QString& leaf) {
    if (m_status && m_detailsRemoved)
        m_status(QStringLiteral("Camera and location details were removed from %1; Options, "
                                "\"Keep camera and location details in pictures\" keeps them.")
                     .arg(leaf));
    m_detailsRemoved = false;
}

void PictureImport::requireBlogFolder() const {
    if (!m_tarrow.DirExists(m_values.blog))
        throw FileError(m_values.blog, QStringLiteral("The blog folder does not exist."));
}

QString PictureImport::caption() {
    const QString answer = m_ui.prompt(QStringLiteral("Insert Image"),
                                       QStringLiteral("Enter a caption for the image:"), QString());
    return m_tarrow.PT2HTML(answer, false);
}

void PictureImport::insertPic(const LoadedPicture& picBig, const QString& animation) {
    insertPicture(
        picBig.size(), animation.isEmpty() ? QStringLiteral("jpg") : QStringLiteral("gif"),
        [&](QSize frame, QRect target) {
            return drawThumbnail(picBig.atLeast(target.size()), frame, target);
        },
        [](const QString&) {},
        [&](const QString& full) {
            if (!animation.isEmpty()) {
                copyPicture(animation, full, PictureKind::Gif);
                return true;
            }
            // Larger than the page will ever show it: written at the size set instead.
            if (const QSize online = onlineSize(picBig.size()); online != picBig.size())
                return sveJPG(scaleSmooth(picBig.atLeast(online), online), full);
            if (picBig.jpegFile().isEmpty())
                return sveJPG(picBig.image(), full);
            copyPicture(picBig.jpegFile(), full, PictureKind::Jpeg);
            return true;
        });
}

void PictureImport::insertBitmap(const DirectBitmap& bitmap) {
    const QSize own(bitmap.width(), bitmap.height());
    const auto thumbnail = [&](QSize frame, QRect target) {
        return drawThumbnail(bitmap, frame, target);
    };
    if (const QSize online = onlineSize(own); online != own) {
        // Written at the size set, scaled from the rows as they are read.
        insertPicture(
            own, QStringLiteral("jpg"), thumbnail, [](const QString&) {},
            [&](const QString& full) { return sveJPG(scaleSmooth(bitmap, online), full); });
        return;
    }
    // The full picture is encoded and written on a thread of its own while the thumbnail is
    // scaled on this one; each reads the rows from the file for itself. With no thread to be
    // had it is encoded here first.
    std::optional<PendingFile> file;
    std::exception_ptr readFailure, writeFailure;
    const auto encode = [&](const QString& full) {
        try {
            file.emplace(full, fileOps());
            WriteJPEGRows(bitmap, *file, 90);
        } catch (const FileError& e) {
            // Only reading the bitmap throws a FileError of its own name; creating the
            // file throws one of the picture's.
            (e.file() == bitmap.path() ? readFailure : writeFailure) = std::current_exception();
        } catch (...) {
            writeFailure = std::current_exception();
        }
    };
    std::jthread encoder;
    insertPicture(
        own, QStringLiteral("jpg"), thumbnail,
        [&](const QString& full) {
            try {
                encoder = std::jthread(encode, full);
            } catch (const std::system_error&) {
                encode(full);
            }
        },
        [&](const QString& full) {
            if (encoder.joinable())
                encoder.join();
            if (readFailure)
                std::rethrow_exception(readFailure); // the import fails, as for any bad file
            bool written = false;
            try {
                if (!writeFailure && file->placeNew()) {
                    written = true;
                    syncFolder(m_values.blog, fileOps());
                }
            } catch (const std::exception&) {
                // Placed but not made durable: gone again, so nothing unlisted stays.
                if (written)
                    fileOps().unlink(QFile::encodeName(full).constData());
                written = false;
            }
            if (!written)
                saveFailed(full);
            return written;
        });
}

void PictureImport::insertPicture(QSize size, const QString& ext,
                                  const std::function<QImage(QSize, QRect)>& thumbnail,
                                  const std::function<void(const QString&)>& beginFull,
                                  const std::function<bool(const QString&)>& writeFull) {
    requireBlogFolder();
    std::optional<BusyCursor> busy(std::in_place);
    const QString base = nextJPEG(ext);
    const QString fullLeaf = base + QLatin1Char('.') + ext;
    const QString full = m_values.blogFile(fullLeaf);
    beginFull(full);

    // The thumbnail is made before any file takes its name, so a picture that cannot be
    // scaled leaves nothing behind; and at twice its size for screens of two device pixels a
    // pixel, where the browser takes that one and shows it in the same place.
    QImage thumb, thumb2x;
    QRect target;
    if (m_picw != -1) {
        if (m_index <= 2)
            m_frame = toPixels(thumbFrameSize(size, m_frame));
        target = toPixels(img2picRect(m_index, m_frame, size));
        thumb = thumbnail(m_frame, target);
        thumb2x = thumbnail(m_frame * 2, QRect(target.topLeft() * 2, target.size() * 2));
    }

    // A picture that could not be written is neither listed nor put into the entry: the
    // page would show a missing picture. The message has been shown.
    if (!writeFull(full))
        return;

    const QString thumbLeaf = base + QLatin1String("t.jpg");
    const QString thumb2xLeaf = base + QLatin1String("t@2x.jpg");
    if (m_picw != -1) {
        if (!sveJPG(thumb, m_values.blogFile(thumbLeaf))) {
            QFile::remove(full);
            return;
        }
        if (!sveJPG(thumb2x, m_values.blogFile(thumb2xLeaf))) {
            QFile::remove(m_values.blogFile(thumbLeaf));
            QFile::remove(full);
            return;
        }
        m_uploads.add(thumbLeaf);
        m_uploads.add(thumb2xLeaf);
    }
    m_uploads.add(fullLeaf);

    busy.reset();
    const QString T = caption();
    QString html;
    if (m_picw == -1) {
        html = QLatin1String("<img src=") + Q + fullLeaf + Q + QLatin1String(" alt=") + Q +
               htmlAttribute(T) + Q + QLatin1String("><br>") + CRLF;
    } else {
        // The size is the thumbnail's own, whichever file the browser takes.
        html = QLatin1String("<a href=") + Q + fullLeaf + Q + QLatin1Char('>') + CRLF +
               QLatin1String("<img src=") + Q + thumbLeaf + Q + QLatin1String(" srcset=") + Q +
               thumbLeaf + QLatin1String(" 1x, ") + thumb2xLeaf + QLatin1String(" 2x") + Q +
               QLatin1String(" width=") + Q + QString::number(m_frame.width()) + Q +
               QLatin1String(" height=") + Q + QString::number(m_frame.height()) + Q +
               QLatin1String(" alt=") + Q + htmlAttribute(T) + Q + QLatin1String("></a><br>") +
               CRLF;
    }
    html += QLatin1String("<i>") + T + QLatin1String("</i>") + CRLF;
    m_txtEntry.setSelText(html);
    tellRemoved(fullLeaf);
}

void PictureImport::importPng(const QString& path) {
    requireBlogFolder();
    const QString base = nextJPEG(QStringLiteral("png"));
    const QString leaf = base + QLatin1String(".png");
    // Listed once the copy is there, so a failed copy lists nothing that does not exist.
    copyPicture(path, m_values.blogFile(leaf), PictureKind::Png);
    m_uploads.add(leaf);

    const QSize shown = pngDisplaySize(PNGWH(path), m_picw, m_pich);
    const QString T = caption();
    QString html;
    if (m_picw == -1) {
        html = QLatin1String("<img src=") + Q + leaf + Q + QLatin1String(" alt=") + Q +
               htmlAttribute(T) + Q + QLatin1String("><br>") + CRLF;
    } else {
        html = QLatin1String("<a href=") + Q + leaf + Q + QLatin1Char('>') + CRLF +
               QLatin1String("<img src=") + Q + leaf + Q + QLatin1String(" alt=") + Q +
               htmlAttribute(T) + Q + QLatin1String(" width=") + Q +
               QString::number(shown.width()) + Q + QLatin1String(" height=") + Q +
               QString::number(shown.height()) + Q + QLatin1String("></a><br>") + CRLF;
    }
    html += QLatin1String("<i>") + T + QLatin1String("</i>") + CRLF;
    m_txtEntry.setSelText(html);
    tellRemoved(leaf);
}

void PictureImport::cmdImage() {
    try {
        const QString P = m_ui.openFile(QStringLiteral("Import Image"), importFilter());
        if (!P.isEmpty()) {
            const QString E = P.mid(P.lastIndexOf(QLatin1Char('.')) + 1).toLower();
            if (isImportedExtension(E)) {
                // The name lets the file in; what it holds decides how it is read, so a
                // JPEG saved as .bmp is imported as the JPEG it is.
                std::optional<BusyCursor> busy(std::in_place);
                const PictureKind kind = pictureKindOfFile(P);
                DirectBitmap bitmap;
                if (kind == PictureKind::Bmp && bitmap.open(P)) {
                    // Pixels already laid out as the encoder reads them go to it from the
                    // file as they are, a band at a time: only the sides are bounded.
                    PictureLimits::Declared declared;
                    declared.size = QSize(bitmap.width(), bitmap.height());
                    declared.decodedWhole = false;
                    if (const QString why = PictureLimits::refusal(declared); !why.isEmpty())
                        throw FileError(P, why);
                    busy.reset();
                    insertBitmap(bitmap);
                } else {
                    // Refused from the header alone, before the decoder allocates for a
                    // size the file may not even hold.
                    PictureLimits::check(P, kind);
                    if (kind == PictureKind::Png) {
                        busy.reset();
                        importPng(P);
                    } else {
                        const LoadedPicture picture =
                            LoadedPicture::fromFile(P, kind, m_drawingWait);
                        busy.reset();
                        // An animation is published as it is; its first picture makes the
                        // thumbnail that links to it.
                        insertPic(picture, kind == PictureKind::Gif &&
                                                   QImageReader(P, "gif").imageCount() > 1
                                               ? P
                                               : QString());
                    }
                }
            } else
                m_ui.message(MsgIcon::Exclamation, QStringLiteral("Import Error"),
                             QStringLiteral("Unrecognised image file type"));
        }
    } catch (const DrawingWait::Cancelled&) {
        // The person stopped it: nothing more to say.
    } catch (const std::exception& e) {
        // What was written before the failure stays; no text is inserted.
        m_ui.message(MsgIcon::Exclamation, QStringLiteral("Import Error"),
                     QStringLiteral("The picture file could not be imported.\n\n") + reasonOf(e));
    }
    setPicSize(m_index);
}

void PictureImport::cmdClipImg() {
    const QImage clip = m_ui.clipboardImage();
    if (clip.isNull()) {
        m_ui.message(MsgIcon::Exclamation, QStringLiteral("Incorrect Clipboard Format"),
                     QStringLiteral("No valid image on clipboard"));
        m_txtEntry.setFocus();
        return;
    }
    PictureLimits::Declared declared;
    declared.size = clip.size();
    declared.decodedWhole = false; // already in memory
    if (const QString why = PictureLimits::refusal(declared); !why.isEmpty()) {
        m_ui.message(MsgIcon::Exclamation, QStringLiteral("Import Error"),
                     QStringLiteral("The picture from the clipboard could not be imported.\n\n") +
                         why);
        setPicSize(m_index);
        return;
    }
    try {
        insertPic(LoadedPicture::fromImage(clip));
    } catch (const std::exception& e) {
        m_ui.message(MsgIcon::Critical, QStringLiteral("Import Error"),
                     QStringLiteral("The picture from the clipboard could not be imported.\n\n") +
                         reasonOf(e));
    }
    setPicSize(m_index);
}

} // namespace inkwick
