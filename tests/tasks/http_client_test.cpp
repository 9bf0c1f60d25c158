// The HTTP client against real servers on 127.0.0.1: redirects, errors, progress, time-outs,
// text decoding and a loopback proxy.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <QStringEncoder>
#include <atomic>
#include <thread>

#include "platform/http_client.h"
#include "tests/support/loopback_server.h"

namespace {

using testing_support::LoopbackServer;

class HttpClientTest : public ::testing::Test {
  protected:
    void SetUp() override {
        auto& r = server.routes();
        r.Get("/big", [this](const httplib::Request&, httplib::Response& res) {
            res.set_content(big, "application/octet-stream");
        });
        r.Get("/redirect",
              [](const httplib::Request&, httplib::Response& res) { res.set_redirect("/big"); });
        r.Get("/empty", [](const httplib::Request&, httplib::Response& res) {
            res.set_content("", "text/plain");
        });
        r.Get("/gbk", [](const httplib::Request&, httplib::Response& res) {
            QStringEncoder gbk("GBK");
            const QByteArray bytes = gbk.encode(QStringLiteral("中文页面"));
            res.set_content(bytes.toStdString(), "text/html; charset=gbk");
        });
        r.Get("/stall", [](const httplib::Request&, httplib::Response& res) {
            res.set_content_provider(
                1000, "text/plain", [](size_t offset, size_t, httplib::DataSink& sink) {
                    if (offset == 0)
                        sink.write("first", 5);
                    std::this_thread::sleep_for(std::chrono::milliseconds(3000));
                    return false;
                });
        });
        server.start();
    }

    const std::string big = std::string(3 * 1024 * 1024, 'x');
    LoopbackServer server;
};

TEST_F(HttpClientTest, FollowsRedirectsAndReportsProgressInOrder) {
    THttpClient http;
    http.HandleRedirects = true;
    std::vector<std::string> events;
    qint64 announced = 0, last = 0;
    bool increasing = true;
    http.OnWorkBegin = [&](qint64 size) {
        events.push_back("begin");
        announced = size;
    };
    http.OnWork = [&](qint64 received) {
        if (events.back() != "work")
            events.push_back("work");
        increasing = increasing && received > last;
        last = received;
    };
    http.OnWorkEnd = [&] { events.push_back("end"); };

    const QByteArray body = http.Get(QString::fromStdString(server.url("/redirect")));
    EXPECT_EQ(body.size(), qsizetype(big.size()));
    EXPECT_EQ(events, (std::vector<std::string>{"begin", "work", "end"}));
    EXPECT_EQ(announced, qint64(big.size()));
    EXPECT_EQ(last, qint64(big.size()));
    EXPECT_TRUE(increasing);

    // Without following, the redirect itself is the answer.
    THttpClient plain;
    EXPECT_TRUE(plain.Get(QString::fromStdString(server.url("/redirect"))).isEmpty());

    // An empty body still begins and ends.
    events.clear();
    EXPECT_TRUE(http.Get(QString::fromStdString(server.url("/empty"))).isEmpty());
    EXPECT_EQ(events, (std::vector<std::string>{"begin", "end"}));
    EXPECT_EQ(announced, 0);
}

TEST_F(HttpClientTest, ErrorsRaiseWithTheirCause) {
    struct Case {
        std::string url;
        int status;
        const char* words;
    };
    const Case cases[] = {
        {server.url("/missing"), 404, "404 Not Found"},
        {"http://127.0.0.1:" + std::to_string(testing_support::ClosedPort()) + "/x", 0, "onnect"},
    };
    for (const Case& c : cases) {
        THttpClient http;
        try {
            http.Get(QString::fromStdString(c.url));
            ADD_FAILURE() << c.url << " gave no error";
        } catch (const EHttpError& e) {
            EXPECT_EQ(e.StatusCode(), c.status) << e.what();
            EXPECT_NE(std::string(e.what()).find(c.words), std::string::npos) << e.what();
        }
    }
}

TEST_F(HttpClientTest, StalledTransferTripsTheReadTimeOut) {
    THttpClient http;
    http.ReadTimeout = 500;
    bool ended = false;
    http.OnWorkEnd = [&] { ended = true; };
    try {
        http.Get(QString::fromStdString(server.url("/stall")));
        FAIL() << "no time-out";
    } catch (const EHttpError& e) {
        EXPECT_EQ(e.StatusCode(), 0);
        EXPECT_NE(std::string(e.what()).find("no data for 500 ms"), std::string::npos) << e.what();
    }
    EXPECT_TRUE(ended) << "a transfer that began also ends";

    // Disconnect from another thread ends a transfer under way.
    THttpClient other;
    std::thread stopper([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        other.Disconnect();
    });
    EXPECT_THROW(other.Get(QString::fromStdString(server.url("/stall"))), EHttpError);
    stopper.join();
}

TEST_F(HttpClientTest, TextIsDecodedByItsCharset) {
    THttpClient http;
    EXPECT_EQ(http.GetText(QString::fromStdString(server.url("/gbk"))), QStringLiteral("中文页面"));
}

// A one-shot HTTP proxy on 127.0.0.1: records the request it gets and answers it itself.
class LoopbackProxy {
  public:
    LoopbackProxy() {
        fd_ = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        ::bind(fd_, reinterpret_cast<sockaddr*>(&address), length);
        ::listen(fd_, 1);
        ::getsockname(fd_, reinterpret_cast<sockaddr*>(&address), &length);
        port = ntohs(address.sin_port);
        thread_ = std::thread([this] {
            const int client = ::accept(fd_, nullptr, nullptr);
            char buffer[4096];
            ssize_t n;
            while ((n = ::recv(client, buffer, sizeof buffer, 0)) > 0) {
                request.append(buffer, size_t(n));
                if (request.find("\r\n\r\n") != std::string::npos)
                    break;
            }
            const std::string answer =
                "HTTP/1.1 200 OK\r\nContent-Length: 9\r\nConnection: close\r\n\r\nvia proxy";
            ::send(client, answer.data(), answer.size(), 0);
            ::close(client);
        });
    }
    ~LoopbackProxy() {
        ::shutdown(fd_, SHUT_RDWR);
        ::close(fd_);
        thread_.join();
    }
    int port = 0;
    std::string request;

  private:
    int fd_ = -1;
    std::thread thread_;
};

TEST_F(HttpClientTest, RequestsGoThroughAConfiguredProxy) {
    LoopbackProxy proxy;
    THttpClient http;
    http.ProxyParams.ProxyServer = "127.0.0.1";
    http.ProxyParams.ProxyPort = proxy.port;
    http.ProxyParams.ProxyUsername = "player";
    http.ProxyParams.ProxyPassword = "s3cret";
    const std::string target = server.url("/big");
    EXPECT_EQ(http.Get(QString::fromStdString(target)), QByteArray("via proxy"));
    EXPECT_EQ(proxy.request.rfind("GET " + target + " HTTP/1.1\r\n", 0), 0u) << proxy.request;
    // player:s3cret in Basic form.
    EXPECT_NE(proxy.request.find("Proxy-Authorization: Basic cGxheWVyOnMzY3JldA=="),
              std::string::npos)
        << proxy.request;
    EXPECT_TRUE(server.seen().empty()) << "the site itself was not asked";
}

}  // namespace
