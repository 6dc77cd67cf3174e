// SPDX-License-Identifier: GPL-3.0-or-later
// The generated blog checked by the real tools: PHP's own syntax check, PHP's built-in web
// server serving the blog folder, and the Nu HTML checker on the pages as they are served.
// A missing tool skips these tests with a loud message, except in CI, where it fails them.
#include "PagesFixture.h"
#include "editor/HtmlCheck.h"
#include "publish/AddEntry.h"
#include "publish/EntryDates.h"
#include "publish/FeedOptions.h"
#include "publish/PreviewPage.h"
#include "publish/RssFeed.h"
#include "publish/Sitemap.h"
#include "publish/tests/FeedReader.h"
#include "testsupport/MemoryEntryBox.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QSet>
#include <QStandardPaths>
#include <QTcpServer>
#include <QTcpSocket>
#include <QThread>
#include <QUrl>
#include <functional>
#include <optional>

namespace inkwick {
namespace {

struct ToolRun {
    int exitCode = -1;
    QString output; // standard output and error together
};

// Runs a tool to its end, bounded in time.
ToolRun runTool(const QString& program, const QStringList& args, int timeoutMs = 30000) {
    QProcess p;
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(program, args);
    if (!p.waitForStarted(5000))
        return {-1, QStringLiteral("could not start %1: %2").arg(program, p.errorString())};
    if (!p.waitForFinished(timeoutMs)) {
        p.kill();
        p.waitForFinished(2000);
        return {-1, QStringLiteral("%1 did not finish in %2 ms").arg(program).arg(timeoutMs)};
    }
    const int code = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    return {code, QString::fromUtf8(p.readAll())};
}

struct Reply {
    int status = 0;
    QString location;
    QByteArray body;
};

// One plain HTTP/1.0 GET, so redirects are seen rather than followed.
std::optional<Reply> httpGet(quint16 port, const QString& target) {
    QTcpSocket socket;
    socket.connectToHost(QHostAddress::LocalHost, port);
    if (!socket.waitForConnected(2000))
        return std::nullopt;
    socket.write("GET " + target.toUtf8() + " HTTP/1.0\r\nHost: 127.0.0.1\r\n\r\n");
    QByteArray bytes;
    QElapsedTimer timer;
    timer.start();
    while (socket.state() == QAbstractSocket::ConnectedState && timer.elapsed() < 10000) {
        socket.waitForReadyRead(500);
        bytes += socket.readAll();
    }
    bytes += socket.readAll();
    const qsizetype split = bytes.indexOf("\r\n\r\n");
    if (split < 0)
        return std::nullopt;
    Reply reply;
    const QList<QByteArray> head = bytes.left(split).split('\n');
    const QList<QByteArray> statusLine = head.value(0).split(' ');
    reply.status = statusLine.value(1).toInt();
    for (const QByteArray& line : head) {
        if (line.toLower().startsWith("location:"))
            reply.location = QString::fromLatin1(line.mid(9).trimmed());
    }
    reply.body = bytes.mid(split + 4);
    return reply;
}

quint16 freePort() {
    QTcpServer probe; // the system's choice of a free port
    return probe.listen(QHostAddress::LocalHost, 0) ? probe.serverPort() : 0;
}

// A web server started as a child on 127.0.0.1 (PHP's built-in one, or Python's plain one),
// stopped when this goes. Without a port given it takes a free one, trying again when the
// port was taken meanwhile.
class LocalServer {
public:
    LocalServer(const QString& program, const std::function<QStringList(quint16)>& args,
                quint16 port = 0) {
        for (int attempt = 0; attempt < 3 && !m_ready; ++attempt) {
            m_port = port ? port : freePort();
            if (!m_port)
                return;
            m_process.setProcessChannelMode(QProcess::MergedChannels);
            m_process.start(program, args(m_port));
            if (!m_process.waitForStarted(5000))
                return;
            QElapsedTimer timer;
            timer.start();
            while (timer.elapsed() < 10000 && m_process.state() == QProcess::Running) {
                QTcpSocket s;
                s.connectToHost(QHostAddress::LocalHost, m_port);
                if (s.waitForConnected(200)) {
                    m_ready = true;
                    break;
                }
                QThread::msleep(50);
            }
            if (!m_ready)
                stop();
            if (port)
                return;
        }
    }
    ~LocalServer() { stop(); }
    LocalServer(const LocalServer&) = delete;
    LocalServer& operator=(const LocalServer&) = delete;

    bool ready() const { return m_ready; }
    quint16 port() const { return m_port; }
    QString log() { return QString::fromUtf8(m_process.readAll()); }

private:
    void stop() {
        if (m_process.state() != QProcess::NotRunning) {
            m_process.terminate();
            if (!m_process.waitForFinished(3000)) {
                m_process.kill();
                m_process.waitForFinished(3000);
            }
        }
    }

    QProcess m_process;
    quint16 m_port = 0;
    bool m_ready = false;
};

class RealPartsTest : public test::PagesFixture {
public:
    void SetUp() override {
        php = QStandardPaths::findExecutable("php");
        java = QStandardPaths::findExecutable("java");
        QStringList missing;
        if (php.isEmpty())
            missing << "php (Debian php-cli)";
        if (java.isEmpty())
            missing << "java (Debian openjdk-17-jre-headless)";
        if (!QFileInfo::exists(vnu))
            missing << vnu + " (scripts/install-deps runs npm ci in tools/htmlcheck)";
        if (missing.isEmpty())
            return;
        const std::string what =
            "REAL-PART CHECKS NOT RUN, missing: " + missing.join(", ").toStdString();
        if (qEnvironmentVariableIsSet("CI"))
            FAIL() << what;
        std::fprintf(stderr, "\n*** %s ***\n\n", what.c_str());
        GTEST_SKIP() << what;
    }

    // Publishes an entry begun on the given day, as one run of the program would.
    void publish(int y, int m, int d, const QString& entry) {
        clock.set(QDateTime(QDate(y, m, d), QTime(20, 15, 0)));
        test::MemoryEntryBox box;
        EntryDates(context).New(box, {});
        AddEntry add(context, {}, [] {});
        const AddEntryResult result = add.run(entry);
        ASSERT_TRUE(result.published) << ui.messageTexts().join("\n").toStdString();
    }

    // The checker's errors for the files; empty when they pass.
    QString checkerErrors(const QStringList& files) {
        const ToolRun r = runTool(java, QStringList{"-jar", vnu, "--errors-only"} + files, 120000);
        if (r.exitCode == 0 && r.output.trimmed().isEmpty())
            return QString();
        return QStringLiteral("exit %1:\n%2").arg(r.exitCode).arg(r.output);
    }

    void fixedBlogIsValid(const QString& ext, FeedOptions feedOptions);

    QString php;
    QString java;
    const QString vnu = QStringLiteral(INKWICK_VNU_JAR);
};

TEST_F(RealPartsTest, NewMonthBlogLintsServesAndValidates) {
    values.blogfolurl = "https://blog.example.org";
    values.rsstitle = "Field notes";
    publish(2026, 11, 12,
            QString::fromUtf8("<h4>Frost</h4>\r\n<p>The first \u201cproper\u201d frost \u2013 "
                              "caf\u00e9 closed \U0001F600.</p>"));
    publish(2026, 11, 30, "<h4>Leaves</h4>\r\n<p>All down now.</p>");
    publish(2026, 12, 17,
            "<h4>Snow</h4>\r\n<p>Snow at last, see <a href=\"2026_11.php\">November</a>.</p>");

    // The feed reads back as the three entries, newest first, the November ones now
    // linking to their archive page.
    const QByteArray rss = get("rss.xml");
    const test::ParsedFeed feed = test::parseFeed(rss);
    ASSERT_TRUE(feed.wellFormed) << feed.error.toStdString();
    EXPECT_TRUE(test::isAscii(rss));
    EXPECT_EQ(feed.titles(),
              QStringList({"Thursday 17th December 2026", "Monday 30th November 2026",
                           "Thursday 12th November 2026"}));
    EXPECT_TRUE(feed.guidsUnique());
    ASSERT_EQ(feed.items.size(), 3);
    EXPECT_EQ(feed.items[0].link, "https://blog.example.org/index.php#thursday_17th_december_2026");
    EXPECT_EQ(feed.items[2].link,
              "https://blog.example.org/2026_11.php#thursday_12th_november_2026");

    // Every page PHP would run is valid PHP.
    const QStringList pages = QDir(dir.path()).entryList({"*.php"}, QDir::Files);
    for (const char* leaf : {"index.php", "2026_11.php", "2026_12.php", "header.php", "footer.php"})
        EXPECT_TRUE(pages.contains(leaf)) << leaf;
    for (const QString& leaf : pages) {
        const ToolRun lint = runTool(php, {"-l", path(leaf)});
        EXPECT_EQ(lint.exitCode, 0) << leaf.toStdString() << ": " << lint.output.toStdString();
    }

    LocalServer server(php, [&](quint16 port) {
        return QStringList{"-S", QStringLiteral("127.0.0.1:%1").arg(port), "-t", dir.path()};
    });
    ASSERT_TRUE(server.ready()) << server.log().toStdString();

    const std::optional<Reply> index = httpGet(server.port(), "/");
    ASSERT_TRUE(index) << "no reply for /";
    EXPECT_EQ(index->status, 200);
    const QByteArray& page = index->body;
    EXPECT_TRUE(page.contains("<header class=\"site-header\">")) << page.constData();
    EXPECT_TRUE(page.contains("Field notes"));
    EXPECT_TRUE(page.contains("<a href=\"rss.xml\"><img src=\"rss.png\" alt=\"Subscribe\">"));
    EXPECT_TRUE(page.contains("<p><a href=\".\">Current Month</a></p>"));
    EXPECT_TRUE(page.contains("<p><a href=\"2026_11.php\">November</a></p>"));
    EXPECT_TRUE(page.contains("<p>Snow at last"));
    EXPECT_FALSE(page.contains("All down now"));
    EXPECT_TRUE(page.contains("<footer class=\"site-footer\">"));
    EXPECT_FALSE(page.contains("<?php"));

    const std::optional<Reply> archive = httpGet(server.port(), "/2026_11.php");
    ASSERT_TRUE(archive);
    EXPECT_EQ(archive->status, 200);
    EXPECT_TRUE(archive->body.contains("All down now"));
    EXPECT_TRUE(archive->body.contains("&#8220;proper&#8221; frost &#8211; caf&#233;"));
    EXPECT_LT(archive->body.indexOf("All down now"), archive->body.indexOf("proper"))
        << "newest entry first";
    EXPECT_TRUE(archive->body.contains("<header class=\"site-header\">"));

    const std::optional<Reply> current = httpGet(server.port(), "/2026_12.php");
    ASSERT_TRUE(current);
    EXPECT_EQ(current->status, 302);
    EXPECT_EQ(current->location, "index.php");

    // The pages as served, and the preview page, pass the HTML checker.
    QTemporaryDir served;
    QStringList files;
    for (const auto& [leaf, body] :
         {std::pair{"index.html", index->body}, std::pair{"2026_11.html", archive->body}}) {
        QFile f(served.filePath(leaf));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(body);
        files << f.fileName();
    }
    values.css = path("blog.css");
    PreviewPage(context).write(
        QString::fromUtf8("<h4>Draft</h4>\r\n<p>\u00e9 \u2013 <b>bold</b></p>"));
    files << path("temp.htm");
    for (const QString& file : files) {
        const QByteArray bytes = bytesOf(file);
        EXPECT_TRUE(std::all_of(bytes.begin(), bytes.end(), [](char c) { return (c & 0x80) == 0; }))
            << file.toStdString();
    }
    const QString errors = checkerErrors(files);
    EXPECT_TRUE(errors.isEmpty()) << errors.toStdString();
    // The pages made from our own templates give no warning either (the preview page, which
    // shows the entry alone, is not one of them).
    const ToolRun checked = runTool(java, QStringList{"-jar", vnu} + files.mid(0, 2), 120000);
    EXPECT_EQ(checked.exitCode, 0) << checked.output.toStdString();
    EXPECT_TRUE(checked.output.trimmed().isEmpty()) << checked.output.toStdString();
}

// Every address the page names in href, src or a refresh.
QStringList addressesIn(const QByteArray& page) {
    static const QRegularExpression attr(QStringLiteral(
        "(?:href|src)=\"([^\"]*)\"|http-equiv=\"refresh\" content=\"0; url=([^\"]*)\""));
    QStringList found;
    for (auto it = attr.globalMatch(QString::fromLatin1(page)); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        found << (m.captured(1).isEmpty() ? m.captured(2) : m.captured(1));
    }
    return found;
}

bool hasAnchor(const QByteArray& page, const QString& id) {
    return page.contains("id=\"" + id.toLatin1() + '"');
}

TEST_F(RealPartsTest, StaticBlogWorksOnAPlainServerAndInARealFeedClient) {
    const QString python = QStringLiteral("/usr/bin/python3");
    if (runTool(python, {"-c", "import feedparser"}).exitCode != 0) {
        const std::string what = "REAL-PART CHECKS NOT RUN, missing: python3-feedparser";
        if (qEnvironmentVariableIsSet("CI"))
            FAIL() << what;
        GTEST_SKIP() << what;
    }
    // The blog's address is the plain server's, so feed links can be followed.
    const quint16 port = freePort();
    ASSERT_NE(port, 0);
    values.blogfolurl = QStringLiteral("http://127.0.0.1:%1").arg(port);
    values.rsstitle = "Field notes";
    values.ext = "htm";
    values.rssentries = 3;

    // Long enough to be cut in the feed with its <p> and <i> (and perhaps a <b>) open.
    QString longEntry = "<p><i>Long walk: ";
    for (int i = 0; i < 60; ++i)
        longEntry += QStringLiteral("step %1, <b>on</b> and ").arg(i);
    longEntry += "home.</i></p>";
    publish(2026, 10, 14, longEntry);
    publish(2026, 11, 12,
            QString::fromUtf8("<p>The \u201cproper\u201d frost \u2013 caf\u00e9 \U0001F600, "
                              "<a href=\"https://example.org/s?q=caf%C3%A9&amp;lang=de\">"
                              "searched</a>.</p>"));
    publish(2026, 11, 12,
            "<p>Later that day, see <a href=\"2026_10.htm#wednesday_14th_october_2026\">"
            "October</a>.</p>");
    publish(2026, 12, 17, "<p>Snow.</p>");
    publish(2026, 12, 17, "<p>More snow.</p>");
    publish(2027, 1, 2, "<p>New year.</p>");
    // The hidden items are shown again.
    values.rssentries = 10;
    ASSERT_TRUE(RssFeed(context).GenXML());

    LocalServer server(
        python,
        [&](quint16 p) {
            return QStringList{"-m",        "http.server",      "--bind",
                               "127.0.0.1", QString::number(p), "--directory",
                               dir.path()};
        },
        port);
    ASSERT_TRUE(server.ready()) << server.log().toStdString();

    // Every link from the front page on, to every month and back, and every feed item.
    const QUrl base(values.blogfolurl + "/");
    QMap<QString, QByteArray> pages; // path -> body
    // The current month's archive name is reached by the writer's own links.
    QStringList queue{"/", "/2027_01.htm"};
    QList<QUrl> anchored;
    const test::ParsedFeed feed = test::parseFeed(get("rss.xml"));
    ASSERT_EQ(feed.items.size(), 6);
    for (const test::FeedItem& item : feed.items) {
        queue << QUrl(item.link).path();
        anchored << QUrl(item.link);
    }
    while (!queue.isEmpty()) {
        const QString target = queue.takeFirst();
        if (pages.contains(target))
            continue;
        const std::optional<Reply> reply = httpGet(port, target);
        ASSERT_TRUE(reply) << target.toStdString();
        ASSERT_EQ(reply->status, 200) << target.toStdString();
        pages.insert(target, reply->body);
        if (!target.endsWith('/') && !target.endsWith(".htm"))
            continue;
        EXPECT_FALSE(reply->body.contains("<?php")) << target.toStdString();
        for (const QString& address : addressesIn(reply->body)) {
            const QUrl url = base.resolved(QUrl(target)).resolved(QUrl(address));
            if (url.host() != base.host() || url.port() != base.port())
                continue; // the writer's links elsewhere
            queue << url.path();
            if (url.hasFragment())
                anchored << url;
        }
    }
    for (const char* leaf : {"/", "/2026_10.htm", "/2026_11.htm", "/2026_12.htm", "/2027_01.htm",
                             "/blog.css", "/rss.png", "/rss.xml"})
        EXPECT_TRUE(pages.contains(leaf)) << leaf;
    for (const QUrl& url : anchored) {
        const QString path = url.path() == "/" ? "/index.htm" : url.path();
        const QByteArray body = pages.value(path, httpGet(port, path).value_or(Reply{}).body);
        EXPECT_TRUE(hasAnchor(body, url.fragment())) << url.toString().toStdString();
    }
    const QByteArray front = pages.value("/");
    EXPECT_TRUE(front.contains("<header class=\"site-header\">"));
    EXPECT_TRUE(front.contains("<p><a href=\"2026_10.htm\">October</a></p>"));
    EXPECT_TRUE(front.contains("<footer class=\"site-footer\">"));

    // A real feed client reads it whole.
    const ToolRun client = runTool(
        python, {QStringLiteral(INKWICK_TEST_SOURCE_DIR) + "/check_feed.py", path("rss.xml"),
                 dir.path(), values.blogfolurl, values.blogfolurl + "/rss.xml", "6"});
    EXPECT_EQ(client.exitCode, 0) << client.output.toStdString();

    // Every page, as served, passes the HTML checker, warnings included.
    QTemporaryDir served;
    QStringList files;
    for (auto it = pages.begin(); it != pages.end(); ++it) {
        if (!it.key().endsWith('/') && !it.key().endsWith(".htm"))
            continue;
        QFile f(served.filePath(it.key() == "/" ? "front.html" : it.key().mid(1) + "l"));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(it.value());
        files << f.fileName();
    }
    EXPECT_EQ(files.size(), 6); // the front page, index.htm, four month pages
    const ToolRun checked = runTool(java, QStringList{"-jar", vnu} + files, 120000);
    EXPECT_EQ(checked.exitCode, 0) << checked.output.toStdString();
    EXPECT_TRUE(checked.output.trimmed().isEmpty()) << checked.output.toStdString();
}

TEST_F(RealPartsTest, FrontPageLinksReachARenamedIndexPageOnAPlainServer) {
    // A plain host serves "journal.htm" only when asked for it by name: the folder itself
    // gives a listing of every file in it, the templates too.
    const quint16 port = freePort();
    ASSERT_NE(port, 0);
    values.blogfolurl = QStringLiteral("http://127.0.0.1:%1").arg(port);
    values.ext = "htm";
    values.indx = "journal";
    values.rsstitle = "Field notes";
    publish(2026, 10, 14, "<p>October.</p>");
    publish(2026, 11, 12, "<p>November.</p>");
    publish(2026, 12, 3, "<p>December.</p>");
    publish(2026, 12, 17, "<p>Later in December.</p>");

    LocalServer server(
        QStringLiteral("/usr/bin/python3"),
        [&](quint16 p) {
            return QStringList{"-m",        "http.server",      "--bind",
                               "127.0.0.1", QString::number(p), "--directory",
                               dir.path()};
        },
        port);
    ASSERT_TRUE(server.ready()) << server.log().toStdString();
    const std::optional<Reply> front = httpGet(server.port(), "/journal.htm");
    ASSERT_TRUE(front && front->status == 200);
    ASSERT_TRUE(front->body.contains("<p>Later in December.</p>"));

    // The links that stand for the front page: the site title, "Current Month", and the
    // current month's page, which sends readers on.
    static const QRegularExpression frontLinks(QStringLiteral(
        "class=\"site-title\"><a href=\"([^\"]*)\"|<a href=\"([^\"]*)\">Current Month<|"
        "http-equiv=\"refresh\" content=\"0; url=([^\"]*)\""));
    const QUrl base(QStringLiteral("http://127.0.0.1:%1/").arg(server.port()));
    const QStringList pages{"journal.htm", "2026_10.htm", "2026_11.htm", "2026_12.htm"};
    for (const QString& leaf : pages) {
        SCOPED_TRACE(leaf.toStdString());
        const std::optional<Reply> page = httpGet(server.port(), "/" + leaf);
        ASSERT_TRUE(page && page->status == 200);
        QStringList found;
        for (auto it = frontLinks.globalMatch(QString::fromLatin1(page->body)); it.hasNext();) {
            const QRegularExpressionMatch m = it.next();
            found << m.captured(1) + m.captured(2) + m.captured(3);
        }
        // Title and "Current Month" on every page; the redirect page has its refresh and link.
        EXPECT_EQ(found.size(), leaf == "2026_12.htm" ? 1 : 2) << found.join(' ').toStdString();
        for (const QString& address : addressesIn(page->body)) {
            const QUrl url = base.resolved(QUrl(leaf)).resolved(QUrl(address));
            if (url.host() != base.host() || url.port() != base.port())
                continue;
            const std::optional<Reply> target = httpGet(server.port(), url.path());
            ASSERT_TRUE(target) << address.toStdString();
            EXPECT_EQ(target->status, 200) << address.toStdString();
            // No link of ours lands on a listing of the folder.
            EXPECT_FALSE(target->body.contains("Directory listing for")) << address.toStdString();
            if (found.contains(address)) {
                EXPECT_EQ(target->body, front->body) << address.toStdString();
            }
        }
    }
    // The feed names the front page as the blog's site, and this month's entries on it.
    const test::ParsedFeed feed = test::parseFeed(get("rss.xml"));
    ASSERT_EQ(feed.items.size(), 4);
    EXPECT_EQ(feed.link, values.blogfolurl + "/journal.htm");
    for (const QString& link : {feed.link, feed.items[0].link, feed.items[1].link}) {
        const std::optional<Reply> target = httpGet(server.port(), QUrl(link).path());
        ASSERT_TRUE(target) << link.toStdString();
        EXPECT_EQ(target->body, front->body) << link.toStdString();
    }
}

// What a writer types on a busy day: a bare "<" before a space and before a letter, a stray
// "&", an element left open, and relative links of every kind.
QString typedEntry(int n, const QString& indexPage, const QString& ext) {
    return QStringLiteral(
               "<h4>Sums %1</h4>\r\n"
               "<p>We know 3 < 4, and x<y for a large y; Tom & Jerry agree.</p>\r\n"
               "<p>An <i>unfinished thought: the <a href=\"%2\">front page</a>, "
               "<a href=\"blog.css\">the style</a>, <img src=\"pictures/x.jpg\" alt=\"x\">, "
               "<a href=\"../about.html\">about</a>, <a href=\"/rss.png\">the icon</a>, "
               "<a href='2026_01.%3'>January</a>.</p>")
        .arg(n)
        .arg(indexPage, ext);
}

// The blog of the validity measurement, 48 entries over the twelve months of 2026, four on one
// day of each, with the
// writer's faults mended as "Fix and Publish" mends them: every page as served passes the HTML
// checker without an error or a warning, the feed reads as XML and in a real feed client, and
// every link of its items is absolute and reaches a file of the blog.
void RealPartsTest::fixedBlogIsValid(const QString& ext, FeedOptions feedOptions) {
    const QString python = QStringLiteral("/usr/bin/python3");
    const QString xmllint = QStandardPaths::findExecutable("xmllint");
    if (runTool(python, {"-c", "import feedparser"}).exitCode != 0 || xmllint.isEmpty()) {
        const std::string what =
            "REAL-PART CHECKS NOT RUN, missing: python3-feedparser or xmllint (libxml2-utils)";
        if (qEnvironmentVariableIsSet("CI"))
            FAIL() << what;
        GTEST_SKIP() << what;
    }
    const quint16 port = freePort();
    ASSERT_NE(port, 0);
    values.blogfolurl = QStringLiteral("http://127.0.0.1:%1").arg(port);
    values.rsstitle = "Sums";
    values.ext = ext;
    values.rssentries = 48;
    feedOptions.store(settings);
    const QString indexPage = "index." + ext;
    ASSERT_TRUE(QDir(dir.path()).mkpath("pictures"));
    put("pictures/x.jpg", "not shown, only linked");
    put("about.html", "<!DOCTYPE html><title>About</title>");

    int n = 0;
    for (int month = 1; month <= 12; ++month) {
        // Four entries on one day of each month.
        for (int k = 0; k < 4; ++k) {
            const QString typed = typedEntry(++n, indexPage, ext);
            ASSERT_FALSE(HtmlCheck::findings(typed).empty());
            publish(2026, month, 17, HtmlCheck::fixed(typed));
        }
    }

    const bool phpForm = ext == QLatin1String("php");
    LocalServer server(
        phpForm ? php : python,
        [&](quint16 p) {
            if (phpForm)
                return QStringList{"-S", QStringLiteral("127.0.0.1:%1").arg(p), "-t", dir.path()};
            return QStringList{"-m",        "http.server",      "--bind",
                               "127.0.0.1", QString::number(p), "--directory",
                               dir.path()};
        },
        port);
    ASSERT_TRUE(server.ready()) << server.log().toStdString();

    QTemporaryDir served;
    QStringList files;
    QStringList targets{"/"};
    for (int month = 1; month <= 11; ++month)
        targets << QStringLiteral("/2026_%1.%2").arg(month, 2, 10, QLatin1Char('0')).arg(ext);
    for (const QString& target : targets) {
        const std::optional<Reply> reply = httpGet(port, target);
        ASSERT_TRUE(reply) << target.toStdString();
        ASSERT_EQ(reply->status, 200) << target.toStdString();
        EXPECT_EQ(reply->body.count("<h4>Sums "), 4) << target.toStdString();
        EXPECT_TRUE(reply->body.contains("3 &lt; 4, and x&lt;y for a large y; Tom &amp; Jerry"))
            << target.toStdString();
        QFile f(served.filePath(target == "/" ? "front.html" : target.mid(1) + ".html"));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(reply->body);
        files << f.fileName();
    }
    const ToolRun checked = runTool(java, QStringList{"-jar", vnu} + files, 120000);
    EXPECT_EQ(checked.exitCode, 0) << checked.output.toStdString();
    EXPECT_TRUE(checked.output.trimmed().isEmpty()) << checked.output.toStdString();

    // The preview cards as a link preview reads them: the front page describes the blog with
    // the newest entry's picture, a month page its own newest entry.
    const auto card = [&](const QString& file) {
        return runTool(python, {QStringLiteral(INKWICK_TEST_SOURCE_DIR) + "/read_card.py", file})
            .output.trimmed()
            .split('\n');
    };
    const QString url = values.blogfolurl;
    const QString front = phpForm ? url + "/" : url + "/index.htm";
    EXPECT_EQ(card(files[0]),
              (QStringList{"description=The latest entries of Sums", "canonical=" + front,
                           "og:title=Sums", "og:type=website", "og:url=" + front,
                           "og:description=The latest entries of Sums",
                           "og:image=" + url + "/pictures/x.jpg"}));
    const QString march = url + "/2026_03." + ext;
    const QString marchText = "Tuesday 17th March 2026 Sums 12 We know 3 < 4, and x<y for a large "
                              "y; Tom & Jerry agree. An unfinished thought: the front page, the "
                              "style, , about, the icon, January.";
    EXPECT_EQ(card(files[3]),
              (QStringList{"description=" + marchText, "canonical=" + march,
                           "og:title=Sums - March 2026", "og:type=website", "og:url=" + march,
                           "og:description=" + marchText, "og:image=" + url + "/pictures/x.jpg"}));

    const ToolRun wellFormed = runTool(xmllint, {"--noout", path("rss.xml")});
    EXPECT_EQ(wellFormed.exitCode, 0) << wellFormed.output.toStdString();

    // The sitemap follows the protocol's schema and lists exactly the pages that were served.
    const ToolRun sitemap =
        runTool(xmllint, {"--noout", "--schema",
                          QStringLiteral(INKWICK_TEST_SOURCE_DIR) + "/sitemap-0.9.xsd",
                          path("sitemap.xml")});
    EXPECT_EQ(sitemap.exitCode, 0) << sitemap.output.toStdString();
    QStringList mapped;
    for (const auto& [address, day] : Sitemap::days(get("sitemap.xml")))
        mapped << QUrl(address).path();
    QStringList pages = targets;
    if (!phpForm)
        pages[0] = "/index.htm"; // static pages name their front page
    EXPECT_EQ(mapped, pages);
    const ToolRun client = runTool(
        python, {QStringLiteral(INKWICK_TEST_SOURCE_DIR) + "/check_feed.py", path("rss.xml"),
                 dir.path(), values.blogfolurl, values.blogfolurl + "/rss.xml", "48"});
    EXPECT_EQ(client.exitCode, 0) << client.output.toStdString();
    const test::ParsedFeed feed = test::parseFeed(get("rss.xml"));
    ASSERT_EQ(feed.items.size(), 48);
    const QStringList titles = feed.titles();
    // Four entries a day: only their headings tell them apart.
    EXPECT_EQ(QSet<QString>(titles.begin(), titles.end()).size(),
              feedOptions.headingInTitle ? 48 : 48 / 4);
    EXPECT_EQ(titles.first(), feedOptions.headingInTitle
                                  ? QStringLiteral("Thursday 17th December 2026: Sums 48")
                                  : QStringLiteral("Thursday 17th December 2026"));
    for (const test::FeedItem& item : feed.items)
        EXPECT_EQ(item.encoded.contains(QLatin1String("Tom &amp; Jerry")), feedOptions.wholeEntry);
}

TEST_F(RealPartsTest, MendedFaultsGiveValidPhpPagesAndAFeedWhoseLinksWork) {
    fixedBlogIsValid("php", {});
}

TEST_F(RealPartsTest, MendedFaultsGiveValidPhpPagesAndAWholeEntryFeedWhoseLinksWork) {
    fixedBlogIsValid("php", {.wholeEntry = true, .headingInTitle = true});
}

TEST_F(RealPartsTest, MendedFaultsGiveValidStaticPagesAndAFeedWhoseLinksWork) {
    fixedBlogIsValid("htm", {});
}

TEST_F(RealPartsTest, MendedFaultsGiveValidStaticPagesAndAWholeEntryFeedWhoseLinksWork) {
    fixedBlogIsValid("htm", {.wholeEntry = true, .headingInTitle = true});
}

} // namespace
} // namespace inkwick
