// The system information of the install report, and the service thread's reports against a
// loopback site.
#include <gtest/gtest.h>

#include <QRegularExpression>
#include <mutex>

#include "services/sys_thread.h"
#include "services/system_info.h"
#include "tests/support/loopback_server.h"
#include "tests/support/temp_app_dir.h"

namespace {

using testing_support::WaitFor;

TEST(SystemInfo, VersionTextsFollowTheFamilies) {
    const struct {
        quint32 platform, major, minor;
        const char* text;
    } cases[] = {{1, 4, 0, "Windows 954.0"},
                 {1, 4, 10, "Windows 984.10"},
                 {1, 4, 90, "Windows 984.90"},
                 {2, 5, 0, "WindowsNT5.0"},
                 {2, 5, 1, "WindowsNT5.1"},
                 {2, 6, 1, "WindowsNT6.1"},
                 {0, 3, 10, "Windows 3.13.10"},
                 {3, 5, 0, "5.0"},
                 {7, 6, 1, "6.1"}};
    for (const auto& c : cases)
        EXPECT_EQ(GetOSVersion(TOSVersionRecord{c.platform, c.major, c.minor}), c.text) << c.text;
    // This machine: the kernel's release, no family.
    EXPECT_TRUE(QRegularExpression("^\\d+\\.\\d+$").match(GetOSVersion()).hasMatch())
        << GetOSVersion().toStdString();
}

TEST(SystemInfo, ProcessorTextIsThirtyTwoHexDigits) {
    EXPECT_EQ(GetCPUID(TCPUIDRecord{}), QString(32, QLatin1Char('0')));
    EXPECT_EQ(GetCPUID(TCPUIDRecord{0x000906EA, 0x01100800, 0x7FFAFBFF, 0xBFEBFBFF}),
              "000906EA011008007FFAFBFFBFEBFBFF");
    EXPECT_TRUE(QRegularExpression("^[0-9A-F]{32}$").match(GetCPUID()).hasMatch())
        << GetCPUID().toStdString();
}

class SysThreadTest : public ::testing::Test {
  protected:
    void SetUp() override {
        site.routes().Get("/joyparlor/joyparlorcount/count.asp",
                          [this](const httplib::Request& req, httplib::Response& res) {
                              std::lock_guard guard(lock);
                              std::string query;
                              for (const auto& [key, value] : req.params)
                                  query += (query.empty() ? "" : "&") + key + "=" + value;
                              queries.push_back(query);
                              res.set_content("ok", "text/plain");
                          });
        site.start();
        qputenv("JOYPARLOR_SITE", QByteArray::fromStdString(site.url("")));
    }
    void TearDown() override { qunsetenv("JOYPARLOR_SITE"); }
    // Runs one thread to its end.
    void run(const QString& mode, const QString& url = {}, const QString& gameId = {}) {
        bool ended = false;
        auto* thread = new TSysThread;
        thread->Mode = mode;
        thread->Url = url;
        thread->GameId = gameId;
        thread->OnTerminate = [&](TThread*) { ended = true; };
        thread->Resume();
        ASSERT_TRUE(WaitFor([&] { return ended; }));
    }
    std::vector<std::string> asked() {
        std::lock_guard guard(lock);
        return queries;
    }

    testing_support::LoopbackServer site;
    std::mutex lock;
    std::vector<std::string> queries;
};

TEST_F(SysThreadTest, ReportsStartsAndGamesPlayed) {
    const QString install = TSysThread::InstallCountUrl();
    EXPECT_TRUE(
        QRegularExpression(
            "^" + QRegularExpression::escape(QString::fromStdString(site.url(""))) +
            "/joyparlor/joyparlorcount/count\\.asp\\?cpu=[0-9A-F]{32}&os=\\d+\\.\\d+&vs=1\\.0RC$")
            .match(install)
            .hasMatch())
        << install.toStdString();
    run("Count", install);
    run("DoHits", {}, "7");
    run("DoHits", {}, "7");
    run("Other", QString::fromStdString(site.url("/joyparlor/joyparlorcount/count.asp?other=1")));
    const auto queries = asked();
    ASSERT_EQ(queries.size(), 4u);
    EXPECT_EQ(queries[0].rfind("cpu=", 0), 0u);
    EXPECT_EQ(queries[1], "action=dohits&fid=7");
    EXPECT_EQ(queries[2], "action=dohits&fid=7");
    EXPECT_EQ(queries[3], "other=1") << "any other mode word counts like \"Count\"";
}

TEST_F(SysThreadTest, AnUnreachableSiteEndsTheJobQuietly) {
    qputenv("JOYPARLOR_SITE",
            QByteArray("http://127.0.0.1:") + QByteArray::number(testing_support::ClosedPort()));
    run("DoHits", {}, "7");
    run("Count", TSysThread::InstallCountUrl());
    EXPECT_TRUE(asked().empty());
}

}  // namespace
