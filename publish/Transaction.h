// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/FileBytes.h"
#include "core/FileOps.h"

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>

namespace inkwick {

// Changes to files of one folder that happen together or not at all. Every new file is
// first written beside its target under a temporary name; commit() then writes a journal
// naming every step (and the caller's notes), syncs the data of all of them together, puts
// the journal in place, renames everything into place and syncs the folder once. A failure before
// or during the renames puts the folder back as it was; a crash is finished at the next start by
// recover(): rolled forward when the journal was complete, rolled back when it was not. Every file
// that is replaced is kept until the renames are done, so that a rollback can bring it back: a new
// file is swapped with the one it replaces, which then waits under the temporary name (where the
// file system cannot swap, the old file gets a hard link instead).
//
//     Transaction t(blog, ops);
//     t.write("index.php", page);       // written now, synced at commit, nothing replaced yet
//     t.moveOver("index.php", "2026_11.php");
//     t.setNote("month", "2026_12");
//     t.commit();                        // all in place, or all as before (FileError)
//     ... record the new state elsewhere ...
//     t.finish();                        // the journal goes
//
// Failures throw FileError naming the file and the reason.
class Transaction {
public:
    using Notes = QList<QPair<QString, QString>>;

    Transaction(const QString& folder, FileOps& ops);
    // Without commit(), whatever was staged is removed and the folder stays as it was.
    ~Transaction();
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;

    // The journal's leaf name in the folder.
    static QString journalLeaf() { return QStringLiteral(".inkwick-journal"); }

    // The leaf gets these bytes at commit. A later write of the same leaf replaces the
    // earlier one.
    void write(const QString& leaf, const QByteArray& bytes);
    // The same from pieces laid end to end; `held` keeps the bytes they point into.
    void write(const QString& leaf, const BytePieces& pieces, const QList<QByteArray>& held);
    // The file `from` holds now becomes `to` at commit (`from` itself stays unless it is
    // written too): the old index page becomes its month's archive.
    void moveOver(const QString& from, const QString& to);
    // The plain file `from` becomes `to`, a name nothing stands for, and `from` is gone at
    // commit: a page that takes another extension. A later write of `to` gives it other
    // bytes; `from` goes all the same, kept until every step is in place so that a rollback
    // can bring it back. The journal ties the two: a name only goes where another appears.
    void rename(const QString& from, const QString& to);
    // Whether the leaf is gone after commit.
    bool removes(const QString& leaf) const;
    // What a leaf will hold after commit, when this transaction changes it.
    std::optional<QByteArray> staged(const QString& leaf) const;
    // The leaves this transaction writes or moves to, in the order they were staged.
    QStringList targets() const;
    // Whether the leaf's target was a plain file, or named nothing, when it was staged: such a
    // target lies in the folder as it stands, and only a link needs following to tell.
    bool replacesPlainFile(const QString& leaf) const;

    // A value the caller needs again after a crash (the month, the files to list).
    void setNote(const QString& key, const QString& value);
    // The value of the note under key, empty when there is none.
    static QString noteOf(const Notes& notes, const QString& key);

    // Journal, data syncs, renames, one folder sync. On failure the folder is put back as it was
    // and FileError is thrown; when even that fails the journal stays for recover().
    void commit();
    // Whether the journal of this transaction stays in the folder for recover(): a commit
    // that failed and could not put the folder back.
    bool leftJournal() const { return m_journalWritten; }
    // Removes the journal once the caller has recorded what the transaction did.
    void finish();

    enum class Outcome { Nothing, Completed, RolledBack, Refused };
    struct Recovery {
        Outcome outcome = Outcome::Nothing;
        Notes notes;       // the interrupted transaction's notes
        QString refusedAs; // Refused: the leaf the journal was set aside as
        QString reason;    // Refused: why it was not acted on
    };
    // A blog folder may come from anyone, so its journal is outside input: it is acted on
    // only when every name in it is a plain leaf of the folder, every temporary or kept name
    // one of this program's own, every file it names a plain file, and every note one the
    // caller takes. Otherwise it is set aside, and nothing else in the folder changes.
    struct Checks {
        // Why the caller cannot take a note; empty when it can. Without it, no note is taken.
        std::function<QString(const QString& key, const QString& value)> noteFault;
        // Asked before a journal that was not written in this folder (a copy, a backup, a
        // folder from elsewhere) is acted on; `changes` says what acting on it would change.
        // Without it, such a journal is set aside.
        std::function<bool(const QString& changes)> confirmForeign;
    };
    // The largest journal acted on: far beyond what a change of every page of a long blog
    // writes, and still small to hold.
    static constexpr qsizetype mostJournalBytes = 8 * 1024 * 1024;
    // Finishes a transaction that a crash interrupted in the folder, and removes temporary
    // files left there. After Completed the journal stays until the caller has recorded the
    // notes and calls removeJournal(); after RolledBack it is gone. Throws FileError when
    // the folder cannot be brought to either state; the journal then stays.
    //
    // The scan for temporary files reads the whole folder; once the program has started, no
    // crash can have left any since, so a later check may keep them (StaleFiles::Keep).
    enum class StaleFiles { Remove, Keep };
    static Recovery recover(const QString& folder, FileOps& ops,
                            StaleFiles stale = StaleFiles::Remove, const Checks& checks = {});
    static void removeJournal(const QString& folder, FileOps& ops);

private:
    struct Step {
        QString temp;   // leaf of the new content, beside the target
        QString target; // leaf
        // Leaf of the replaced file once the new one is in place: the temporary name when the
        // two were swapped, a hard link's otherwise; empty when none existed.
        QString backup;
        bool kept = true;      // false when the replaced file could not be kept (no rollback)
        bool replaces = false; // the target named a file when the step was staged
        bool plain = false;    // ... and that was a plain file, or it named nothing
        quint64 inode = 0;     // of the temporary file, to tell whether it reached its place
        std::shared_ptr<TempFile> unsynced; // written by this run, its data not yet synced
        // A name that goes (rename): `target` is the old name, `temp` the name it is kept
        // under until the end, `inode` the file's, `successor` the name it becomes.
        bool removal = false;
        QString successor;
    };
    // What ties a journal to the folder it was written in.
    struct FolderId {
        quint64 device = 0;
        quint64 inode = 0;
        bool operator==(const FolderId&) const = default;
    };
    struct Journal {
        QList<Step> steps;
        Notes notes;
        bool rollingBack = false;
        std::optional<FolderId> folder;
    };
    static std::optional<FolderId> folderId(const QString& folder);
    QByteArray journalText() const;
    // Why the text is no journal to act on; empty when it is one.
    static QString parseJournal(const QByteArray& text, Journal& journal, const Checks& checks);
    static QString stateFault(const QString& folder, const Journal& journal);
    static QString setAside(const QString& folder, FileOps& ops);
    static void rollForward(const QString& folder, const QList<Step>& steps, FileOps& ops);
    static void rollBack(const QString& folder, const QList<Step>& steps, FileOps& ops);
    static void removeLeftovers(const QString& folder, const QList<Step>& steps, FileOps& ops);
    static bool canPutBack(const QString& folder, const Step& removal);
    QString path(const QString& leaf) const;
    Step* stepFor(const QString& target);
    const Step* stepFor(const QString& target) const;
    void discard(Step& step);
    void putInPlace(Step& step);
    void keepReplaced(Step& step);
    void syncData(QList<TempFile*> files);
    void markRollingBack();

    QString m_folder;
    FileOps& m_ops;
    QList<Step> m_steps;
    struct Content {
        QString target;
        BytePieces pieces;
        QList<QByteArray> held; // what the pieces point into
    };
    QList<Content> m_contents; // what each target will hold
    Notes m_notes;
    bool m_committed = false;
    bool m_journalWritten = false;
    bool m_canSwap = true; // until the file system says it cannot
};

} // namespace inkwick
