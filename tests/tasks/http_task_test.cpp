// The HTTP task and its pool: the client's configuration as a real request shows it, the veto of
// BeforeFetch, and which proxy settings reach the task and its client.
#include <gtest/gtest.h>

#include <mutex>

#include "tasks/http_task.h"
#include "tests/support/loopback_server.h"
#include "tests/support/temp_app_dir.h"

namespace {

using testing_support::WaitFor;

// What a task saw of its client, written on its thread, read once the pool has finished.
struct Sighting {
    std::mutex lock;
    bool fetched = false;
    bool clientDuringBeforeFetch = false;
    bool clientGoneAfterwards = false;
    THttpProxy proxy;
    QString taskProxyHost, taskProxyUser, taskProxyPassword;
    qint32 taskProxyPort = 0;
    int readTimeout = 0;
    QByteArray body;
};

struct Order {
    Sighting* sighting = nullptr;
    std::string url;
    bool veto = false;
};

class SightingTask final : public THTTPtask {
  public:
    Order order;

  protected:
    bool BeforeFetch() override {
        std::lock_guard guard(order.sighting->lock);
        Sighting& s = *order.sighting;
        s.clientDuringBeforeFetch = Http != nullptr;
        s.proxy = Http->ProxyParams;
        s.readTimeout = Http->ReadTimeout;
        s.taskProxyHost = ProxyHost;
        s.taskProxyPort = ProxyPort;
        s.taskProxyUser = ProxyUser;
        s.taskProxyPassword = ProxyPassword;
        return !order.veto;
    }
    void Fetch() override {
        const QByteArray body = Http->Get(QString::fromStdString(order.url));
        std::lock_guard guard(order.sighting->lock);
        order.sighting->fetched = true;
        order.sighting->body = body;
        Succeeded = true;
    }
    void AfterExecute() override {
        std::lock_guard guard(order.sighting->lock);
        order.sighting->clientGoneAfterwards = Http == nullptr;
    }
};

class SightingPool final : public THTTPtaskPool {
  public:
    SightingPool() { TaskClass = &TaskClassOf<SightingTask>; }

  protected:
    void InitTask(qint32 slot, TTaskItem& item) override {
        THTTPtaskPool::InitTask(slot, item);
        static_cast<SightingTask*>(Tasks[size_t(slot)])->order = std::any_cast<Order>(item.Data);
    }
};

void runOne(SightingPool& pool, const Order& order) {
    AddTask(1, order, pool.TaskList);
    pool.Start();
    ASSERT_TRUE(WaitFor([&] { return pool.Finished.load(); }));
}

TEST(HttpTask, SendsTheSevenHeadersAsListed) {
    testing_support::LoopbackServer server;
    server.routes().Get("/flashpic/a.jpg", [](const httplib::Request&, httplib::Response& res) {
        res.set_content("picture", "image/jpeg");
    });
    server.start();
    Sighting sighting;
    SightingPool pool;
    pool.ReadTimeout = 4000;
    runOne(pool, Order{&sighting, server.url("/flashpic/a.jpg")});

    EXPECT_TRUE(sighting.fetched);
    EXPECT_EQ(sighting.body, "picture");
    EXPECT_EQ(sighting.readTimeout, 4000);
    EXPECT_EQ(pool.SuccessCount, 1);
    const auto seen = server.seen();
    ASSERT_EQ(seen.size(), 1u);
    const httplib::Headers& h = seen[0].headers;
    auto header = [&](const char* name) {
        auto found = h.find(name);
        return found == h.end() ? std::string("(absent)") : found->second;
    };
    EXPECT_EQ(header("Cache-control"), "no-cache");
    EXPECT_EQ(header("Content-Type"), "application/x-www-form-urlencoded");
    EXPECT_EQ(header("Accept"),
              "image/gif, image/x-xbitmap, image/jpeg, image/pjpeg, application/x-shockwave-flash, "
              "application/vnd.ms-excel, application/vnd.ms-powerpoint, application/msword, */*");
    EXPECT_EQ(header("Accept-Language"), "zh-cn");
    EXPECT_EQ(header("Connection"), "Keep-Alive");
    EXPECT_EQ(header("Accept-Encoding"), "gzip, deflate");
    EXPECT_EQ(
        header("User-Agent"),
        "Mozilla/4.0 (compatible; MSIE 6.0; Windows NT 5.1; SV1; Maxthon; .NET CLR 2.0.50727)");
}

TEST(HttpTask, BeforeFetchCanVetoTheTransfer) {
    Sighting sighting;
    SightingPool pool;
    runOne(pool, Order{&sighting, "http://127.0.0.1:1/never", true});
    EXPECT_TRUE(sighting.clientDuringBeforeFetch);
    EXPECT_FALSE(sighting.fetched);
    EXPECT_TRUE(sighting.clientGoneAfterwards);
    EXPECT_TRUE(pool.AllDispatched);
}

TEST(HttpTask, ProxySettingsReachTheTaskOnlyWhenUsed) {
    struct Case {
        bool useProxy, proxyAuth;
        const char* host;
        const char* user;
    };
    for (const Case& c : {Case{false, true, "", ""}, Case{true, false, "127.0.0.9", ""},
                          Case{true, true, "127.0.0.9", "player"}}) {
        Sighting sighting;
        SightingPool pool;
        pool.UseProxy = c.useProxy;
        pool.ProxyHost = "127.0.0.9";
        pool.ProxyPort = 3128;
        pool.ProxyAuth = c.proxyAuth;
        pool.ProxyUser = "player";
        pool.ProxyPassword = "s3cret";
        runOne(pool, Order{&sighting, "http://127.0.0.1:1/never", true});
        EXPECT_EQ(sighting.taskProxyHost, c.host);
        EXPECT_EQ(sighting.proxy.ProxyServer, c.host);
        EXPECT_EQ(sighting.taskProxyPort, c.useProxy ? 3128 : 0);
        EXPECT_EQ(sighting.taskProxyUser, c.user);
        EXPECT_EQ(sighting.proxy.ProxyUsername, c.user);
        EXPECT_EQ(sighting.proxy.ProxyPassword.isEmpty(), QString(c.user).isEmpty());
    }
}

}  // namespace
