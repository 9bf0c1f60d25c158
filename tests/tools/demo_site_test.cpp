// The demo game site, served from a content folder made here and asked over real sockets with
// libcurl: the routes, the refusal of paths that lead outside the folder, the request log, and
// the program run as people run it.
#include <curl/curl.h>
#include <gtest/gtest.h>

#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "tools/site/demo_site.h"

namespace {

namespace fs = std::filesystem;
using demosite::DemoSite;

// Sent with every request and expected back in each log record's User-Agent header.
constexpr const char* kUserAgent = "joyparlor-test/1.0";
// The content type the site must give its .asp and .htm pages.
constexpr const char* kHtml = "text/html; charset=utf-8";

struct Answer {
    // The status stays 0 and the length stays -1 unless the transfer completed. curl also reports
    // -1 as the length when the reply gives none.
    long status = 0;
    std::string contentType;
    curl_off_t contentLength = -1;
    std::string body;
};

// curl's write callback. Returning the full byte count tells curl that all the data was taken; any
// other value would abort the transfer.
size_t Collect(char* data, size_t size, size_t count, void* out) {
    static_cast<std::string*>(out)->append(data, size * count);
    return size * count;
}

// One request on a connection of its own; the path goes out as written, dots included.
Answer Fetch(const std::string& url, const std::string& method = "GET",
             const std::string& extraHeader = {}) {
    Answer answer;
    CURL* curl = curl_easy_init();
    if (!curl)
        throw std::runtime_error("curl_easy_init failed");
    curl_slist* headers = nullptr;
    if (!extraHeader.empty())
        headers = curl_slist_append(headers, extraHeader.c_str());
    curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
    // PATH_AS_IS stops curl from removing /../ and /./ segments, so traversal paths reach the site
    // exactly as the cases write them.
    curl_easy_setopt(curl, CURLOPT_PATH_AS_IS, 1L);
    // "*" makes curl ignore proxy settings from the environment, so requests go straight to
    // 127.0.0.1.
    curl_easy_setopt(curl, CURLOPT_NOPROXY, "*");
    curl_easy_setopt(curl, CURLOPT_USERAGENT, kUserAgent);
    curl_easy_setopt(curl, CURLOPT_HTTPHEADER, headers);
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, Collect);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &answer.body);
    // NOBODY turns the request into a HEAD, which fetches headers only.
    if (method == "HEAD")
        curl_easy_setopt(curl, CURLOPT_NOBODY, 1L);
    // An HTTP error status such as 404 still gives CURLE_OK, since no fail-on-error option is set.
    // Only transport failures throw, and only after the header list and the handle are freed.
    const CURLcode result = curl_easy_perform(curl);
    if (result == CURLE_OK) {
        char* type = nullptr;
        curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &answer.status);
        curl_easy_getinfo(curl, CURLINFO_CONTENT_TYPE, &type);
        curl_easy_getinfo(curl, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &answer.contentLength);
        // The content-type string belongs to the curl handle, so it is copied before the cleanup
        // below.
        answer.contentType = type ? type : "";
    }
    curl_slist_free_all(headers);
    curl_easy_cleanup(curl);
    if (result != CURLE_OK)
        throw std::runtime_error(url + ": " + curl_easy_strerror(result));
    return answer;
}

// The bytes of a literal, NULs inside included.
template <size_t N>
std::string Bytes(const char (&literal)[N]) {
    // N counts the NUL that ends the literal, and only that one is dropped. Bytes("a\0b") gives
    // three bytes, where the const char* constructor would stop at the first NUL.
    return std::string(literal, N - 1);
}

void WriteFile(const fs::path& file, const std::string& content) {
    // Missing folders are created first. Binary mode writes the bytes unchanged.
    fs::create_directories(file.parent_path());
    std::ofstream out(file, std::ios::binary);
    out << content;
    // A failed write throws, so no test runs against a content folder that is only partly written.
    if (!out)
        throw std::runtime_error("cannot write " + file.string());
}

// A temporary folder holding the content folder "site" and, beside it, a file the site must
// never give out.
class DemoSiteTest : public ::testing::Test {
  protected:
    // SetUp runs before each test, and every fixture has its own dir_, so each test gets a fresh
    // folder. secret.txt lies in base_, outside root_, and flashpic/link.jpg is a symbolic link to
    // it. flashpic/sub is an empty folder. The picture's non-ASCII name has to arrive
    // percent-encoded as UTF-8.
    void SetUp() override {
        ASSERT_TRUE(dir_.isValid());
        base_ = fs::path(dir_.path().toStdString());
        root_ = base_ / "site";
        WriteFile(base_ / "secret.txt", secret_);
        WriteFile(root_ / "flashpic" / "小猫.jpg", jpeg_);
        WriteFile(root_ / "flashfile" / "game.swf", swf_);
        WriteFile(root_ / "joyparlor" / "update" / "list.xml", xml_);
        WriteFile(root_ / "joyparlor" / "update" / "client.sig", sig_);
        WriteFile(root_ / "tuijie.asp", tuijie_);
        WriteFile(root_ / "paihang.htm", paihang_);
        WriteFile(root_ / "joyparlor" / "joyparlorcount" / "right_class.asp", rightClass_);
        WriteFile(root_ / "joyparlor" / "joyparlorcount" / "right_class" / "12.htm", class12_);
        fs::create_directories(root_ / "flashpic" / "sub");
        fs::create_symlink(base_ / "secret.txt", root_ / "flashpic" / "link.jpg");
    }

    QTemporaryDir dir_;
    fs::path base_;
    fs::path root_;
    // Every reply is searched for this text, which must never appear in one.
    const std::string secret_ = "top secret, outside the site";
    // Raw bytes with NULs inside, built with Bytes so they survive whole.
    const std::string jpeg_ = Bytes("\xFF\xD8\xFF\xE0\0\x10JFIF\0 picture");
    const std::string swf_ = Bytes("FWS\x0a\x20\0\0\0 movie bytes");
    const std::string xml_ = "<?xml version=\"1.0\"?><update><file name=\"a.swf\"/></update>";
    const std::string sig_ = Bytes("\x01\x02\0\x03 signature");
    const std::string tuijie_ = "<html><body>推荐游戏</body></html>";
    const std::string paihang_ = "<html><body>排行榜</body></html>";
    const std::string rightClass_ = "<html><body>全部分类</body></html>";
    const std::string class12_ = "<html><body>益智类</body></html>";
};

// The cases run in order against one site, and the log must hold one record per case in the same
// order. Record 11 is the count.asp report.
TEST_F(DemoSiteTest, ServesTheRoutesRefusesTheWayOutAndLogsEachRequestInOrder) {
    struct Case {
        std::string method;
        std::string path;  // with the query, as sent
        long status;
        std::string contentType;
        std::string body;       // the whole body, or for a generated page a part of it
        bool wholeBody = true;  // whole bodies come with their Content-Length
    };
    const std::string rightClass = "/joyparlor/joyparlorcount/right_class.asp";
    const std::string count = "/joyparlor/joyparlorcount/count.asp";
    // The content type is checked only where one is given. classid=99 has no file, yet gets a
    // generated page containing 99, while malformed classids get 400. Every route toward
    // secret.txt gets 404: literal or percent-encoded dots, an encoded slash or backslash, an
    // encoded NUL, the symbolic link, the folder above the root, and an absolute path built from
    // base_ without its root and led by an encoded slash. Folders and missing files also get 404.
    const std::vector<Case> cases = {
        {"GET", "/flashpic/%E5%B0%8F%E7%8C%AB.jpg", 200, "image/jpeg", jpeg_},
        {"GET", "/flashfile/game.swf", 200, "application/x-shockwave-flash", swf_},
        {"GET", "/joyparlor/update/list.xml", 200, "text/xml", xml_},
        {"GET", "/joyparlor/update/client.sig", 200, "application/octet-stream", sig_},
        {"GET", "/tuijie.asp", 200, kHtml, tuijie_},
        {"GET", "/paihang.htm", 200, kHtml, paihang_},
        {"GET", rightClass, 200, kHtml, rightClass_},
        {"GET", rightClass + "?classid=12", 200, kHtml, class12_},
        {"GET", rightClass + "?classid=99", 200, kHtml, "99", false},
        {"GET", rightClass + "?classid=1x", 400, "", "", false},
        {"GET", rightClass + "?classid=..%2f12", 400, "", "", false},
        {"GET", count + "?action=install&id=7&name=%E5%B0%8F%E7%8C%AB", 200, "", "ok"},
        {"GET", "/flashpic/../secret.txt", 404, "", "", false},
        {"GET", "/flashpic/%2e%2e/secret.txt", 404, "", "", false},
        {"GET", "/flashpic/..%2fsecret.txt", 404, "", "", false},
        {"GET", "/flashpic/..%5csecret.txt", 404, "", "", false},
        {"GET", "/flashpic/%2e%2e%2f%2e%2e%2fsecret.txt", 404, "", "", false},
        {"GET", "/flashpic/%2f" + base_.relative_path().string() + "/secret.txt", 404, "", "",
         false},
        {"GET", "/flashpic/x.jpg%00", 404, "", "", false},
        {"GET", "/flashpic/link.jpg", 404, "", "", false},
        {"GET", "/../secret.txt", 404, "", "", false},
        {"GET", "/flashpic/sub", 404, "", "", false},
        {"GET", "/flashpic/", 404, "", "", false},
        {"GET", "/flashfile/missing.swf", 404, "", "", false},
        {"GET", "/nothing.htm", 404, "", "", false},
        {"HEAD", "/flashfile/game.swf", 200, "application/x-shockwave-flash", "", false},
    };

    DemoSite site(root_);
    // Port 0 lets the system pick a free port. start returns that port, and baseUrl uses it.
    const int port = site.start(0);
    ASSERT_GT(port, 0);
    EXPECT_EQ(site.baseUrl(), "http://127.0.0.1:" + std::to_string(port));

    for (const Case& c : cases) {
        SCOPED_TRACE(c.method + " " + c.path);
        const Answer answer = Fetch(site.baseUrl() + c.path, c.method);
        EXPECT_EQ(answer.status, c.status);
        // No answer may contain the secret text, whatever its status.
        EXPECT_EQ(answer.body.find(secret_), std::string::npos);
        if (!c.contentType.empty()) {
            EXPECT_EQ(answer.contentType, c.contentType);
        }
        // A whole body must arrive with a Content-Length equal to its size.
        if (c.wholeBody) {
            EXPECT_EQ(answer.body, c.body);
            EXPECT_EQ(answer.contentLength, static_cast<curl_off_t>(c.body.size()));
        } else {
            EXPECT_NE(answer.body.find(c.body), std::string::npos) << answer.body;
        }
        // A HEAD reply carries no body but still announces the full length of the movie.
        if (c.method == "HEAD") {
            EXPECT_TRUE(answer.body.empty());
            EXPECT_EQ(answer.contentLength, static_cast<curl_off_t>(swf_.size()));
        }
    }

    const std::vector<demosite::RequestRecord> log = site.requests();
    ASSERT_EQ(log.size(), cases.size());
    for (size_t i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE(cases[i].path);
        const std::string::size_type question = cases[i].path.find('?');
        EXPECT_EQ(log[i].method, cases[i].method);
        // The logged path is the part before '?' exactly as sent, still percent-encoded, and the
        // query is the rest. For example, "?classid=12" is logged as the query "classid=12".
        EXPECT_EQ(log[i].path, cases[i].path.substr(0, question));
        EXPECT_EQ(log[i].query,
                  question == std::string::npos ? "" : cases[i].path.substr(question + 1));
        EXPECT_EQ(log[i].status, cases[i].status);
        EXPECT_EQ(log[i].header("User-Agent"), kUserAgent);
    }
    // param decodes values. name=%E5%B0%8F%E7%8C%AB comes back as the UTF-8 name it encodes.
    const demosite::RequestRecord& report = log[11];
    EXPECT_EQ(report.path, count);
    EXPECT_EQ(report.param("action"), "install");
    EXPECT_EQ(report.param("id"), "7");
    EXPECT_EQ(report.param("name"), "小猫");
    // The formatted line holds the method, the full path with its query, and the status, separated
    // by spaces.
    EXPECT_NE(demosite::FormatLogLine(report).find(" GET " + cases[11].path + " 200"),
              std::string::npos);

    site.clearLog();
    EXPECT_TRUE(site.requests().empty());
}

// Covers partial downloads, replies put in place of files, a port that is already taken, and
// restarting.
TEST_F(DemoSiteTest, RangesRepliesAndTheTakenPort) {
    DemoSite site(root_);
    ASSERT_GT(site.start(0), 0);

    // A download resumed part way: the rest of the movie, the Range header in the log.
    const Answer part = Fetch(site.baseUrl() + "/flashfile/game.swf", "GET", "Range: bytes=4-");
    EXPECT_EQ(part.status, 206);
    EXPECT_EQ(part.body, swf_.substr(4));
    EXPECT_EQ(part.contentLength, static_cast<curl_off_t>(swf_.size() - 4));
    ASSERT_EQ(site.requests().size(), 1u);
    EXPECT_EQ(site.requests()[0].header("Range"), "bytes=4-");

    // A reply put in place of the page, and the page back once the replies are cleared.
    site.setReply("/tuijie.asp", {503, "text/plain", "busy"});
    const Answer busy = Fetch(site.baseUrl() + "/tuijie.asp");
    EXPECT_EQ(busy.status, 503);
    EXPECT_EQ(busy.contentType, "text/plain");
    EXPECT_EQ(busy.body, "busy");
    site.clearReplies();
    EXPECT_EQ(Fetch(site.baseUrl() + "/tuijie.asp").body, tuijie_);
    // Three records: the partial download, the fixed reply, and the page once the replies were
    // cleared.
    ASSERT_EQ(site.requests().size(), 3u);
    EXPECT_EQ(site.requests()[1].status, 503);

    // A second site cannot take the port of a running one.
    DemoSite other(root_);
    // Starting on a port the first site holds throws and leaves the second site stopped.
    EXPECT_THROW(other.start(site.port()), std::runtime_error);
    EXPECT_FALSE(other.running());

    // Stopped and started again, the site answers on its new port.
    site.stop();
    EXPECT_FALSE(site.running());
    // After stop, start(0) may get a different port, and baseUrl follows it.
    ASSERT_GT(site.start(0), 0);
    EXPECT_EQ(Fetch(site.baseUrl() + "/paihang.htm").body, paihang_);
}

TEST_F(DemoSiteTest, TheProgramServesLogsAndEndsOnSigterm) {
    QProcess program;
    program.setProcessChannelMode(QProcess::SeparateChannels);
    // Runs the built program from JOYPARLOR_DEMO_SITE_EXE, with output and errors kept on separate
    // channels.
    program.start(QStringLiteral(JOYPARLOR_DEMO_SITE_EXE),
                  {QStringLiteral("--root"), QString::fromStdString(root_.string()),
                   QStringLiteral("--port"), QStringLiteral("0")});
    ASSERT_TRUE(program.waitForStarted());
    // Waits until a whole line is ready. The loop also ends if 10 seconds pass with no data, and
    // the prefix check below then fails.
    while (!program.canReadLine() && program.waitForReadyRead(10000)) {
    }
    // The first line of standard output announces the address, and the port is whatever follows
    // the prefix.
    const QString first = QString::fromUtf8(program.readLine()).trimmed();
    const QString prefix = QStringLiteral("listening on http://127.0.0.1:");
    ASSERT_TRUE(first.startsWith(prefix)) << first.toStdString();
    bool isNumber = false;
    const int port = first.mid(prefix.size()).toInt(&isNumber);
    ASSERT_TRUE(isNumber && port > 0) << first.toStdString();

    const std::string base = "http://127.0.0.1:" + std::to_string(port);
    const Answer answer = Fetch(base + "/tuijie.asp");
    EXPECT_EQ(answer.status, 200);
    EXPECT_EQ(answer.body, tuijie_);
    EXPECT_EQ(Fetch(base + "/flashpic/../../secret.txt").status, 404);

    // On Unix, terminate sends SIGTERM. A normal exit with code 0 means the program ended on that
    // signal by itself instead of being killed.
    program.terminate();  // SIGTERM
    ASSERT_TRUE(program.waitForFinished(10000));
    EXPECT_EQ(program.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(program.exitCode(), 0);
    // The program writes each request to standard output as a line that ends with the method, the
    // path as sent, and the status.
    const QString out = QString::fromUtf8(program.readAllStandardOutput());
    EXPECT_TRUE(out.contains(QStringLiteral(" GET /tuijie.asp 200\n"))) << out.toStdString();
    EXPECT_TRUE(out.contains(QStringLiteral(" GET /flashpic/../../secret.txt 404\n")))
        << out.toStdString();

    // A folder that does not exist is refused before anything listens.
    QProcess refused;
    // The root folder does not exist, so the program must exit non-zero without ever printing the
    // listening line.
    refused.start(QStringLiteral(JOYPARLOR_DEMO_SITE_EXE),
                  {QStringLiteral("--root"), QString::fromStdString((base_ / "none").string()),
                   QStringLiteral("--port"), QStringLiteral("0")});
    ASSERT_TRUE(refused.waitForFinished(10000));
    EXPECT_EQ(refused.exitStatus(), QProcess::NormalExit);
    EXPECT_NE(refused.exitCode(), 0);
    EXPECT_FALSE(refused.readAllStandardOutput().contains("listening on"));
}

}  // namespace
