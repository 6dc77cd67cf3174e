// SPDX-License-Identifier: GPL-3.0-or-later
#include "settings/SettingsFile.h"
#include "core/FileError.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLocale>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace inkwick;

namespace {

// Checks a settings store by its effect on real files: values set in one store are saved, then
// read back through a second store or as raw bytes. Other tests cover defaults, numbered lists,
// damaged files that are moved aside and saves that fail. googletest builds a new fixture for each
// test, so every test has its own temporary folder and no files carry over.
class SettingsFileTest : public ::testing::Test {
protected:
    // The default locale belongs to the whole process. TearDown runs even when a fatal assertion
    // ended the test early, so a changed locale cannot reach the next test.
    void TearDown() override { QLocale::setDefault(QLocale::c()); }

    // An ASSERT macro needs a function that returns void, so a failed open is recorded with EXPECT
    // and the caller gets empty bytes.
    static QByteArray bytesOf(const QString& file) {
        QFile f(file);
        EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << file.toStdString();
        return f.readAll();
    }
    static void putBytes(const QString& file, const QByteArray& bytes) {
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        ASSERT_EQ(f.write(bytes), bytes.size());
    }
    QStringList brokenCopies() const {
        return QDir(dir.path()).entryList({"Inkwick.dat.broken-*"}, QDir::Files, QDir::Name);
    }

    // Declared before datfile, whose initializer uses it: members are initialized in order of
    // declaration.
    QTemporaryDir dir;
    const QString datfile = dir.filePath("Inkwick.dat");
};

TEST_F(SettingsFileTest, MissingFileGivesAnEmptyStoreAndCreatesNothing) {
    SettingsFile store;
    // Left in the store on purpose: loading must empty it, not merge into it, even when there is
    // no file.
    store.SetValue("left", "over");
    store.LoadFile(datfile);
    EXPECT_TRUE(store.values().isEmpty());
    EXPECT_TRUE(store.brokenCopy().isEmpty());
    EXPECT_FALSE(QFile::exists(datfile));
}

TEST_F(SettingsFileTest, EveryKindOfValueReadsBackAsTextInAnyLocale) {
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany)); // decimal comma
    const QString title = QStringLiteral("Tom & Jerry's <\"News\"> \u4E2D\u6587 \U0001F600");

    SettingsFile store;
    store.SetValue("RSSTitle", title);
    store.SetValue("FontBold", true);
    store.SetValue("FontItalic", false);
    store.SetValue("low", qint16(-32768));
    store.SetValue("BackColour", qint32(-2147483643));
    store.SetValue("FontSize", 10.5f);
    // 0.1f widened to double is about 0.1000000015, so getting "0.1" back needs a conversion at
    // float precision.
    store.SetValue("tenth", 0.1f);
    store.SetValue("whole", 12.0f);
    store.SetValue("large", 1e8f); // no exponent form, large or small
    store.SetValue("small", 1e-5f);
    // Pasted from a file that began with a byte order mark: it stays, in a key too.
    store.SetValue(QStringLiteral("\uFEFFmarked"), QStringLiteral("\uFEFFMy blog \uFEFF"));
    store.SetValue("RSSTitle", title); // replaces, does not add
    store.SaveFile(datfile);

    SettingsFile loaded;
    loaded.LoadFile(datfile);
    const QMap<QString, QString> expected{
        {"RSSTitle", title},
        {"FontBold", "True"},
        {"FontItalic", "False"},
        {"low", "-32768"},
        {"BackColour", "-2147483643"},
        {"FontSize", "10.5"},
        {"tenth", "0.1"},
        {"whole", "12"},
        {"large", "100000000"},
        {"small", "0.00001"},
        {QStringLiteral("\uFEFFmarked"), QStringLiteral("\uFEFFMy blog \uFEFF")}};
    EXPECT_EQ(loaded.values(), expected);

    // On disk: one JSON object of texts in UTF-8.
    const QByteArray raw = bytesOf(datfile);
    EXPECT_TRUE(raw.contains(QStringLiteral("\u4E2D\u6587").toUtf8()));
    // Numbers are stored as quoted texts too, the same rule by which a bare 20 counts as damage in
    // the test of damaged files.
    EXPECT_TRUE(QJsonDocument::fromJson(raw).object().value("FontSize").isString());
}

TEST_F(SettingsFileTest, GetValueGivesTheDefaultOnlyForAnAbsentKey) {
    SettingsFile store;
    // Present but empty: the stored empty text wins over the default "php".
    store.SetValue("ext", "");
    EXPECT_EQ(store.GetValue("ext", QStringLiteral("php")), QString());
    EXPECT_EQ(store.GetValue("index", QStringLiteral("index")), QStringLiteral("index"));
    EXPECT_EQ(store.GetValue("PicSizeIndex", qint16(0)), QStringLiteral("0"));
    EXPECT_EQ(store.GetValue("PicSizeIndex", qint16(-1)), QStringLiteral("-1"));
    EXPECT_TRUE(store.GetValue("blog").isEmpty());
}

TEST_F(SettingsFileTest, ListSequenceReplacesTheWholeOldList) {
    SettingsFile store;
    store.SetValue("Uploads", "5");
    // Five old items against two new ones: without clearing, Upload3 to Upload5 would outlive the
    // new list.
    for (int i = 1; i <= 5; ++i)
        store.SetValue("Upload" + QString::number(i), "old" + QString::number(i));
    store.SetValue("UploadFolder", "kept"); // not an item: no number follows the prefix
    store.SetValue("Uploads2", "kept");

    store.ClearList("Uploads", "Upload");
    EXPECT_FALSE(store.contains("Uploads"));
    store.SetValue("Uploads", "0");
    for (const char* item : {"rss.xml", "index.php"}) {
        // The count goes up first, as SetListItem takes no index and files the item under the
        // current count: 1 gives Upload1, then 2 gives Upload2.
        store.IncrementValue("Uploads");
        store.SetListItem("Uploads", "Upload", item);
    }
    const QMap<QString, QString> expected{{"Uploads", "2"},
                                          {"Upload1", "rss.xml"},
                                          {"Upload2", "index.php"},
                                          {"UploadFolder", "kept"},
                                          {"Uploads2", "kept"}};
    EXPECT_EQ(store.values(), expected);

    store.IncrementValue("fresh"); // an absent count starts from 0
    EXPECT_EQ(store.GetValue("fresh"), QStringLiteral("1"));
}

TEST_F(SettingsFileTest, DamagedFileIsKeptAsideByteIdenticalAndTheStoreStartsEmpty) {
    // Each with the reason the person is told.
    const std::pair<QByteArray, const char*> cases[] = {
        {"{\"blog\": \"/home/me/blo", "unterminated string at byte 23"},
        {"blog=/home/me/blog\r\next=php\r\n", "illegal value at byte 1"},
        {"{\"blog\": \"/b\", \"RSSEntries\": 20}", "the value of 'RSSEntries' is not a text"},
        {"[\"blog\"]", "it holds no JSON object"},
        {"{\"blog\": \"\xff\xfe\"}", "invalid UTF8 string at byte 10"},
    };
    QList<QByteArray> damaged;
    for (const auto& [bytes, reason] : cases) {
        damaged << bytes;
        SCOPED_TRACE(bytes.toStdString());
        // This removes the folder as well as its files, so mkpath has to make it again. Without
        // it, copies from earlier cases would upset the count of one below.
        QDir(dir.path()).removeRecursively();
        QDir().mkpath(dir.path());
        putBytes(datfile, bytes);

        SettingsFile store;
        store.LoadFile(datfile);
        EXPECT_TRUE(store.values().isEmpty());
        // Fatal, because first() on the next line needs a list that is not empty.
        ASSERT_EQ(brokenCopies().size(), 1);
        EXPECT_EQ(store.brokenCopy(), dir.filePath(brokenCopies().first()));
        EXPECT_TRUE(store.brokenReason().startsWith(QLatin1String(reason)))
            << store.brokenReason().toStdString();
        // The damaged file was moved, not copied, so its name is free for the save below.
        EXPECT_FALSE(QFile::exists(datfile));

        store.SetValue("ext", "htm");
        store.SaveFile(datfile); // the next save leaves the copy alone
        EXPECT_EQ(bytesOf(store.brokenCopy()), bytes);
    }

    // Damaged again within the same second: the earlier copy is not overwritten.
    const QString first = dir.filePath(brokenCopies().first());
    // The last case leaves its folder in place, with its copy and the newly saved file, so this
    // damage is the second one there. That is also why the first copy is compared with damaged[4],
    // the fifth case.
    putBytes(datfile, "again");
    SettingsFile store;
    store.LoadFile(datfile);
    EXPECT_EQ(brokenCopies().size(), 2);
    EXPECT_NE(store.brokenCopy(), first);
    EXPECT_EQ(bytesOf(first), damaged[4]);
    EXPECT_EQ(bytesOf(store.brokenCopy()), QByteArray("again"));
}

TEST_F(SettingsFileTest, FailedSaveNamesTheFileAndKeepsTheOldOne) {
    SettingsFile store;
    store.SetValue("ext", "php");
    store.SaveFile(datfile);
    const QByteArray before = bytesOf(datfile);

    const QString nowhere = dir.filePath("gone/Inkwick.dat");
    try {
        store.SaveFile(nowhere);
        ADD_FAILURE() << "saved into a folder that does not exist";
    } catch (const FileError& e) {
        EXPECT_EQ(e.file(), nowhere);
        EXPECT_FALSE(e.reason().isEmpty());
    }
    // A folder already holds the name, so no file can be put in its place.
    ASSERT_TRUE(QDir(dir.path()).mkdir("folder.dat"));
    EXPECT_THROW(store.SaveFile(dir.filePath("folder.dat")), FileError);
    EXPECT_EQ(bytesOf(datfile), before);
}

} // namespace
