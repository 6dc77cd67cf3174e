// SPDX-License-Identifier: GPL-3.0-or-later
// Add Entry to Blog merging an entry into index pages and templates of any content, at the
// entry marker and the last-updated stamp. Whatever the pages hold, the entry is either
// published into the index page with every older entry kept byte for byte and nothing of it
// that XML forbids, or refused with a message and the pages as they were; nothing is written
// outside the blog folder.
//
// Input, in parts split by the bytes 01 02: the index page (none when empty), the entry as
// UTF-8, "~index.php" and "~blogentry.htm" (the shipped ones when empty), the month the
// settings file names ("2026_12", the entry's own month, when empty), and the pages'
// extension ("php" when empty; any other makes static pages).
#include "core/BlogPath.h"
#include "fuzz/FuzzBlog.h"
#include "fuzz/FuzzScratch.h"
#include "publish/AddEntry.h"

#include <QDir>
#include <QRegularExpression>

using namespace inkwick;

namespace {

const QByteArray entryMarker = "<!--New blog entry-->";
const QString sentinel = QStringLiteral("FUZZ-ENTRY-SENTINEL");

// Text that XML 1.0 forbids, as a byte or as a numeric character reference: controls other
// than tab, CR and LF, U+FFFE and U+FFFF, and surrogates.
bool forbiddenCode(quint32 c) {
    return (c < 0x20 && c != 0x09 && c != 0x0A && c != 0x0D) || (c >= 0xD800 && c <= 0xDFFF) ||
           c == 0xFFFE || c == 0xFFFF;
}

bool hasForbiddenText(const QByteArray& page) {
    for (qsizetype i = 0; i < page.size(); ++i) {
        if (forbiddenCode(quint8(page[i])))
            return true;
        if (page[i] == '&' && i + 2 < page.size() && page[i + 1] == '#') {
            qsizetype j = i + 2;
            quint64 code = 0;
            while (j < page.size() && page[j] >= '0' && page[j] <= '9' && code < 0x110000)
                code = code * 10 + quint64(page[j++] - '0');
            if (j > i + 2 && j < page.size() && page[j] == ';' && forbiddenCode(quint32(code)))
                return true;
        }
    }
    return false;
}

// The page with what stands between each pair of last-updated markers left out: the stamp
// is renewed wherever its markers stand, also behind the entry's place.
QByteArray withoutStamps(const QByteArray& page) {
    static const QByteArray open = "<!--lastupdated-->";
    static const QByteArray close = "<!--/lastupdated-->";
    QByteArray out;
    qsizetype from = 0;
    for (qsizetype p = page.indexOf(open); p >= 0; p = page.indexOf(open, from)) {
        const qsizetype q = page.indexOf(close, p + open.size());
        if (q < 0)
            break;
        out += page.mid(from, p + open.size() - from);
        from = q;
    }
    return out + page.mid(from);
}

QString show(const QByteArray& bytes) {
    return QString::fromLatin1(bytes.left(2000));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QList<QByteArray> parts = fuzz::inputParts(fuzz::inputBytes(data, size), 6);
    fuzz::FuzzBlog blog;
    if (!parts[5].isEmpty())
        blog.values.ext = QString::fromUtf8(parts[5]);
    const QString index = blog.values.indx + QLatin1Char('.') + blog.values.ext;
    const QByteArray oldIndex = parts[0];
    // An extension that makes no file name ("a/b", or too long a name) gets no page; Add
    // Entry must refuse it.
    if (!oldIndex.isEmpty() && BlogPath::isLeaf(index))
        (void)blog.tryWrite(index, oldIndex);
    if (!parts[2].isEmpty())
        blog.write(QStringLiteral("~index.php"), parts[2]);
    if (!parts[3].isEmpty())
        blog.write(QStringLiteral("~blogentry.htm"), parts[3]);
    const QString storedMonth =
        parts[4].isEmpty() ? blog.session.blogmonth : QString::fromUtf8(parts[4]);
    blog.settings.SetValue(AddEntry::lastBlogMonthKey(), storedMonth);
    const QMap<QString, QByteArray> before = blog.tree();

    AddEntry add(blog.ctx, {}, [&blog] { blog.settings.SaveFile(blog.values.datfile); });
    const AddEntryResult result =
        add.run(QString::fromUtf8(parts[1]) + QStringLiteral("\r\n") + sentinel);

    // Nothing lands beside the blog folder: only the folder and the settings file are there.
    const QStringList outside =
        QDir(fuzz::FuzzScratch::instance().path(QString()))
            .entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    for (const QString& leaf : outside)
        FUZZ_REQUIRE(leaf == QLatin1String("blog") || leaf == QLatin1String("Inkwick.dat"), leaf);

    const QMap<QString, QByteArray> after = blog.tree();
    fuzz::note(QStringLiteral("published: %1; files: %2; messages: %3")
                   .arg(result.published)
                   .arg(QStringList(after.keys()).join(QLatin1Char(' ')),
                        blog.ui.messageTexts().join(QLatin1Char('|'))));
    if (!result.published) {
        FUZZ_REQUIRE(!blog.ui.messages.isEmpty());
        // The pages stay as they were; only missing templates may have been copied in.
        for (auto it = before.begin(); it != before.end(); ++it)
            FUZZ_REQUIRE(after.value(it.key()) == it.value(), it.key());
        return 0;
    }

    const QByteArray newIndex = after.value(index);
    FUZZ_REQUIRE(newIndex.contains(sentinel.toLatin1()), show(newIndex));
    // What the writer typed reaches the page only as text XML allows; the pages' own bytes
    // are theirs.
    if (!hasForbiddenText(oldIndex) && !hasForbiddenText(parts[2]) && !hasForbiddenText(parts[3]))
        FUZZ_REQUIRE(!hasForbiddenText(newIndex), show(newIndex));
    const bool sameMonth = storedMonth == blog.session.blogmonth;
    // Static pages get the header, navigation and footer written into them, old ones too:
    // their bytes are compared only in the php form, where nothing but the entry goes in.
    if (blog.values.ext != QLatin1String("php"))
        return 0;
    if (!oldIndex.isEmpty() && sameMonth && oldIndex.count(entryMarker) == 1) {
        // Merged into the page: what stood behind the marker are the older entries, kept
        // but for the stamps between their markers.
        const QByteArray older =
            withoutStamps(oldIndex.mid(oldIndex.indexOf(entryMarker) + entryMarker.size()));
        FUZZ_REQUIRE(withoutStamps(newIndex).contains(older),
                     show(oldIndex) + QStringLiteral("\n=====\n") + show(newIndex));
    }
    static const QRegularExpression plainMonth(QStringLiteral("^\\d{4}_\\d{2}$"));
    if (!oldIndex.isEmpty() && !sameMonth && plainMonth.match(storedMonth).hasMatch()) {
        // A new month: the old index page is the stored month's archive, unchanged.
        const QString archive = storedMonth + QLatin1Char('.') + blog.values.ext;
        FUZZ_REQUIRE(after.value(archive) == oldIndex, archive);
    }
    return 0;
}
