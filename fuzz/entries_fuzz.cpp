// SPDX-License-Identifier: GPL-3.0-or-later
// Published entries found on pages of any content, and corrected and deleted there. Whatever
// the page and the entry template hold, every entry found editable has its text inside its
// block and the blocks do not overlap; its text read for the editor and written back gives
// the page's bytes again; an update changes the page only between the text's ends, a deletion
// takes out only the block, and either leaves no journal and nothing outside its places.
//
// Input, in parts split by the bytes 01 02: the index page, "~blogentry.htm" (the shipped one
// when empty), the feed (none when empty), and the new text as UTF-8.
#include "core/PageText.h"
#include "core/TextFile.h"
#include "fuzz/FuzzBlog.h"
#include "fuzz/FuzzScratch.h"
#include "publish/EntryChange.h"
#include "publish/EntryShape.h"
#include "publish/PublishedEntries.h"
#include "publish/Transaction.h"

#include <QDir>

using namespace inkwick;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > (1 << 20))
        return 0;
    const QList<QByteArray> parts = fuzz::inputParts(fuzz::inputBytes(data, size), 4);
    fuzz::FuzzBlog blog;
    const QString index = QStringLiteral("index.php");
    blog.write(index, parts[0]);
    if (!parts[1].isEmpty())
        blog.write(QStringLiteral("~blogentry.htm"), parts[1]);
    else
        blog.write(QStringLiteral("~blogentry.htm"),
                   fileBytesOf(QStringLiteral("<!--New blog entry-->\r\n<article class=\"entry\" "
                                              "id=\"{bookmark}\">\r\n<h3 class=\"entry-date\">"
                                              "<a href=\"#{bookmark}\">{longdate}</a></h3>\r\n"
                                              "{blogentrytext}\r\n</article>\r\n")));
    if (!parts[2].isEmpty())
        blog.write(QStringLiteral("rss.xml"), parts[2]);
    blog.settings.SetValue(QStringLiteral("lastblogmonth"), QStringLiteral("2026_12"));
    const QByteArray page = parts[0];

    const QList<PublishedEntry> entries = PublishedEntries(blog.ctx).list();
    qsizetype lastEnd = 0;
    const PublishedEntry* chosen = nullptr;
    for (const PublishedEntry& e : entries) {
        FUZZ_REQUIRE(e.page == index, e.page);
        if (!e.editable())
            continue;
        FUZZ_REQUIRE(lastEnd <= e.blockFrom && e.blockFrom <= e.textFrom &&
                         e.textFrom <= e.textTo && e.textTo <= e.blockTo &&
                         e.blockTo <= page.size(),
                     e.anchor);
        lastEnd = e.blockTo;
        const QString text =
            EntryShape::typedText(QString::fromLatin1(page.mid(e.textFrom, e.textTo - e.textFrom)));
        FUZZ_REQUIRE(fileBytesOf(toPageText(text)) == page.mid(e.textFrom, e.textTo - e.textFrom),
                     text);
        if (!chosen)
            chosen = &e;
    }
    if (!chosen)
        return 0;

    const fuzz::FuzzScratch& scratch = fuzz::FuzzScratch::instance();
    const QString deleted = scratch.path(QStringLiteral("deleted"));
    EntryChange change(blog.ctx, deleted, {});
    const std::optional<QString> opened = change.open(*chosen);
    FUZZ_REQUIRE(opened.has_value(), blog.ui.messageTexts().join('|'));
    const QString text = QString::fromUtf8(parts[3]);
    const QMap<QString, QByteArray> before = blog.tree();
    if (change.update(*chosen, *opened, text)) {
        const QByteArray after = blog.read(index);
        FUZZ_REQUIRE(after.startsWith(page.left(chosen->textFrom)) &&
                         after.endsWith(page.mid(chosen->textTo)) &&
                         after.mid(chosen->textFrom, after.size() - page.size() + chosen->textTo -
                                                         chosen->textFrom) ==
                             fileBytesOf(toPageText(text)),
                     QString::fromLatin1(after.left(2000)));
    } else {
        FUZZ_REQUIRE(!blog.ui.messages.isEmpty());
        FUZZ_REQUIRE(blog.tree() == before);
    }
    FUZZ_REQUIRE(!QFile::exists(blog.path(Transaction::journalLeaf())));

    // The same entry, from the page as it stands, deleted.
    const QByteArray current = blog.read(index);
    blog.ui.messageAnswers.push_back(MsgResult::Yes);
    for (const PublishedEntry& e : PublishedEntries(blog.ctx).list()) {
        if (e.anchor != chosen->anchor || e.occurrence != chosen->occurrence || !e.editable())
            continue;
        if (change.remove(e)) {
            FUZZ_REQUIRE(blog.read(index) == current.left(e.blockFrom) + current.mid(e.blockTo));
            FUZZ_REQUIRE(QDir(deleted).entryList(QDir::Files).size() == 1);
        }
        break;
    }
    FUZZ_REQUIRE(!QFile::exists(blog.path(Transaction::journalLeaf())));
    const QStringList outside =
        QDir(scratch.path(QString()))
            .entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    for (const QString& leaf : outside)
        FUZZ_REQUIRE(leaf == QLatin1String("blog") || leaf == QLatin1String("deleted"), leaf);
    QDir(deleted).removeRecursively();
    return 0;
}
