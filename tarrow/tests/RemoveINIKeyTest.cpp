// SPDX-License-Identifier: LGPL-2.1-or-later
#include <tarrow/Tarrow.h>

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <cerrno>
#include <csignal>

#include <sys/resource.h>
#include <sys/stat.h>

namespace {

using tarrow::Tarrow;

// A file that cannot be opened gives a marker instead of empty bytes, so a missing file is never
// mistaken for one that is empty.
QByteArray readAll(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<unreadable>");
}

// Opened without text mode, so CR LF and odd bytes land on disk unchanged. The file is closed on
// return, before the caller goes on. A failed ASSERT leaves only this function, not the calling
// test.
void writeAll(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    ASSERT_EQ(file.write(bytes), bytes.size());
}

// Returns 0 if the file cannot be examined. Links are followed, so the number is that of the file
// itself.
ino_t inodeOf(const QString& path) {
    struct stat status {};
    return ::stat(QFile::encodeName(path).constData(), &status) == 0 ? status.st_ino : 0;
}

// One removal: the content before, the names passed in and the content after. The names may differ
// from the file in case and surrounding blanks, and an empty section name means the lines ahead of
// the first section.
struct IniCase {
    const char* what;
    QByteArray before;
    const char* section;
    const char* key;
    QByteArray after; // empty: the file stays as it was
};

// Written with LF; each case runs again with CR LF line ends.
const IniCase iniCases[] = {
    {"names without regard to case", "[Main]\nWidth=10\nHeight=20\n", "main", "HEIGHT",
     "[Main]\nWidth=10\n"},
    {"only in its own section", "[A]\nk=1\n[B]\nk=2\n", "B", "k", "[A]\nk=1\n[B]\n"},
    {"the first of two", "[A]\nk=1\nk=2\n", "A", "k", "[A]\nk=2\n"},
    {"blanks around names", "[ Sec ]\n\t Key  = v \nz=1\n", "sec", "key", "[ Sec ]\nz=1\n"},
    {"the last line without a break", "[A]\nx=1\nk=2", "A", "k", "[A]\nx=1\n"},
    {"a key without a value", "[A]\nflag\nx=1\n", "A", "FLAG", "[A]\nx=1\n"},
    {"a comment is no key", "[A]\n;k=1\nk=2\n", "A", "k", "[A]\n;k=1\n"},
    {"a longer name is another key", "[A]\nkey2=1\nkey=2\n", "A", "key", "[A]\nkey2=1\n"},
    {"a section that comes again", "[A]\nx=1\n[B]\nk=1\n[a]\nk=2\n", "A", "k",
     "[A]\nx=1\n[B]\nk=1\n[a]\n"},
    {"keys before every section", "k=0\n[A]\nk=1\n", "", "k", "[A]\nk=1\n"},
    {"other bytes stay", "; \xe4\xf6\xfc\n[A]\nname=\xff\xfe\n\n  k = 1\nz\n", "A", "k",
     "; \xe4\xf6\xfc\n[A]\nname=\xff\xfe\n\nz\n"},
    {"a byte-order mark before the first section", "\xEF\xBB\xBF[A]\nk=1\nx=2\n", "a", "k",
     "\xEF\xBB\xBF[A]\nx=2\n"},
    {"a byte-order mark before the first key", "\xEF\xBB\xBFk=1\n[A]\n", "", "k",
     "\xEF\xBB\xBF[A]\n"},
    {"missing section", "[A]\nk=1\n", "B", "k", ""},
    {"missing key", "[A]\nk=1\n", "A", "x", ""},
    {"a value is no name", "[A]\nx=k\n", "A", "k", ""},
    {"a key of another section", "[A]\nx=1\n[B]\nk=1\n", "A", "k", ""},
    {"the empty key name", "[A]\n=1\nk=1\n", "A", "", ""},
    {"an empty file", "", "A", "k", ""},
};

class RemoveINIKey : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(m_dir.isValid()); }
    QString path(const QString& leaf) const { return m_dir.path() + '/' + leaf; }

    QTemporaryDir m_dir;
    const Tarrow m_tarrow{};
};

TEST_F(RemoveINIKey, RemovesOnlyThatKeysLine) {
    for (const bool crlf : {false, true}) {
        for (const IniCase& c : iniCases) {
            // Takes the text by value, so the shared table stays in LF form. "[A]\nk=1\n" becomes
            // "[A]\r\nk=1\r\n", and a removed line has to take both characters with it.
            const auto ends = [crlf](QByteArray text) {
                return crlf ? text.replace("\n", "\r\n") : text;
            };
            const QByteArray before = ends(c.before);
            // Empty stands for "unchanged" here, so a case whose result is truly an empty file
            // cannot be expressed in this table.
            const QByteArray after = c.after.isEmpty() ? before : ends(c.after);
            const QString file = path("settings.ini");
            writeAll(file, before);
            // Read after the file is written and before the call, so that only the call can change
            // it.
            const ino_t inode = inodeOf(file);
            m_tarrow.RemoveINIKey(c.section, c.key, file);
            EXPECT_EQ(readAll(file), after) << c.what << (crlf ? " (CR LF)" : " (LF)");
            if (c.after.isEmpty()) {
                // A new file put in the old one's place would normally have another inode. Equal
                // content alone would not show that nothing was replaced.
                EXPECT_EQ(inodeOf(file), inode) << c.what << ": rewritten without a change";
            }
        }
    }
}

// The longest name the system takes: the temporary file beside it is named within the limit.
TEST_F(RemoveINIKey, AFileWithTheLongestNameCanBeChanged) {
    // 251 letters and the four characters of ".ini" make 255, the usual Linux limit for one name.
    // A temporary name made by adding even one character to it would be refused.
    const QString file = path(QString(251, QLatin1Char('n')) + QStringLiteral(".ini"));
    writeAll(file, "[A]\nk=1\nx=2\n");
    m_tarrow.RemoveINIKey("A", "k", file);
    EXPECT_EQ(readAll(file), "[A]\nx=2\n");
}

TEST_F(RemoveINIKey, KeepsPermissionsAndTheLinkToTheFile) {
    const QString file = path("real.ini");
    writeAll(file, "[A]\nk=1\nx=2\n");
    // Unlike the 0644 that new files commonly get, 0640 shuts out other users, so a replacement
    // made with default permissions would show.
    ASSERT_EQ(::chmod(QFile::encodeName(file).constData(), 0640), 0);
    ASSERT_TRUE(QFile::link(file, path("link.ini")));
    // The change is asked for through the link but must arrive in the real file, and the link must
    // not be replaced by a regular file.
    m_tarrow.RemoveINIKey("A", "k", path("link.ini"));
    EXPECT_EQ(readAll(file), "[A]\nx=2\n");
    EXPECT_TRUE(QFileInfo(path("link.ini")).isSymLink());
    struct stat status {};
    ASSERT_EQ(::stat(QFile::encodeName(file).constData(), &status), 0);
    // The mask removes the file type bits and keeps the permissions together with the set-user,
    // set-group and sticky bits.
    EXPECT_EQ(status.st_mode & 07777, 0640u);
}

TEST_F(RemoveINIKey, AMissingFileIsNotCreated) {
    // A missing file, a missing folder and an empty path all count as nothing to remove. An
    // exception from one of these calls would fail the test.
    m_tarrow.RemoveINIKey("A", "k", path("none.ini"));
    m_tarrow.RemoveINIKey("A", "k", path("no-folder/none.ini"));
    m_tarrow.RemoveINIKey("A", "k", "");
    EXPECT_FALSE(QFileInfo::exists(path("none.ini")));
    EXPECT_FALSE(QFileInfo::exists(path("no-folder")));
}

TEST_F(RemoveINIKey, AFolderInPlaceOfTheFileIsAnError) {
    try {
        m_tarrow.RemoveINIKey("A", "k", m_dir.path());
        ADD_FAILURE() << "a folder was read as an INI file";
    } catch (const tarrow::Error& e) {
        EXPECT_EQ(e.number(), quint32(EISDIR));
        EXPECT_TRUE(e.description().startsWith(m_dir.path() + ": ")) << e.what();
    }
}

// The folder's names, but for the test's own files.
QStringList folderNames(const QString& folder) {
    // Hidden names are included because a temporary file may begin with a dot. Sorting makes two
    // listings comparable as lists.
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot,
                                  QDir::Name);
}

// A size limit on the files this process writes: a write past it stores a part and then
// fails with EFBIG, as a full disk stores a part and fails with ENOSPC.
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes) {
        ::getrlimit(RLIMIT_FSIZE, &m_old);
        // By default SIGXFSZ ends the process. It has to be ignored before the limit is in force,
        // so that a write past it returns EFBIG instead.
        m_oldHandler = std::signal(SIGXFSZ, SIG_IGN);
        rlimit limit = m_old;
        // Only the soft limit is lowered. The hard one stays, since a process without privileges
        // could not raise it again afterwards.
        limit.rlim_cur = bytes;
        ::setrlimit(RLIMIT_FSIZE, &limit);
    }
    // Undoes the steps in reverse: the limit goes first, so the signal is still ignored for as
    // long as the limit holds.
    ~FileSizeLimit() {
        ::setrlimit(RLIMIT_FSIZE, &m_old);
        std::signal(SIGXFSZ, m_oldHandler);
    }

private:
    rlimit m_old{};
    void (*m_oldHandler)(int) = nullptr;
};

TEST_F(RemoveINIKey, AWriteThatStopsHalfwayKeepsTheOldFileAndSaysSo) {
    // The key to remove comes first, so all the filler lines must be carried over into the new
    // content, which is more than twice the limit set below.
    QByteArray before = "[A]\nk=1\n";
    for (int i = 0; i < 250; ++i) // about 11 KB, less than a buffered write holds
        before += "key" + QByteArray::number(i) + "=some value to make the file long\n";
    const QString file = path("big.ini");
    writeAll(file, before);
    const QStringList names = folderNames(m_dir.path());
    try {
        // Lives only inside the try block. Its destructor runs before the handler is entered, so
        // the checks and the second call work without the limit.
        const FileSizeLimit limit(4096); // below the new content's size
        m_tarrow.RemoveINIKey("A", "k", file);
        ADD_FAILURE() << "a short write was taken for success";
    } catch (const tarrow::Error& e) {
        EXPECT_EQ(e.number(), quint32(EFBIG));
        EXPECT_TRUE(e.description().startsWith(file + ": ")) << e.what();
    }
    // The failed write must not have touched the old content, and the listing must match the one
    // taken before the call, so no partial file remains.
    EXPECT_EQ(readAll(file), before);
    EXPECT_EQ(folderNames(m_dir.path()), names) << "the new file is left behind";

    // Without the limit the same change goes through, and leaves nothing beside the file.
    m_tarrow.RemoveINIKey("A", "k", file);
    // Cuts the first eight bytes, section line and key line, and puts the four of the section line
    // back, which leaves exactly the "k=1" line missing.
    EXPECT_EQ(readAll(file), before.mid(QByteArray("[A]\nk=1\n").size()).prepend("[A]\n"));
    EXPECT_EQ(folderNames(m_dir.path()), names);
}

} // namespace
