#include "tests/support/loopback_server.h"

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <stdexcept>

namespace testing_support {

LoopbackServer::LoopbackServer() {
    // Enough handler threads for every download the program runs at once (httplib's default is 8).
    server_.new_task_queue = [] { return new httplib::ThreadPool(64); };
    // httplib calls the logger on a server thread after each request, so seen_ is only touched
    // under lock_.
    server_.set_logger([this](const httplib::Request& request, const httplib::Response&) {
        std::lock_guard guard(lock_);
        seen_.push_back({request.path, request.headers});
    });
}

LoopbackServer::~LoopbackServer() {
    server_.stop();
    if (thread_.joinable())
        thread_.join();
}

void LoopbackServer::start() {
    int listening = -1;
    // The callback keeps the listening socket so that listen() can be called again on it with a
    // larger backlog.
    server_.set_socket_options([&listening](int sock) {
        int yes = 1;
        setsockopt(sock, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
        listening = sock;
    });
    port_ = server_.bind_to_any_port("127.0.0.1");
    if (port_ <= 0)
        throw std::runtime_error("cannot bind a loopback port");
    // A backlog wider than httplib's 5, for the twenty downloads the program starts at once.
    ::listen(listening, SOMAXCONN);
    // listen_after_bind blocks until stop(), so it runs on thread_, which the destructor joins.
    thread_ = std::thread([this] { server_.listen_after_bind(); });
}

std::string LoopbackServer::url(const std::string& path) const {
    return "http://127.0.0.1:" + std::to_string(port_) + path;
}

std::vector<LoopbackServer::Seen> LoopbackServer::seen() {
    std::lock_guard guard(lock_);
    return seen_;
}

// Binding port 0 lets the kernel pick a free port; getsockname reads the number back, and after
// close() nothing listens there.
int ClosedPort() {
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    ::bind(fd, reinterpret_cast<sockaddr*>(&address), length);
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
    ::close(fd);
    return ntohs(address.sin_port);
}

}  // namespace testing_support
