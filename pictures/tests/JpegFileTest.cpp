// SPDX-License-Identifier: GPL-3.0-or-later
#include "pictures/JpegFile.h"

#include "PictureFixtures.h"
#include "pictures/JpegEncoder.h"
#include "pictures/JpegError.h"
#include "pictures/PictureBuffer.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QImage>
#include <QTemporaryDir>

#include <cstdlib>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace inkwick {
namespace {

using test::near;
using test::readFile;
using test::redOverBlue;
using test::writeFile;

// An encoder that reports a failure code at the step chosen.
class FailingEncoder final : public JpegEncoder {
public:
    // The codes come back unchanged, with 0 as success: (3, 0) fails at init, while (0, 7) gets
    // past init and fails at encode.
    FailingEncoder(int initCode, int encodeCode) : m_init(initCode), m_encode(encodeCode) {}
    int init() override { return m_init; }
    // Leaves the byte array and the message string untouched, so the caller has only the returned
    // code to report.
    int encode(const PictureBuffer&, int, QByteArray&, QString&) override { return m_encode; }

private:
    int m_init;
    int m_encode;
};

// GoogleTest builds a new fixture for each test, so each one gets a folder of its own, which
// QTemporaryDir removes with its contents when the fixture is destroyed.
class JpegFile : public ::testing::Test {
protected:
    QTemporaryDir dir;
    QString path(const QString& leaf) const { return dir.filePath(leaf); }
};

TEST_F(JpegFile, NarrowBuffersDecodeBackUprightAtTheirSize) {
    // Widths 1, 2 and 4 have 1, 2 and 0 filler bytes at each row's end.
    for (int width : {1, 2, 4, 37}) {
        PictureBuffer dib;
        dib.CreateFromPicture(redOverBlue(width, 16));
        const QString file = path(QStringLiteral("w%1.jpg").arg(width));
        ASSERT_TRUE(WriteJPEGFile(dib, file, 90));

        const QImage back(file, "jpeg");
        ASSERT_EQ(back.size(), QSize(width, 16)) << "width " << width;
        for (int x = 0; x < width; ++x) {
            // Rows 1 and 14 lie well inside the two colour halves, so an upside-down picture fails
            // here while the blur at the boundary does not matter. JPEG is lossy, hence the
            // tolerance of 40.
            EXPECT_TRUE(near(back.pixel(x, 1), qRgb(255, 0, 0), 40)) << width << " top " << x;
            EXPECT_TRUE(near(back.pixel(x, 14), qRgb(0, 0, 255), 40)) << width << " bottom " << x;
        }
    }
}

TEST_F(JpegFile, ReplacedFileKeepsItsModeAndTimes) {
    const QString file = writeFile(path(QStringLiteral("old.jpg")), "old picture");
    const QByteArray native = QFile::encodeName(file);
    // Access time comes first, then modification time, a day (86400 seconds) apart so that
    // swapping them shows. The odd nanoseconds reveal a copy that keeps less precision: cut to
    // microseconds, 123456789 would become 123456000.
    const struct timespec old[2] = {{978307200, 123456789}, {978393600, 987654321}}; // 2001
    ASSERT_EQ(::utimensat(AT_FDCWD, native.constData(), old, 0), 0);
    ASSERT_EQ(::chmod(native.constData(), 0444), 0);

    PictureBuffer dib;
    dib.CreateFromPicture(redOverBlue(8, 8));
    ASSERT_TRUE(WriteJPEGFile(dib, file, 90));

    struct stat st {};
    ASSERT_EQ(::stat(native.constData(), &st), 0); // before reading it moves the access time
    EXPECT_EQ(QImage(file, "jpeg").size(), QSize(8, 8));
    // The mask drops the file type bits that st_mode also holds.
    EXPECT_EQ(st.st_mode & 07777, 0444u);
    EXPECT_EQ(st.st_atim.tv_sec, old[0].tv_sec);
    EXPECT_EQ(st.st_atim.tv_nsec, old[0].tv_nsec);
    EXPECT_EQ(st.st_mtim.tv_sec, old[1].tv_sec);
    EXPECT_EQ(st.st_mtim.tv_nsec, old[1].tv_nsec);
}

TEST_F(JpegFile, ReadOnlyFileIsReplacedForAnOrdinaryUser) {
    // Root may write any file, the person running the program may not: the write runs in
    // a child process that is an ordinary user.
    const QString file = writeFile(path(QStringLiteral("locked.jpg")), "old picture");
    const QByteArray native = QFile::encodeName(file);
    ASSERT_EQ(::chmod(native.constData(), 0444), 0);
    const uid_t nobody = 65534;
    if (::geteuid() == 0) {
        // QTemporaryDir makes its folder accessible to its owner alone, so the child could not
        // reach the file, let alone replace it, unless the folder changes hands too.
        ASSERT_EQ(::chown(QFile::encodeName(dir.path()).constData(), nobody, nobody), 0);
        ASSERT_EQ(::chown(native.constData(), nobody, nobody), 0);
    }
    PictureBuffer dib;
    dib.CreateFromPicture(redOverBlue(8, 8));

    const pid_t child = ::fork();
    ASSERT_NE(child, -1);
    if (child == 0) {
        // The group has to change first: once setuid has given up root, setgid would no longer be
        // permitted. Exit code 2 tells this failure apart from a failed write, which is 1.
        if (::geteuid() == 0 && (::setgid(nobody) != 0 || ::setuid(nobody) != 0))
            std::_Exit(2);
        // The child must end here whatever happens. An exception that escaped would let it carry
        // on as a second test runner, and _Exit skips the destructors, which would delete the
        // folder the parent still needs.
        try {
            std::_Exit(WriteJPEGFile(dib, file, 90) ? 0 : 1);
        } catch (...) {
            std::_Exit(1);
        }
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    // The exit code means something only if the child ended by itself and not by a signal.
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);

    EXPECT_EQ(QImage(file, "jpeg").size(), QSize(8, 8));
    struct stat st {};
    ASSERT_EQ(::stat(native.constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0444u);
}

TEST_F(JpegFile, FailuresAreError26001AndKeepTheOldFile) {
    const QString file = writeFile(path(QStringLiteral("keep.jpg")), "the old picture");
    PictureBuffer dib;
    dib.CreateFromPicture(redOverBlue(4, 4));

    struct Case {
        int init, encode;
        const char* description;
    };
    // One failure for each step of the encoder; its code must turn up at the end of the
    // description.
    for (const Case& c : {Case{3, 0, "Failed to initialise the JPEG library: 3"},
                          Case{0, 7, "Failed to save to JPG 7"}}) {
        FailingEncoder encoder(c.init, c.encode);
        try {
            WriteJPEGFile(dib, file, 90, encoder);
            ADD_FAILURE() << "no error for " << c.description;
        } catch (const JpegError& e) {
            EXPECT_EQ(e.number(), 26001);
            EXPECT_EQ(e.description(), QLatin1String(c.description));
            EXPECT_TRUE(e.source().endsWith(QLatin1String(".JpegFile")));
        }
        // Checked after each failure, since the second case relies on the first having left the
        // file alone.
        EXPECT_EQ(readFile(file), "the old picture");
    }
}

TEST_F(JpegFile, UnwritablePlaceIsAnError) {
    PictureBuffer dib;
    dib.CreateFromPicture(redOverBlue(4, 4));
    const QString notAFolder = writeFile(path(QStringLiteral("file")), "x");
    // A missing folder and a plain file used as a folder stop root as well, which a folder without
    // write permission would not.
    for (const QString& target : {path(QStringLiteral("missing/a.jpg")), notAFolder + "/a.jpg"}) {
        try {
            WriteJPEGFile(dib, target, 90);
            ADD_FAILURE() << "no error for " << target.toStdString();
        } catch (const JpegError& e) {
            EXPECT_TRUE(e.description().startsWith(QLatin1String("Failed to save to JPG ")));
            EXPECT_TRUE(e.reason().contains(target));
        }
    }
    // The place is writable this time; what must be refused is a buffer that was never given a
    // picture.
    PictureBuffer empty;
    EXPECT_THROW(WriteJPEGFile(empty, path(QStringLiteral("e.jpg")), 90), JpegError);
}

} // namespace
} // namespace inkwick
