// SPDX-License-Identifier: GPL-3.0-or-later
#include "publish/Transaction.h"

#include "core/BlogPath.h"
#include "core/FileBytes.h"
#include "core/FileError.h"
#include "core/UniqueFd.h"

#include <QDateTime>
#include <QFile>
#include <QSet>
#include <QUrl>

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <utility>

namespace inkwick {

namespace {

const QByteArray journalMagic("inkwick-journal 1");

QByteArray native(const QString& path) {
    return QFile::encodeName(path);
}

QString leafOf(const QString& path) {
    return path.mid(path.lastIndexOf(QLatin1Char('/')) + 1);
}

// The inode a name stands for now, 0 when it names nothing.
quint64 inodeOf(const QString& path) {
    struct stat st {};
    if (::lstat(native(path).constData(), &st) != 0)
        return 0;
    return st.st_ino;
}

bool hardLinksUnsupported(int error) {
    return error == EPERM || error == EOPNOTSUPP || error == ENOTSUP || error == EMLINK ||
           error == EXDEV || error == ENOSYS;
}

QByteArray field(const QString& text) {
    if (text.isEmpty())
        return QByteArray("-");
    // Names as the program makes them need no escape; anything else is percent-encoded.
    const bool plain = std::all_of(text.begin(), text.end(), [](QChar c) {
        return (c >= QLatin1Char('a') && c <= QLatin1Char('z')) ||
               (c >= QLatin1Char('A') && c <= QLatin1Char('Z')) ||
               (c >= QLatin1Char('0') && c <= QLatin1Char('9')) || c == QLatin1Char('-') ||
               c == QLatin1Char('.') || c == QLatin1Char('_') || c == QLatin1Char('~');
    });
    return plain ? text.toLatin1() : QUrl::toPercentEncoding(text);
}

QString unfield(const QByteArray& text) {
    return text == "-" ? QString() : QUrl::fromPercentEncoding(text);
}

[[noreturn]] void fail(const QString& file, int error) {
    throw FileError(file, qt_error_string(error));
}

} // namespace

Transaction::Transaction(const QString& folder, FileOps& ops) : m_folder(folder), m_ops(ops) {}

Transaction::~Transaction() {
    if (m_committed || m_journalWritten)
        return; // done, or left for recover() with everything the journal names
    for (Step& step : m_steps)
        discard(step);
}

QString Transaction::path(const QString& leaf) const {
    return m_folder + QLatin1Char('/') + leaf;
}

const Transaction::Step* Transaction::stepFor(const QString& target) const {
    for (const Step& step : m_steps) {
        if (step.target == target)
            return &step;
    }
    return nullptr;
}

Transaction::Step* Transaction::stepFor(const QString& target) {
    return const_cast<Step*>(std::as_const(*this).stepFor(target));
}

void Transaction::discard(Step& step) {
    if (step.removal) {
        step.temp.clear(); // only a name chosen for the commit: nothing made yet
        step.backup.clear();
        return;
    }
    if (step.unsynced)
        step.unsynced->release(); // closed here, removed below
    step.unsynced.reset();
    if (!step.temp.isEmpty())
        m_ops.unlink(native(path(step.temp)).constData());
    if (!step.backup.isEmpty())
        m_ops.unlink(native(path(step.backup)).constData());
    step.temp.clear();
    step.backup.clear();
}

void Transaction::write(const QString& leaf, const QByteArray& bytes) {
    write(leaf, BytePieces{QByteArrayView(bytes)}, {bytes});
}

void Transaction::write(const QString& leaf, const BytePieces& pieces,
                        const QList<QByteArray>& held) {
    // Synced at commit, with all the others. A transaction of very many files syncs the
    // earliest now rather than hold a descriptor open for each.
    constexpr int mostOpen = 256;
    int open = 0;
    for (const Step& step : m_steps)
        open += step.unsynced ? 1 : 0;
    if (open >= mostOpen) {
        for (Step& step : m_steps) {
            if (step.unsynced) {
                syncData({step.unsynced.get()});
                break;
            }
        }
    }

    auto temp = std::make_shared<TempFile>(pieces, path(leaf), m_ops, TempFile::Sync::Later);
    if (S_ISDIR(temp->targetMode()))
        fail(path(leaf), EISDIR); // the rename would otherwise say something less clear
    Step step;
    step.temp = leafOf(temp->path());
    step.target = leaf;
    step.replaces = temp->targetMode() != 0;
    step.plain = !step.replaces || S_ISREG(temp->targetMode());
    step.inode = temp->inode();
    step.unsynced = std::move(temp);
    if (Step* earlier = stepFor(leaf)) {
        discard(*earlier);
        *earlier = step;
    } else {
        m_steps.append(step);
    }
    for (Content& content : m_contents) {
        if (content.target == leaf) {
            content = {leaf, pieces, held};
            return;
        }
    }
    m_contents.append({leaf, pieces, held});
}

void Transaction::syncData(QList<TempFile*> files) {
    // Writeback starts on every file before the first sync waits, so the device works on all
    // of them at once.
    for (TempFile* file : files)
        file->startWriteback();
    for (TempFile* file : files)
        file->syncData();
    for (Step& step : m_steps) {
        if (step.unsynced && !step.unsynced->unsynced()) {
            step.unsynced->release(); // the step names it from now on
            step.unsynced.reset();
        }
    }
}

void Transaction::moveOver(const QString& from, const QString& to) {
    // A second name for the file is all it takes; copying a large page would cost a write
    // and a sync of all of it.
    QString temp;
    for (int attempt = 0;; ++attempt) {
        temp = temporaryPathFor(path(to));
        if (m_ops.link(native(path(from)).constData(), native(temp).constData()) == 0)
            break;
        const int error = errno;
        if (error == EEXIST && attempt < 100)
            continue;
        if (!hardLinksUnsupported(error))
            throw FileError(path(from), QStringLiteral("cannot be renamed to '%1': %2")
                                            .arg(path(to), qt_error_string(error)));
        TempFile copy(readFileBytes(path(from)), path(to), m_ops);
        temp = copy.path();
        copy.release();
        break;
    }
    Step step;
    step.temp = leafOf(temp);
    step.target = to;
    step.inode = inodeOf(temp);
    struct stat st {};
    if (::lstat(native(path(to)).constData(), &st) == 0) {
        if (S_ISDIR(st.st_mode)) {
            m_ops.unlink(native(temp).constData());
            fail(path(to), EISDIR);
        }
        step.replaces = true;
    }
    if (Step* earlier = stepFor(to)) {
        discard(*earlier);
        *earlier = step;
    } else {
        m_steps.append(step);
    }
    m_contents.removeIf([&to](const Content& content) { return content.target == to; });
}

void Transaction::rename(const QString& from, const QString& to) {
    if (stepFor(from) || stepFor(to))
        throw FileError(path(stepFor(from) ? from : to),
                        QStringLiteral("is changed twice by one change"));
    struct stat st {};
    if (::lstat(native(path(from)).constData(), &st) != 0)
        fail(path(from), errno);
    if (!S_ISREG(st.st_mode))
        throw FileError(path(from), QStringLiteral("is not a plain file"));
    // The journal lets a name go only where a new one appears, so nothing is replaced.
    if (::lstat(native(path(to)).constData(), &st) == 0)
        fail(path(to), EEXIST);
    if (errno != ENOENT)
        fail(path(to), errno);
    moveOver(from, to);
    Step gone;
    gone.removal = true;
    gone.target = from;
    gone.successor = to;
    gone.temp = leafOf(temporaryPathFor(path(from)));
    gone.replaces = true;
    gone.plain = true;
    gone.inode = inodeOf(path(from));
    if (gone.inode == 0)
        fail(path(from), ENOENT);
    m_steps.append(gone);
}

bool Transaction::removes(const QString& leaf) const {
    const Step* step = stepFor(leaf);
    return step && step->removal;
}

std::optional<QByteArray> Transaction::staged(const QString& leaf) const {
    for (const Content& content : m_contents) {
        if (content.target != leaf)
            continue;
        if (content.pieces.size() == 1 && content.held.size() == 1 &&
            content.pieces.first().data() == content.held.first().constData() &&
            content.pieces.first().size() == content.held.first().size())
            return content.held.first(); // written whole: shared, not copied
        qsizetype size = 0;
        for (const QByteArrayView piece : content.pieces)
            size += piece.size();
        QByteArray joined;
        joined.reserve(size);
        for (const QByteArrayView piece : content.pieces)
            joined.append(piece);
        return joined;
    }
    return std::nullopt;
}

QStringList Transaction::targets() const {
    QStringList leaves;
    for (const Step& step : m_steps) {
        if (!step.removal)
            leaves.append(step.target);
    }
    return leaves;
}

bool Transaction::replacesPlainFile(const QString& leaf) const {
    const Step* step = stepFor(leaf);
    return step && !step->removal && step->plain;
}

QString Transaction::noteOf(const Notes& notes, const QString& key) {
    for (const auto& note : notes) {
        if (note.first == key)
            return note.second;
    }
    return QString();
}

void Transaction::setNote(const QString& key, const QString& value) {
    for (auto& note : m_notes) {
        if (note.first == key) {
            note.second = value;
            return;
        }
    }
    m_notes.append({key, value});
}

std::optional<Transaction::FolderId> Transaction::folderId(const QString& folder) {
    struct stat st {};
    if (::stat(native(folder).constData(), &st) != 0)
        return std::nullopt;
    return FolderId{quint64(st.st_dev), quint64(st.st_ino)};
}

QByteArray Transaction::journalText() const {
    // Appended in place: the journal is written on every Add Entry, before any rename.
    QByteArray text;
    text.reserve(256 + 128 * (m_steps.size() + m_notes.size()));
    text.append(journalMagic).append('\n');
    if (const std::optional<FolderId> id = folderId(m_folder))
        text.append("folder ")
            .append(QByteArray::number(id->device))
            .append(' ')
            .append(QByteArray::number(id->inode))
            .append('\n');
    for (const auto& note : m_notes)
        text.append("note ")
            .append(field(note.first))
            .append(' ')
            .append(field(note.second))
            .append('\n');
    for (const Step& step : m_steps) {
        if (step.removal) {
            text.append("remove ").append(field(step.temp)).append(' ').append(field(step.target));
            text.append(' ').append(QByteArray::number(step.inode)).append(' ');
            text.append(field(step.successor)).append('\n');
            continue;
        }
        text.append("step ").append(field(step.temp)).append(' ').append(field(step.target));
        text.append(' ').append(field(step.backup)).append(' ').append(step.kept ? '1' : '0');
        text.append(' ').append(QByteArray::number(step.inode)).append('\n');
    }
    return text.append("end\n");
}

namespace {

// Why a name of a step cannot be acted on: every name is a plain leaf of the folder, the
// temporary and kept names are this program's own, and the target is none of them.
QString nameFault(const QString& name, bool temporary) {
    QString shown = name.left(80);
    for (QChar& c : shown) {
        if (c.unicode() < 0x20 || c.unicode() == 0x7f)
            c = QChar::ReplacementCharacter; // shown, never acted on
    }
    if (const QString fault = BlogPath::leafFault(name); !fault.isEmpty())
        return QStringLiteral("the name '%1' %2").arg(shown, fault);
    if (temporary != isTemporaryName(name))
        return temporary ? QStringLiteral("'%1' is not a temporary name of Inkwick's").arg(shown)
                         : QStringLiteral("'%1' is a temporary name, not a page").arg(shown);
    if (!temporary && name.startsWith(QLatin1String(".inkwick-")))
        return QStringLiteral("'%1' is a file of Inkwick's own, not a page").arg(shown);
    return QString();
}

} // namespace

QString Transaction::parseJournal(const QByteArray& text, Journal& journal, const Checks& checks) {
    const QList<QByteArray> lines = text.split('\n');
    if (lines.first() != journalMagic)
        return QStringLiteral("it is not a journal of this program");
    if (lines.size() < 3 || !lines.last().isEmpty() || lines.at(lines.size() - 2) != "end")
        return QStringLiteral("it is incomplete (its last line is missing)");
    // Each name stands for one file: a name twice would move one file over another.
    QSet<QString> names;
    const auto claim = [&names](const QStringList& own) {
        for (const QString& name : own) {
            if (names.contains(name))
                return QStringLiteral(": '%1' is named twice").arg(name);
            names.insert(name);
        }
        return QString();
    };
    QList<QPair<qsizetype, QString>> removalLines; // line number, the name the file becomes
    for (qsizetype i = 1; i < lines.size() - 2; ++i) {
        const QList<QByteArray> f = lines.at(i).split(' ');
        const QString line = QStringLiteral("line %1").arg(i + 1);
        if (f.size() == 3 && f[0] == "folder" && i == 1) {
            bool okDevice = false;
            bool okInode = false;
            journal.folder = FolderId{f[1].toULongLong(&okDevice), f[2].toULongLong(&okInode)};
            if (!okDevice || !okInode)
                return line + QStringLiteral(" is damaged");
        } else if (f.size() == 3 && f[0] == "note") {
            const QString key = unfield(f[1]);
            const QString value = unfield(f[2]);
            const QString fault = checks.noteFault ? checks.noteFault(key, value)
                                                   : QStringLiteral("it is not expected");
            if (!fault.isEmpty())
                return QStringLiteral("its note '%1' cannot be taken: %2").arg(key.left(40), fault);
            journal.notes.append({key, value});
        } else if (f.size() == 6 && f[0] == "step") {
            Step step;
            step.temp = unfield(f[1]);
            step.target = unfield(f[2]);
            step.backup = unfield(f[3]);
            if (f[4] != "0" && f[4] != "1")
                return line + QStringLiteral(" is damaged");
            step.kept = f[4] == "1";
            bool ok = false;
            step.inode = f[5].toULongLong(&ok);
            // An inode of 0 would stand for every name that names nothing.
            if (!ok || step.inode == 0)
                return line + QStringLiteral(" names no file it wrote");
            QString fault = nameFault(step.temp, true);
            if (fault.isEmpty())
                fault = nameFault(step.target, false);
            if (fault.isEmpty() && !step.backup.isEmpty())
                fault = nameFault(step.backup, true);
            if (!fault.isEmpty())
                return line + QStringLiteral(": ") + fault;
            QStringList own{step.temp, step.target};
            if (!step.backup.isEmpty() && step.backup != step.temp)
                own.append(step.backup);
            if (const QString twice = claim(own); !twice.isEmpty())
                return line + twice;
            journal.steps.append(step);
        } else if (f.size() == 5 && f[0] == "remove") {
            Step step;
            step.removal = true;
            step.temp = unfield(f[1]);
            step.target = unfield(f[2]);
            step.backup = step.temp; // kept under its temporary name until the end
            step.successor = unfield(f[4]);
            bool ok = false;
            step.inode = f[3].toULongLong(&ok);
            if (!ok || step.inode == 0)
                return line + QStringLiteral(" names no file it removes");
            QString fault = nameFault(step.temp, true);
            if (fault.isEmpty())
                fault = nameFault(step.target, false);
            if (fault.isEmpty())
                fault = nameFault(step.successor, false);
            if (!fault.isEmpty())
                return line + QStringLiteral(": ") + fault;
            if (const QString twice = claim({step.temp, step.target}); !twice.isEmpty())
                return line + twice;
            removalLines.append({i + 1, step.successor});
            journal.steps.append(step);
        } else if (f.size() == 1 && f[0] == "rollback") {
            journal.rollingBack = true;
        } else {
            return line + QStringLiteral(" is not understood");
        }
    }
    // A name goes only where the journal makes a new one: the page under the name it takes.
    for (const auto& removal : removalLines) {
        const QString& successor = removal.second;
        const bool made = std::any_of(
            journal.steps.cbegin(), journal.steps.cend(), [&successor](const Step& step) {
                return !step.removal && step.target == successor && step.backup.isEmpty();
            });
        if (!made)
            return QStringLiteral("line %1 removes a file without making '%2' in its place")
                .arg(removal.first)
                .arg(successor.left(80));
    }
    return QString();
}

QString Transaction::stateFault(const QString& folder, const Journal& journal) {
    // Only plain files are renamed or removed: a link, a pipe or a folder under a name of
    // the journal means the folder is not as this program left it.
    for (const Step& step : journal.steps) {
        for (const QString& name : {step.temp, step.target, step.backup}) {
            if (name.isEmpty())
                continue;
            struct stat st {};
            if (::lstat(native(folder + QLatin1Char('/') + name).constData(), &st) != 0) {
                if (errno == ENOENT)
                    continue;
                return QStringLiteral("'%1' cannot be looked at: %2")
                    .arg(name, qt_error_string(errno));
            }
            if (!S_ISREG(st.st_mode))
                return QStringLiteral("'%1' is %2, not a plain file")
                    .arg(name, S_ISLNK(st.st_mode)   ? QStringLiteral("a symbolic link")
                               : S_ISDIR(st.st_mode) ? QStringLiteral("a folder")
                                                     : QStringLiteral("a special file"));
        }
    }
    return QString();
}

QString Transaction::setAside(const QString& folder, FileOps& ops) {
    const QString stamp = QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss"));
    const QString journal = folder + QLatin1Char('/') + journalLeaf();
    for (int n = 0;; ++n) {
        const QString leaf = journalLeaf() + QStringLiteral(".refused-") + stamp +
                             (n ? QLatin1Char('-') + QString::number(n) : QString());
        if (ops.renameNoReplace(native(journal).constData(),
                                native(folder + QLatin1Char('/') + leaf).constData()) == 0) {
            syncFolder(folder, ops);
            return leaf;
        }
        if (errno != EEXIST || n == 99)
            fail(journal, errno);
    }
}

void Transaction::commit() {
    // A replaced file is kept under the new file's temporary name, swapped with it at the rename;
    // the journal names that as its backup before anything is renamed.
    for (Step& step : m_steps)
        step.backup = step.replaces ? step.temp : QString();

    {
        // The journal names only files whose data is on the disk, and is in place before
        // anything is renamed: one data sync for each file and the journal, then the
        // journal's name and the temporary names synced with the folder.
        TempFile journal(journalText(), path(journalLeaf()), m_ops, TempFile::Sync::Later);
        QList<TempFile*> files;
        for (const Step& step : m_steps) {
            if (step.unsynced)
                files.append(step.unsynced.get());
        }
        files.append(&journal);
        syncData(files);
        if (m_ops.renameNoReplace(native(journal.path()).constData(),
                                  native(path(journalLeaf())).constData()) != 0) {
            // Recovery has just run under the folder's lock: a journal now is another
            // program's, one that writes without the lock.
            if (errno == EEXIST)
                throw FileError(path(journalLeaf()),
                                QStringLiteral("another program is adding an entry to this "
                                               "blog at this moment"));
            fail(path(journalLeaf()), errno);
        }
        journal.release();
    }
    try {
        syncFolder(m_folder, m_ops);
    } catch (const FileError&) {
        m_ops.unlink(native(path(journalLeaf())).constData());
        throw; // nothing was renamed; the destructor removes the rest
    }
    m_journalWritten = true;

    try {
        for (Step& step : m_steps)
            putInPlace(step);
        syncFolder(m_folder, m_ops);
    } catch (const FileError& failure) {
        try {
            markRollingBack();
            rollBack(m_folder, m_steps, m_ops);
            removeJournal(m_folder, m_ops);
            syncFolder(m_folder, m_ops);
        } catch (const FileError& stuck) {
            throw FileError(failure.file(),
                            failure.reason() +
                                QStringLiteral("; the blog folder could not be put back either "
                                               "(%1), and is set right at the next start")
                                    .arg(stuck.message()));
        }
        m_journalWritten = false;
        m_steps.clear(); // all removed by the rollback
        throw;
    }
    m_committed = true;
    // The old files are no longer needed once every new one is in place.
    for (Step& step : m_steps) {
        if (!step.backup.isEmpty())
            m_ops.unlink(native(path(step.backup)).constData());
    }
}

void Transaction::putInPlace(Step& step) {
    const QByteArray temp = native(path(step.temp));
    const QByteArray target = native(path(step.target));
    if (step.removal) {
        // The old name goes; the file waits under its temporary name until the end.
        if (m_ops.rename(target.constData(), temp.constData()) != 0)
            fail(path(step.target), errno);
        return;
    }
    if (step.backup == step.temp && m_canSwap) {
        if (m_ops.exchange(temp.constData(), target.constData()) == 0)
            return;
        const int error = errno;
        if (error == ENOENT && inodeOf(path(step.temp)) == step.inode)
            step.backup.clear(); // the old file went meanwhile: nothing to keep
        else if (error == EINVAL || error == ENOSYS || error == EOPNOTSUPP || error == ENOTSUP)
            m_canSwap = false;
        else
            fail(path(step.target), error);
    }
    if (step.backup == step.temp)
        keepReplaced(step);
    if (m_ops.rename(temp.constData(), target.constData()) != 0)
        fail(path(step.target), errno);
}

void Transaction::keepReplaced(Step& step) {
    // The journal names the temporary name as the backup; a crash from here on finishes
    // forward, and a rollback in this run uses the steps as they are now.
    const QString target = path(step.target);
    for (int attempt = 0;; ++attempt) {
        const QString backup = temporaryPathFor(target);
        if (m_ops.link(native(target).constData(), native(backup).constData()) == 0) {
            step.backup = leafOf(backup);
            return;
        }
        const int error = errno;
        if (error == ENOENT) {
            step.backup.clear(); // the old file went meanwhile: nothing to keep
            return;
        }
        if (error == EEXIST && attempt < 100)
            continue;
        if (!hardLinksUnsupported(error))
            fail(target, error);
        step.backup.clear();
        step.kept = false; // this file system keeps no second name: forward only
        return;
    }
}

void Transaction::markRollingBack() {
    // The journal is replaced whole, so a crash during the rollback goes on rolling back.
    QByteArray text = journalText();
    text.insert(text.size() - 4, "rollback\n");
    writeFileBytes(text, path(journalLeaf()), m_ops);
}

void Transaction::finish() {
    removeJournal(m_folder, m_ops);
}

void Transaction::removeJournal(const QString& folder, FileOps& ops) {
    const QString journal = folder + QLatin1Char('/') + journalLeaf();
    if (ops.unlink(native(journal).constData()) != 0 && errno != ENOENT)
        fail(journal, errno);
}

void Transaction::rollForward(const QString& folder, const QList<Step>& steps, FileOps& ops) {
    for (const Step& step : steps) {
        const QString target = folder + QLatin1Char('/') + step.target;
        if (step.removal)
            continue; // once every new name is in place
        if (inodeOf(target) == step.inode)
            continue; // in place already
        const QString temp = folder + QLatin1Char('/') + step.temp;
        if (ops.rename(native(temp).constData(), native(target).constData()) != 0)
            fail(target, errno);
    }
    for (const Step& step : steps) {
        const QString target = folder + QLatin1Char('/') + step.target;
        if (step.removal && inodeOf(target) == step.inode &&
            ops.unlink(native(target).constData()) != 0)
            fail(target, errno);
    }
    syncFolder(folder, ops);
    removeLeftovers(folder, steps, ops);
}

void Transaction::rollBack(const QString& folder, const QList<Step>& steps, FileOps& ops) {
    // Looked at before anything is undone, so that a rollback that cannot be finished leaves
    // the folder for a roll forward.
    for (const Step& step : steps) {
        const QString target = folder + QLatin1Char('/') + step.target;
        if (step.removal && !canPutBack(folder, step))
            throw FileError(target, QStringLiteral("the file it removed cannot be put back"));
        if (!step.removal && !step.kept && inodeOf(target) == step.inode)
            throw FileError(target, QStringLiteral("the file it replaced was not kept"));
    }
    for (qsizetype i = steps.size() - 1; i >= 0; --i) {
        const Step& step = steps.at(i);
        const QString target = folder + QLatin1Char('/') + step.target;
        if (step.removal) {
            if (inodeOf(target) != step.inode &&
                ops.rename(native(folder + QLatin1Char('/') + step.temp).constData(),
                           native(target).constData()) != 0)
                fail(target, errno);
            continue;
        }
        if (inodeOf(target) != step.inode)
            continue; // never replaced, or put back already
        if (!step.kept)
            throw FileError(target, QStringLiteral("the file it replaced was not kept"));
        if (step.backup.isEmpty()) {
            if (ops.unlink(native(target).constData()) != 0)
                fail(target, errno);
        } else if (ops.rename(native(folder + QLatin1Char('/') + step.backup).constData(),
                              native(target).constData()) != 0) {
            fail(target, errno);
        }
    }
    syncFolder(folder, ops);
    removeLeftovers(folder, steps, ops);
}

bool Transaction::canPutBack(const QString& folder, const Step& removal) {
    // Still there, or kept with nothing else in its place.
    const QString target = folder + QLatin1Char('/') + removal.target;
    if (inodeOf(target) == removal.inode)
        return true;
    return inodeOf(folder + QLatin1Char('/') + removal.temp) == removal.inode &&
           inodeOf(target) == 0;
}

void Transaction::removeLeftovers(const QString& folder, const QList<Step>& steps, FileOps& ops) {
    for (const Step& step : steps) {
        for (const QString& leaf : {step.temp, step.backup}) {
            if (!leaf.isEmpty())
                ops.unlink(native(folder + QLatin1Char('/') + leaf).constData());
        }
    }
}

Transaction::Recovery Transaction::recover(const QString& folder, FileOps& ops, StaleFiles stale,
                                           const Checks& checks) {
    Recovery recovery;
    const QString journalPath = folder + QLatin1Char('/') + journalLeaf();
    struct stat st {};
    if (::lstat(native(journalPath).constData(), &st) == 0) {
        const auto refuse = [&](const QString& reason) {
            recovery = Recovery{};
            recovery.outcome = Outcome::Refused;
            recovery.reason = reason;
            recovery.refusedAs = setAside(folder, ops);
            return recovery;
        };
        if (!S_ISREG(st.st_mode))
            return refuse(QStringLiteral("it is not a plain file"));
        if (st.st_size > mostJournalBytes)
            return refuse(QStringLiteral("it is larger than any journal Inkwick writes"));
        // Never more than the limit in memory, whatever the file grows to meanwhile.
        const UniqueFd fd(BlogPath::open(folder, journalLeaf(), O_RDONLY | O_CLOEXEC | O_NONBLOCK,
                                         BlogPath::Links::None));
        if (!fd)
            fail(journalPath, errno);
        const QByteArray text = readOpenFileBytes(fd.get(), journalPath, mostJournalBytes);
        if (text.size() > mostJournalBytes)
            return refuse(QStringLiteral("it is larger than any journal Inkwick writes"));
        Journal journal;
        if (QString fault = parseJournal(text, journal, checks); !fault.isEmpty())
            return refuse(fault);
        if (QString fault = stateFault(folder, journal); !fault.isEmpty())
            return refuse(fault);
        recovery.notes = journal.notes;
        const QList<Step>& steps = journal.steps;
        // The journal is complete, so every new file was there when the renames began: what
        // is neither in place nor waiting to be renamed was put back by a rollback.
        bool canForward = true;
        bool canBack = true;
        for (const Step& step : steps) {
            if (step.removal) {
                // Gone or not, the old name can always go.
                canBack = canBack && canPutBack(folder, step);
                continue;
            }
            const bool inPlace = inodeOf(folder + QLatin1Char('/') + step.target) == step.inode;
            const bool waiting = inodeOf(folder + QLatin1Char('/') + step.temp) == step.inode;
            canForward = canForward && (inPlace || waiting);
            canBack = canBack && (!inPlace || step.kept);
        }
        const bool back = (journal.rollingBack || !canForward) && canBack;
        if (!back && !canForward)
            throw FileError(journalPath, QStringLiteral("names files that are missing from the "
                                                        "blog folder; please check it"));
        // A journal written in another folder (a copy, a backup, a folder from elsewhere) is
        // acted on only when the writer says so.
        if (!journal.folder || journal.folder != folderId(folder)) {
            QStringList targets;
            QStringList removed;
            for (const Step& step : steps)
                (step.removal && !back ? removed : targets).append(step.target);
            QString changes = (back ? QStringLiteral("put back as they were: %1")
                                    : QStringLiteral("replaced by the files the journal names: %1"))
                                  .arg(targets.isEmpty() ? QStringLiteral("(none)")
                                                         : targets.join(QStringLiteral(", ")));
            if (!removed.isEmpty())
                changes += QStringLiteral("; and these removed: %1")
                               .arg(removed.join(QStringLiteral(", ")));
            if (!checks.confirmForeign || !checks.confirmForeign(changes))
                return refuse(QStringLiteral("it was not written in this blog folder"));
        }
        if (back) {
            rollBack(folder, steps, ops);
            removeJournal(folder, ops);
            syncFolder(folder, ops);
            recovery.outcome = Outcome::RolledBack;
        } else {
            rollForward(folder, steps, ops);
            recovery.outcome = Outcome::Completed;
        }
    } else if (errno != ENOENT) {
        fail(journalPath, errno);
    }
    if (stale == StaleFiles::Remove)
        removeStaleTemporaryFiles(folder, ops);
    return recovery;
}

} // namespace inkwick
