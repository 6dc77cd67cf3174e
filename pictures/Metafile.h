// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QImage>
#include <QString>
#include <QStringList>

namespace inkwick {

// Windows and enhanced metafiles drawn at their own size onto white, by the drawing
// process inkwick-metafile in the program's library folder: a metafile that crashes the
// drawing, hangs it or meets one of its limits ends that import, never the program.
// Throws FileError naming `file` with the reason when the picture cannot be drawn.
QImage renderWmf(const QByteArray& bytes, const QString& file);
QImage renderEmf(const QByteArray& bytes, const QString& file);

// How the drawing process is run; tests stand other programs in.
struct MetafileDrawer {
    // <prefix>/<libdir>/inkwick/inkwick-metafile beside <prefix>/bin.
    static QString defaultProgram();

    QString program = defaultProgram();
    // Put before "wmf" or "emf".
    QStringList arguments;
    // Wall-clock time the drawing may take; the process limits its processor time itself.
    int timeoutMs = 20000;

    QImage draw(const QByteArray& bytes, bool wmf, const QString& file) const;
};

} // namespace inkwick
