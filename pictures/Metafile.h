// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "pictures/DrawingWait.h"

#include <QByteArray>
#include <QImage>
#include <QString>
#include <QStringList>

namespace inkwick {

// Windows and enhanced metafiles drawn at their own size onto white, by the drawing
// process inkwick-metafile in the program's library folder: a metafile that crashes the
// drawing, hangs it or meets one of its limits ends that import, never the program.
// Throws FileError naming `file` with the reason when the picture cannot be drawn, and
// DrawingWait::Cancelled when the person stopped the drawing.
QImage renderWmf(const QByteArray& bytes, const QString& file, DrawingWait* wait = nullptr);
QImage renderEmf(const QByteArray& bytes, const QString& file, DrawingWait* wait = nullptr);

// How the drawing process is run; tests stand other programs in.
struct MetafileDrawer {
    // <prefix>/<libdir>/inkwick/inkwick-metafile beside <prefix>/bin.
    static QString defaultProgram();

    QString program = defaultProgram();
    // Put before "wmf" or "emf".
    QStringList arguments;
    // Wall-clock time the drawing may take; the process limits its processor time itself.
    int timeoutMs = 20000;
    // Told when the drawing takes longer than quietMs; the event loop runs meanwhile.
    // Without one the caller waits outright (tools and tests with no window).
    DrawingWait* wait = nullptr;
    int quietMs = 500;

    QImage draw(const QByteArray& bytes, bool wmf, const QString& file) const;
};

} // namespace inkwick
