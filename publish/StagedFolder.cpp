// SPDX-License-Identifier: GPL-3.0-or-later
#include "publish/StagedFolder.h"

#include "core/FileBytes.h"
#include "core/FileError.h"
#include "core/UploadList.h"
#include "publish/BlogFolder.h"

#include <QFileInfo>

#include <algorithm>
#include <cerrno>
#include <iterator>

namespace inkwick {

// Lays a transaction's staged writes, renames and removals over the blog folder on disk, so that
// pages can be made from the folder's future state. Reads ask the transaction first and fall back
// to the disk, where a renamed page still has its old name; m_movedFrom keeps that link. Writes
// pass through stage(), and those to be sent also through list(), which gathers the upload lines.
// The caller commits the transaction and then hands the lines to addTo().
StagedFolder::StagedFolder(PublishContext& context, Transaction& transaction)
    : m_context(context), m_t(transaction) {}

QByteArray StagedFolder::read(const QString& leaf) const {
    if (std::optional<QByteArray> bytes = m_t.staged(leaf))
        return *std::move(bytes);
    if (m_t.removes(leaf))
        return QByteArray();
    // After rename("2026_11.php", "2026_11.htm") a read of the new name opens the old file, as
    // long as nothing has been staged for it.
    return m_context.values.readBlogFile(m_movedFrom.value(leaf, leaf));
}

bool StagedFolder::exists(const QString& leaf) const {
    if (m_t.removes(leaf))
        return false;
    return m_t.targets().contains(leaf) || QFileInfo::exists(m_context.values.blogFile(leaf));
}

void StagedFolder::stage(const QString& leaf, const QByteArray& bytes) {
    m_context.values.blogFile(leaf); // a plain name
    m_t.write(leaf, bytes);
    // No link out of the blog folder: staging has looked at the target already.
    if (!m_t.replacesPlainFile(leaf))
        m_context.values.blogTarget(leaf);
    // The leaf now has staged bytes of its own, so it must not lead back to the renamed file.
    m_movedFrom.remove(leaf);
}

void StagedFolder::write(const QString& leaf, const QByteArray& bytes) {
    stage(leaf, bytes);
    list(leaf);
}

bool StagedFolder::update(const QString& leaf, const QByteArray& bytes) {
    // A missing leaf reads as empty too, so without exists() a new empty file would never be
    // written.
    if (exists(leaf) && read(leaf) == bytes)
        return false;
    write(leaf, bytes);
    return true;
}

void StagedFolder::writeUnlisted(const QString& leaf, const QByteArray& bytes) {
    stage(leaf, bytes);
}

void StagedFolder::rename(const QString& from, const QString& to) {
    m_context.values.blogFile(from);
    m_context.values.blogTarget(to);
    m_t.rename(from, to);
    m_movedFrom.insert(to, from);
    list(to);
    list(UploadList::deletePrefix() + from);
}

void StagedFolder::copyMissingTemplates() {
    const PublicValues& v = m_context.values;
    for (const QString& leaf : BlogFolder(m_context).missingTemplates()) {
        const QString master = v.ap + QLatin1Char('/') + leaf;
        if (!QFileInfo::exists(master))
            throw FileError(master, qt_error_string(ENOENT));
        const QByteArray bytes = readFileBytes(master);
        if (BlogFolder::isFetchedByReaders(leaf))
            write(leaf, bytes);
        else
            writeUnlisted(leaf, bytes);
    }
}

QStringList StagedFolder::monthPages() const {
    QStringList pages = BlogFolder(m_context).monthPages();
    pages.removeIf([this](const QString& leaf) { return m_t.removes(leaf); });
    QStringList staged;
    for (const QString& leaf : m_t.targets()) {
        if (BlogFolder::isMonthPage(leaf, m_context.values.ext))
            staged.append(leaf);
    }
    if (staged.isEmpty())
        return pages;
    // set_union needs both lists in ascending order; the removal above keeps the order of `pages`,
    // while the transaction's targets are sorted here.
    std::sort(staged.begin(), staged.end());
    QStringList all;
    all.reserve(pages.size() + staged.size());
    // A page in both is listed once.
    std::set_union(pages.cbegin(), pages.cend(), staged.cbegin(), staged.cend(),
                   std::back_inserter(all));
    return all;
}

void StagedFolder::list(const QString& line) {
    if (m_uploads.contains(line))
        return;
    // A file sent is not removed, and the other way round.
    const QString other = line.startsWith(UploadList::deletePrefix())
                              ? line.mid(UploadList::deletePrefix().size())
                              : UploadList::deletePrefix() + line;
    // Listing "a.htm" after "DELETE: a.htm" leaves just "a.htm", so one leaf never has two
    // opposing lines.
    m_uploads.removeOne(other);
    m_uploads.append(line);
}

void StagedFolder::addTo(UploadList& list, const QStringList& lines) {
    QStringList overtaken;
    for (const QString& line : lines) {
        overtaken.append(line.startsWith(UploadList::deletePrefix())
                             ? line.mid(UploadList::deletePrefix().size())
                             : UploadList::deletePrefix() + line);
    }
    // Opposite lines left on the list by earlier commands go before the new ones are added.
    list.remove(overtaken);
    list.add(lines);
}

} // namespace inkwick
