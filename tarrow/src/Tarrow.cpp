// SPDX-License-Identifier: LGPL-2.1-or-later
#include <tarrow/Tarrow.h>

#include "DurableWrite.h"
#include "IniKeyRemover.h"
#include "MountTable.h"

#include <QAbstractFileIconProvider>
#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileIconProvider>
#include <QFileInfo>
#include <QGuiApplication>
#include <QIcon>
#include <QMimeDatabase>
#include <QPainter>
#include <QPointer>
#include <QProcess>
#include <QWidget>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>
#include <limits>
#include <memory>
#include <utility>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tarrow {

namespace {

// --- files -------------------------------------------------------------------------------

QString systemReason(int error) {
    char buffer[256] = {};
    // The GNU form returns the text, which need not be in the buffer.
    return QString::fromLocal8Bit(::strerror_r(error, buffer, sizeof buffer));
}

Error fileError(const QString& path, int error) {
    return Error(quint32(error), QStringLiteral("%1: %2").arg(path, systemReason(error)));
}

// The path as the system takes it. A QString may hold a NUL character, which would cut the
// path short and name another file; such a path names nothing.
std::optional<QByteArray> nativePath(const QString& path) {
    // A lone surrogate would become the replacement character, the name of another file.
    if (path.isEmpty() || path.contains(QChar(0)) || !QStringView(path).isValidUtf16())
        return std::nullopt;
    return QFile::encodeName(path);
}

enum class Kind { File, Folder };

// The status of an existing file or folder, following symbolic links; throws the system's
// reason when the path names nothing or names the other kind.
struct statx statusOf(const QString& path, Kind kind) {
    const std::optional<QByteArray> native = nativePath(path);
    if (!native)
        throw fileError(path, path.isEmpty() ? ENOENT : EINVAL);
    struct statx status {};
    if (::statx(AT_FDCWD, native->constData(), 0, STATX_BASIC_STATS | STATX_BTIME, &status) != 0)
        throw fileError(path, errno);
    const bool isFolder = S_ISDIR(status.stx_mode);
    if (kind == Kind::File && isFolder)
        throw fileError(path, EISDIR);
    if (kind == Kind::Folder && !isFolder)
        throw fileError(path, ENOTDIR);
    return status;
}

QDateTime toDateTime(const struct statx_timestamp& time) {
    // A file system may hold any 64-bit count of seconds; milliseconds of one that far off
    // would overflow, so it is held at the farthest time they can count.
    constexpr qint64 farthest = std::numeric_limits<qint64>::max() / 1000 - 1;
    const qint64 seconds = std::clamp<qint64>(time.tv_sec, -farthest, farthest);
    return QDateTime::fromMSecsSinceEpoch(seconds * 1000 + time.tv_nsec / 1000000);
}

QDateTime createdTime(const struct statx& status) {
    // Not every file system keeps a birth time; the last status change is the nearest thing.
    return toDateTime((status.stx_mask & STATX_BTIME) ? status.stx_btime : status.stx_ctime);
}

QString absoluteClean(const QString& path) {
    // Made absolute by hand: QFileInfo would fold ".." by the text at once.
    const QString absolute =
        QDir::isAbsolutePath(path) ? path : QDir::currentPath() + QLatin1Char('/') + path;
    // ".." behind a symbolic link leads to the parent of the link's target, which only the
    // system can tell: such a path is resolved, all of it or up to its last name.
    if (absolute.contains(QLatin1String("/../")) || absolute.endsWith(QLatin1String("/.."))) {
        const qsizetype slash = absolute.lastIndexOf(QLatin1Char('/'));
        const QString last = absolute.mid(slash + 1);
        const bool whole = last == QLatin1String("..") || last == QLatin1String(".");
        const QString resolved =
            QFileInfo(whole ? absolute : absolute.left(slash)).canonicalFilePath();
        if (!resolved.isEmpty())
            return whole ? resolved
                         : (resolved.endsWith(QLatin1Char('/')) ? resolved
                                                                : resolved + QLatin1Char('/')) +
                               last;
    }
    return QDir::cleanPath(absolute);
}

QString parentOf(const QString& absolutePath) {
    const qsizetype slash = absolutePath.lastIndexOf(QLatin1Char('/'));
    return slash <= 0 ? QStringLiteral("/") : absolutePath.left(slash);
}

// The whole content of an existing file; no value when there is no such file.
std::optional<QByteArray> readExisting(const QString& path) {
    const std::optional<QByteArray> native = nativePath(path);
    if (!native)
        return std::nullopt;
    const int fd = ::open(native->constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        const int error = errno;
        if (error == ENOENT || error == ENOTDIR)
            return std::nullopt;
        throw fileError(path, error);
    }
    QByteArray content;
    std::array<char, 65536> buffer{};
    for (;;) {
        const ssize_t got = ::read(fd, buffer.data(), buffer.size());
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0) {
            const int error = errno;
            ::close(fd);
            throw fileError(path, error);
        }
        if (got == 0)
            break;
        content.append(buffer.data(), got);
    }
    ::close(fd);
    return content;
}

// --- icons -------------------------------------------------------------------------------

QIcon typeIcon(const QString& fileName) {
    const QFileInfo info(fileName);
    const QMimeType type = QMimeDatabase().mimeTypeForFile(info);
    QIcon icon;
    if (type.isValid()) {
        icon = QIcon::fromTheme(type.iconName());
        if (icon.isNull())
            icon = QIcon::fromTheme(type.genericIconName());
    }
    if (!icon.isNull())
        return icon;
    // The widgets' provider adds the style's pictures; without a QApplication there is no
    // style to ask.
    std::unique_ptr<QAbstractFileIconProvider> provider;
    if (qobject_cast<QApplication*>(QCoreApplication::instance()))
        provider = std::make_unique<QFileIconProvider>();
    else
        provider = std::make_unique<QAbstractFileIconProvider>();
    if (info.exists())
        icon = provider->icon(info);
    if (icon.isNull())
        icon = provider->icon(info.isDir() ? QAbstractFileIconProvider::Folder
                                           : QAbstractFileIconProvider::File);
    return icon;
}

QPixmap iconPicture(const QString& fileName, int size) {
    // Qt aborts the program when a pixmap, even a null one, is made without a GUI.
    if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        throw Error(
            Error::NoGuiApplication,
            QStringLiteral("Icons need a QGuiApplication, which this program has not made"));
    const QIcon icon = typeIcon(fileName);
    if (icon.isNull())
        return {};
    const QSize wanted(size, size);
    const QPixmap picture = icon.pixmap(wanted, 1.0);
    if (picture.isNull() || picture.size() == wanted)
        return picture;
    // An icon without this size comes scaled and centred, so callers always get the size
    // they asked for.
    const QPixmap scaled = picture.scaled(wanted, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    QPixmap framed(wanted);
    framed.fill(Qt::transparent);
    QPainter painter(&framed);
    painter.drawPixmap((size - scaled.width()) / 2, (size - scaled.height()) / 2, scaled);
    return framed;
}

// --- texts -------------------------------------------------------------------------------

// A run of spaces after the two passes that turn each pair "  " into "&nbsp; ": the first
// pass leaves one space of an odd run, which the second pass pairs with the space before it.
void appendSpaceRun(QString& out, qsizetype run) {
    static constexpr QLatin1StringView pair("&nbsp; ");
    if (run == 1) {
        out += QLatin1Char(' ');
        return;
    }
    const qsizetype pairs = run % 2 == 0 ? run / 2 : run / 2 - 1;
    for (qsizetype i = 0; i < pairs; ++i)
        out += pair;
    if (run % 2 != 0)
        out += QLatin1StringView("&nbsp;&nbsp; ");
}

bool isPlainTextSpecial(char16_t c) {
    return c == u'&' || c == u'<' || c == u'>' || c == u'"' || c == u' ' || c == u'\t' ||
           c == u'\r';
}

bool startsWithAt(const QString& text, qsizetype at, QLatin1StringView what) {
    return QStringView(text).sliced(at).startsWith(what);
}

struct Reference {
    QLatin1StringView tail; // the reference without its "&"
    QChar character;
};

constexpr std::array<Reference, 4> decodedReferences{{
    {QLatin1StringView("gt;"), QLatin1Char('>')},
    {QLatin1StringView("lt;"), QLatin1Char('<')},
    {QLatin1StringView("quot;"), QLatin1Char('"')},
    {QLatin1StringView("nbsp;"), QLatin1Char(' ')},
}};

struct NamedColour {
    QLatin1StringView name;
    quint32 number;
};

constexpr std::array<NamedColour, 16> colourNames{{
    {QLatin1StringView("Black"), 0x000000},
    {QLatin1StringView("Maroon"), 0x000080},
    {QLatin1StringView("Green"), 0x008000},
    {QLatin1StringView("Olive"), 0x008080},
    {QLatin1StringView("Navy"), 0x800000},
    {QLatin1StringView("Purple"), 0x800080},
    {QLatin1StringView("Teal"), 0x808000},
    {QLatin1StringView("Grey"), 0x808080},
    {QLatin1StringView("Silver"), 0xC0C0C0},
    {QLatin1StringView("Red"), 0x0000FF},
    {QLatin1StringView("Lime"), 0x00FF00},
    {QLatin1StringView("Yellow"), 0x00FFFF},
    {QLatin1StringView("Blue"), 0xFF0000},
    {QLatin1StringView("Fuchsia"), 0xFF00FF},
    {QLatin1StringView("Aqua"), 0xFFFF00},
    {QLatin1StringView("White"), 0xFFFFFF},
}};

// Shows a window again when the wait is over, however it ends.
class ShowAgain {
public:
    explicit ShowAgain(QWidget* window) : m_window(window) {}
    ~ShowAgain() {
        if (m_window)
            m_window->show();
    }
    ShowAgain(const ShowAgain&) = delete;
    ShowAgain& operator=(const ShowAgain&) = delete;

private:
    QPointer<QWidget> m_window;
};

} // namespace

// --- existence tests ---------------------------------------------------------------------

bool Tarrow::FExists(const QString& OrigFile) const {
    const std::optional<QByteArray> native = nativePath(OrigFile);
    struct stat status {};
    return native && ::stat(native->constData(), &status) == 0 && !S_ISDIR(status.st_mode);
}

int Tarrow::DExists(const QString& OrigFile) const {
    const std::optional<QByteArray> native = nativePath(OrigFile);
    return static_cast<int>(native ? MountTable::stateOf(*native) : MountState::NotMounted);
}

bool Tarrow::DirExists(const QString& OrigFile) const {
    const std::optional<QByteArray> native = nativePath(OrigFile);
    struct stat status {};
    return native && ::stat(native->constData(), &status) == 0 && S_ISDIR(status.st_mode);
}

// --- colours -----------------------------------------------------------------------------

std::optional<quint32> Tarrow::ColConv(const QString& Colour) const {
    for (const NamedColour& colour : colourNames) {
        if (Colour == colour.name)
            return colour.number;
    }
    return std::nullopt;
}

// --- names -------------------------------------------------------------------------------

QString Tarrow::ShortFileLocation(const QString& OrigFile) const {
    statusOf(OrigFile, Kind::File);
    return parentOf(absoluteClean(OrigFile));
}

QString Tarrow::ShortFile(const QString& OrigFile) const {
    statusOf(OrigFile, Kind::File);
    const QString path = absoluteClean(OrigFile);
    return path.mid(path.lastIndexOf(QLatin1Char('/')) + 1);
}

QString Tarrow::ShortPath(const QString& OrigPath) const {
    statusOf(OrigPath, Kind::File);
    const QString path = absoluteClean(OrigPath);
    const QString folder = parentOf(path);
    const QString name = path.mid(path.lastIndexOf(QLatin1Char('/')) + 1);
    return folder.endsWith(QLatin1Char('/')) ? folder + name : folder + QLatin1Char('/') + name;
}

// --- INI files ---------------------------------------------------------------------------

void Tarrow::RemoveINIKey(const QString& SectionName, const QString& Keyname,
                          const QString& INIFile) const {
    const std::optional<QByteArray> content = readExisting(INIFile);
    if (!content)
        return;
    const std::optional<QByteArray> changed =
        IniKeyRemover::removeKey(*content, SectionName, Keyname);
    if (!changed)
        return;
    replaceFileDurably(INIFile, *changed);
}

// --- dates -------------------------------------------------------------------------------

QDateTime Tarrow::FileCreated(const QString& File) const {
    return createdTime(statusOf(File, Kind::File));
}

QDateTime Tarrow::FileAccessed(const QString& File) const {
    return toDateTime(statusOf(File, Kind::File).stx_atime);
}

QDateTime Tarrow::FileModified(const QString& File) const {
    return toDateTime(statusOf(File, Kind::File).stx_mtime);
}

QString Tarrow::ShortFolder(const QString& OrigFolder) const {
    statusOf(OrigFolder, Kind::Folder);
    return absoluteClean(OrigFolder);
}

QDateTime Tarrow::FolderCreated(const QString& Folder) const {
    return createdTime(statusOf(Folder, Kind::Folder));
}

// --- icons -------------------------------------------------------------------------------

QPixmap Tarrow::GetSmallIcon(const QString& FileName) const {
    return iconPicture(FileName, 16);
}

QPixmap Tarrow::GetBigIcon(const QString& FileName) const {
    return iconPicture(FileName, 32);
}

// --- windows and processes ---------------------------------------------------------------

void Tarrow::TopMost(QWidget* frm, bool TopTF) const {
    if (!frm)
        return;
    QWidget* window = frm->window();
    if (window->windowFlags().testFlag(Qt::WindowStaysOnTopHint) == TopTF)
        return;
    const bool visible = window->isVisible();
    const bool placed =
        visible || window->testAttribute(Qt::WA_Moved) || window->testAttribute(Qt::WA_Resized);
    const Qt::WindowStates state = window->windowState();
    const QRect geometry =
        (state & (Qt::WindowMaximized | Qt::WindowFullScreen)) && window->normalGeometry().isValid()
            ? window->normalGeometry()
            : window->geometry();
    // Changing the flags re-creates the native window, which hides it and may move it.
    window->setWindowFlag(Qt::WindowStaysOnTopHint, TopTF);
    if (placed)
        window->setGeometry(geometry);
    window->setWindowState(state);
    if (visible)
        window->show();
}

void Tarrow::ShellAndWait(QWidget* frm, const QString& program_name) const {
    const Error startFailed(Error::StartTaskFailed, QStringLiteral("Error starting task"));
    // Split as a shell would, but run no shell: the words are the program and its arguments.
    QStringList words = QProcess::splitCommand(program_name);
    if (words.isEmpty())
        throw startFailed;
    QProcess process;
    process.setProgram(words.takeFirst());
    process.setArguments(words);
    process.setProcessChannelMode(QProcess::ForwardedChannels);
    process.setStandardInputFile(QProcess::nullDevice());
    process.start();
    if (!process.waitForStarted(-1))
        throw startFailed;

    QWidget* window = frm ? frm->window() : nullptr;
    const bool hide = window && window->isVisible();
    const ShowAgain showAgain(hide ? window : nullptr);
    if (hide) {
        window->hide();
        QCoreApplication::processEvents();
    }
    process.waitForFinished(-1);
}

// --- text conversions --------------------------------------------------------------------

QString Tarrow::PT2HTML(const QString& PT, bool CreateBRs) const {
    // One pass that gives what the steps give one after another: & > < " become references,
    // the two passes over space pairs, tabs, and "<br>" before each CR LF. The steps cannot
    // disturb each other, as no inserted text holds a character a later step looks for.
    QString out;
    out.reserve(PT.size() + PT.size() / 4 + 16);
    const QChar* text = PT.constData();
    const qsizetype size = PT.size();
    qsizetype i = 0;
    while (i < size) {
        const char16_t c = text[i].unicode();
        switch (c) {
        case u'&':
            out += QLatin1StringView("&amp;");
            ++i;
            break;
        case u'>':
            out += QLatin1StringView("&gt;");
            ++i;
            break;
        case u'<':
            out += QLatin1StringView("&lt;");
            ++i;
            break;
        case u'"':
            out += QLatin1StringView("&quot;");
            ++i;
            break;
        case u'\t':
            out += QLatin1StringView("&nbsp; &nbsp; ");
            ++i;
            break;
        case u' ': {
            qsizetype end = i + 1;
            while (end < size && text[end] == QLatin1Char(' '))
                ++end;
            appendSpaceRun(out, end - i);
            i = end;
            break;
        }
        case u'\r':
            if (CreateBRs && i + 1 < size && text[i + 1] == QLatin1Char('\n')) {
                out += QLatin1StringView("<br>\r\n");
                i += 2;
            } else {
                out += text[i];
                ++i;
            }
            break;
        default: {
            qsizetype end = i + 1;
            while (end < size && !isPlainTextSpecial(text[end].unicode()))
                ++end;
            out.append(text + i, end - i);
            i = end;
            break;
        }
        }
    }
    return out;
}

QString Tarrow::HTML2PT(const QString& HTML) const {
    // One pass that gives what the steps give one after another. The two break tags cannot
    // meet a reference. "&amp;" turns back first, so the "&" it leaves may start one of the
    // other references with the text behind it (unless that text is another "&amp;").
    QString out;
    out.reserve(HTML.size());
    const qsizetype size = HTML.size();
    qsizetype i = 0;
    while (i < size) {
        const QChar c = HTML[i];
        if (c == QLatin1Char('<') && (startsWithAt(HTML, i, QLatin1StringView("<BR>")) ||
                                      startsWithAt(HTML, i, QLatin1StringView("<br>")))) {
            out += QLatin1StringView("\r\n");
            i += 4;
        } else if (c == QLatin1Char('&')) {
            qsizetype next = startsWithAt(HTML, i, QLatin1StringView("&amp;")) ? i + 5 : i + 1;
            QChar decoded = QLatin1Char('&');
            for (const Reference& reference : decodedReferences) {
                if (startsWithAt(HTML, next, reference.tail)) {
                    decoded = reference.character;
                    next += reference.tail.size();
                    break;
                }
            }
            out += decoded;
            i = next;
        } else {
            qsizetype end = i + 1;
            while (end < size && HTML[end] != QLatin1Char('<') && HTML[end] != QLatin1Char('&'))
                ++end;
            out.append(HTML.constData() + i, end - i);
            i = end;
        }
    }
    return out;
}

QString Tarrow::Env2Str(const QString& EStr) const {
    // The scan looks only at EStr; the replacements go into a working copy.
    QString result = EStr;
    const QLatin1Char percent('%');
    qsizetype scan = 0;
    while (scan < EStr.size()) {
        const qsizetype open = EStr.indexOf(percent, scan);
        if (open < 0)
            break;
        const qsizetype close = EStr.indexOf(percent, open + 1);
        if (close < 0)
            break;
        const QString name = EStr.mid(open + 1, close - open - 1);
        if (name.contains(QLatin1Char(' '))) {
            // No reference: the closing sign may open the next one.
            scan = close;
            continue;
        }
        // The empty name, and a name no variable can have, stand for an unset variable.
        const bool nameable = !name.isEmpty() && !name.contains(QLatin1Char('=')) &&
                              !name.contains(QChar(0)) && QStringView(name).isValidUtf16();
        const QString value =
            nameable ? qEnvironmentVariable(name.toLocal8Bit().constData()) : QString();
        result.replace(percent + name + percent, value, Qt::CaseSensitive);
        scan = close + 1;
    }
    return result;
}

} // namespace tarrow
