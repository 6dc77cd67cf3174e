// SPDX-License-Identifier: GPL-3.0-or-later
#include "fuzz/FuzzScratch.h"

#include <QDir>
#include <QFile>
#include <QGuiApplication>

namespace inkwick::fuzz {

namespace {

// Gives the fuzz process one temporary folder for its inputs, and the calls that report on a run.
// The folder is made from the template chosen here, in /dev/shm if that is writable and in the
// system's temporary folder otherwise; QTemporaryDir replaces the XXXXXX with a random ending, so
// parallel runs stay apart. Failing to make the folder or write a file aborts the process.
QString scratchTemplate() {
    const QString shm = QStringLiteral("/dev/shm");
    const QString base = QDir(shm).exists() && QFileInfo(shm).isWritable() ? shm : QDir::tempPath();
    return base + QStringLiteral("/inkwick-fuzz-XXXXXX");
}

} // namespace

FuzzScratch::FuzzScratch() : m_dir(scratchTemplate()) {
    if (!m_dir.isValid()) {
        std::fprintf(stderr, "fuzz: no scratch folder: %s\n", qPrintable(m_dir.errorString()));
        std::abort();
    }
}

FuzzScratch& FuzzScratch::instance() {
    // One per process, made on first use and removed at exit, like a test's temporary folder.
    static FuzzScratch scratch;
    return scratch;
}

QString FuzzScratch::path(const QString& leaf) const {
    return m_dir.filePath(leaf);
}

QString FuzzScratch::write(const QString& leaf, const QByteArray& bytes) const {
    const QString file = path(leaf);
    QFile out(file);
    if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate) || out.write(bytes) != bytes.size()) {
        std::fprintf(stderr, "fuzz: cannot write %s: %s\n", qPrintable(file),
                     qPrintable(out.errorString()));
        std::abort();
    }
    return file;
}

void FuzzScratch::clear() const {
    QDir dir(m_dir.path());
    const QFileInfoList entries =
        dir.entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    for (const QFileInfo& entry : entries) {
        // isDir is also true for a link to a folder. Such a link is removed as a file, because
        // removeRecursively would empty the folder it points to, which may lie outside the scratch
        // folder.
        if (entry.isDir() && !entry.isSymLink())
            QDir(entry.filePath()).removeRecursively();
        else
            QFile::remove(entry.filePath());
    }
}

void FuzzScratch::startGui() {
    if (QGuiApplication::instance())
        return;
    // Qt reads this while the application is constructed, so it has to be set first.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // The application refers to argc and argv for as long as it lives, hence static storage.
    static int argc = 1;
    static char name[] = "inkwick-fuzz";
    static char* argv[] = {name, nullptr};
    // Lives until the process ends: Qt's fonts and image plugins hang on it.
    static QGuiApplication app(argc, argv);
}

void note(const QString& what) {
    // The environment is looked up on the first call only; later changes have no effect.
    static const bool verbose = qEnvironmentVariableIsSet("INKWICK_FUZZ_VERBOSE");
    if (verbose)
        std::fprintf(stderr, "fuzz: %s\n", what.toUtf8().constData());
}

void broken(const char* what, const QString& detail) {
    std::fprintf(stderr, "fuzz: property broken: %s\n", what);
    if (!detail.isEmpty())
        std::fprintf(stderr, "fuzz:   %s\n", detail.toUtf8().constData());
    std::abort();
}

} // namespace inkwick::fuzz
