// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QImage>
#include <QRect>
#include <QSize>
#include <QString>
#include <QStringList>
#include <QtGlobal>

#include <functional>

namespace tarrow {
class Tarrow;
}

namespace inkwick {

class DirectBitmap;
class DrawingWait;
enum class PictureKind;
class EntryBox;
class FileOps;
class JpegEncoder;
class LoadedPicture;
class PictureBuffer;
class UploadList;
class Ui;
struct PublicValues;
struct SessionValues;

// The two picture commands of the "&Pictures" frame and its size list. A picture from a
// file or from the clipboard is written into the blog folder as "<shortdate>_<n>.jpg"
// (JPEG files are copied with their picture data unchanged, PNG files copied as
// "<shortdate>_<n>.png") with a thumbnail "<shortdate>_<n>t.jpg" at the chosen preset and
// one at twice that size for high-density screens, "<shortdate>_<n>t@2x.jpg", the files are put on
// the upload list, a caption is asked for, and the HTML that shows the picture replaces the entry's
// selection. A bitmap whose pixels the encoder takes as they are goes to it from the file
// (DirectBitmap); other pictures are read by LoadedPicture.
class PictureImport {
public:
    PictureImport(PublicValues& values, SessionValues& session, UploadList& uploads,
                  EntryBox& txtEntry, Ui& ui, tarrow::Tarrow& tarrow);
    ~PictureImport();
    PictureImport(const PictureImport&) = delete;
    PictureImport& operator=(const PictureImport&) = delete;

    // Whom the import tells when a metafile's drawing takes more than a moment (null: the
    // import waits for it outright). Cancelled there, the import ends quietly.
    void setDrawingWait(DrawingWait* wait) { m_drawingWait = wait; }

    // The texts of the size list, in index order.
    static QStringList presetTexts();

    // "Insert picture from file" (Ctrl+J). A cancelled dialog ends it quietly; a name of
    // another type, and any file that cannot be imported, is shown.
    void cmdImage();
    // "Insert picture from clipboard" (Ctrl+,). Shows what went wrong.
    void cmdClipImg();

    // The size list's click handler: applies the preset and gives the entry box the focus.
    void setPicSize(int index);
    // Applies the preset only; for restoring the saved "PicSizeIndex" before the window
    // is shown. An index outside the list is taken as 0.
    void applyPicSize(int index);
    int picSizeIndex() const { return m_index; }

    // The preset's width (-1 for "Actual") and height, and the thumbnail frame.
    qint16 picw() const { return m_picw; }
    qint16 pich() const { return m_pich; }
    QSize thumbFrame() const { return m_frame; }

    // The base name for the next picture with extension fe: "<shortdate>_<n>", n the
    // smallest from 1 up for which the blog folder has no such name in use (a folder or a
    // dangling link counts), nor, but for "png", the thumbnails' names "<base>t.jpg" and
    // "<base>t@2x.jpg".
    QString nextJPEG(const QString& fe) const;

    // Writes the picture as a new JPEG file of quality 90, never through a link (a name
    // in use is a failure); a failure is shown as
    // "Failed to save the picture to the file: '<path>'" and otherwise ignored.
    bool sveJPG(const QImage& picture, const QString& path);
    // The same for a picture already in a buffer.
    bool sveDIB(const PictureBuffer& dib, const QString& path);

    // The encoder used for every JPEG written from a picture in memory from now on (a
    // bitmap file read as it lies goes to libjpeg-turbo directly); null restores
    // libjpeg-turbo. Lets a test stand in a failing one.
    void setEncoder(JpegEncoder* encoder) { m_encoder = encoder; }
    // The system calls every picture file is written with; null restores the plain ones.
    void setFileOps(FileOps* ops) { m_fileOps = ops; }

    // Where the import tells what it did beside the entry (details taken out of a copied
    // picture); by default nowhere.
    void setStatusLine(std::function<void(const QString&)> show) { m_status = std::move(show); }

    // The file dialog's filter list, as Ui::openFile takes it.
    static QString importFilter();

private:
    // With an animation, that file is published beside the thumbnails made from picBig,
    // its first picture, as "<base>.gif".
    void insertPic(const LoadedPicture& picBig, const QString& animation = QString());
    void insertBitmap(const DirectBitmap& bitmap);
    // The buffer as JPEG bytes at quality 90, by the encoder in use; throws JpegError.
    QByteArray encodeDIB(const PictureBuffer& dib) const;
    // Writes what encode gives as a new file; any failure is shown as sveJPG shows it.
    // False when nothing was written.
    bool sveEncoded(const std::function<QByteArray()>& encode, const QString& path);
    // "Failed to save the picture to the file: '<path>'".
    void saveFailed(const QString& path);
    // The thumbnail (a frame with the picture drawn over a target rectangle), also at twice
    // its size "<base>t@2x.jpg", and the full picture "<base>.<ext>" written under the
    // next free name, both listed for upload, and the HTML for them. beginFull is told the
    // full picture's path before the thumbnail is made (work that may run beside it, and
    // that leaves nothing behind unless writeFull completes it); writeFull writes it after.
    void insertPicture(QSize size, const QString& ext,
                       const std::function<QImage(QSize, QRect)>& thumbnail,
                       const std::function<void(const QString&)>& beginFull,
                       const std::function<bool(const QString&)>& writeFull);
    void importPng(const QString& path);
    QString caption();
    void requireBlogFolder() const;
    FileOps& fileOps() const;
    // The size at which a picture of this size is published: its own, or within the largest
    // side set in the options, in its own proportions.
    QSize onlineSize(QSize size) const;
    // Copies a JPEG or PNG picture file to a new file, without the details that tell who
    // took it where unless the person keeps them, in which case byte for byte. A name in use,
    // or a file whose structure cannot be followed, is a FileError.
    void copyPicture(const QString& from, const QString& to, PictureKind kind);
    // Tells the status line what the last copy took out of the picture named leaf.
    void tellRemoved(const QString& leaf);

    PublicValues& m_values;
    SessionValues& m_session;
    UploadList& m_uploads;
    EntryBox& m_txtEntry;
    Ui& m_ui;
    tarrow::Tarrow& m_tarrow;
    JpegEncoder* m_encoder = nullptr;
    FileOps* m_fileOps = nullptr;
    DrawingWait* m_drawingWait = nullptr;
    std::function<void(const QString&)> m_status;
    bool m_detailsRemoved = false; // by the last copy

    int m_index = 0;
    qint16 m_picw = 148;
    qint16 m_pich = 111;
    QSize m_frame{148, 111};
};

} // namespace inkwick
