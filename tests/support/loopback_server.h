#pragma once
// An HTTP server on 127.0.0.1 for one test: routes set by the test, a free port, its own
// thread, and a record of every request's path and headers.

#include <httplib.h>

#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace testing_support {

class LoopbackServer final {
  public:
    struct Seen {
        std::string path;
        httplib::Headers headers;
    };

    LoopbackServer();
    ~LoopbackServer();

    httplib::Server& routes() { return server_; }
    // Binds and serves; routes are set before.
    void start();
    int port() const { return port_; }
    std::string url(const std::string& path) const;
    std::vector<Seen> seen();

  private:
    httplib::Server server_;
    std::thread thread_;
    int port_ = 0;
    std::mutex lock_;
    std::vector<Seen> seen_;
};

// A port of 127.0.0.1 that nobody listens on (bound, then closed).
int ClosedPort();

}  // namespace testing_support
