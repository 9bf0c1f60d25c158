#include "tools/site/demo_site.h"

#include <httplib.h>
#include <pthread.h>
#include <signal.h>
#include <sys/socket.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cstdio>
#include <ctime>
#include <fstream>
#include <iterator>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <string_view>
#include <thread>

namespace demosite {
namespace fs = std::filesystem;

namespace {

// The server binds to the loopback address only.
constexpr const char* kHost = "127.0.0.1";
constexpr const char* kHtml = "text/html; charset=utf-8";
constexpr const char* kText = "text/plain; charset=utf-8";
// These routes are compared with the decoded request path, without the query.
constexpr std::string_view kRightClass = "/joyparlor/joyparlorcount/right_class.asp";
constexpr std::string_view kCount = "/joyparlor/joyparlorcount/count.asp";
constexpr std::string_view kPages[] = {"/tuijie.asp", "/paihang.htm", "/gudua.htm", "/gudub.htm"};
// Each prefix ends in a slash, so "/flashpic" alone matches no folder and falls through to 404.
constexpr std::string_view kFolders[] = {"/flashpic/", "/flashfile/", "/joyparlor/update/"};
// Only these request headers are copied into a RequestRecord.
constexpr const char* kLoggedHeaders[] = {"User-Agent", "Referer", "Range", "Cookie",
                                          "Accept-Encoding"};
// Idle keep-alive connections hold a worker, and stop() waits for the workers.
constexpr time_t kKeepAliveSeconds = 2;
// Caps the length of the class id that is put into a file name.
constexpr std::size_t kMaxClassIdDigits = 9;

// A relative path made of plain names only: no empty, "." or ".." segment, no backslash and no
// control character (NUL included). Anything else could lead outside the content folder.
bool IsPlainRelative(std::string_view rel) {
    if (rel.empty())
        return false;
    for (char c : rel) {
        const auto byte = static_cast<unsigned char>(c);
        // Rejects control bytes below 0x20, which include NUL and line breaks, and also DEL.
        if (c == '\\' || byte < 0x20 || byte == 0x7f)
            return false;
    }
    std::size_t begin = 0;
    while (true) {
        // Splits on '/': "flashpic/1.gif" passes, while "a//b" or a trailing slash produces an
        // empty segment and fails.
        const std::size_t end = rel.find('/', begin);
        const std::string_view segment =
            rel.substr(begin, end == std::string_view::npos ? std::string_view::npos : end - begin);
        if (segment.empty() || segment == "." || segment == "..")
            return false;
        if (end == std::string_view::npos)
            return true;
        begin = end + 1;
    }
}

// The regular file the relative path names under the root, links resolved; nothing when the
// path is not plain, the file is missing or not a regular file, or it lies outside the root.
std::optional<fs::path> ResolveFile(const fs::path& root, std::string_view rel) {
    if (!IsPlainRelative(rel))
        return std::nullopt;
    std::error_code error;
    // The root is canonicalised too, so both paths use the same resolved form when compared; a
    // missing root gives nothing.
    const fs::path base = fs::canonical(root, error);
    if (error)
        return std::nullopt;
    // canonical() fails on a missing file, which becomes a 404 upstream; symbolic links are
    // resolved here.
    const fs::path file = fs::canonical(base / fs::path(std::string(rel)), error);
    if (error)
        return std::nullopt;
    // The whole root must be a component-wise prefix of the file, with at least one component
    // after it. A link that resolves to /srv/other/x under root /srv/site differs at "other" and
    // is refused.
    const auto [inBase, inFile] = std::mismatch(base.begin(), base.end(), file.begin(), file.end());
    if (inBase != base.end() || inFile == file.end())
        return std::nullopt;
    // Directories and other non-regular files are refused.
    if (!fs::is_regular_file(file, error))
        return std::nullopt;
    return file;
}

std::optional<std::string> ReadFile(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in)
        return std::nullopt;
    // Reads the whole file into memory; bad() catches a read error part-way through.
    std::string data((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (in.bad())
        return std::nullopt;
    return data;
}

int HexValue(char c) {
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// Form decoding: "+" is a space, "%XX" a byte; a broken escape stays as written.
std::string DecodeFormValue(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '+') {
            out += ' ';
        } else if (text[i] == '%' && i + 2 < text.size() && HexValue(text[i + 1]) >= 0 &&
                   HexValue(text[i + 2]) >= 0) {
            out += static_cast<char>(HexValue(text[i + 1]) * 16 + HexValue(text[i + 2]));
            i += 2;
        } else {
            out += text[i];
        }
    }
    return out;
}

std::vector<std::pair<std::string, std::string>> ParseQuery(std::string_view query) {
    std::vector<std::pair<std::string, std::string>> params;
    std::size_t begin = 0;
    // Using <= means an empty query still makes one pass; empty items are skipped, and the loop
    // ends when begin passes the end.
    while (begin <= query.size()) {
        std::size_t end = query.find('&', begin);
        if (end == std::string_view::npos)
            end = query.size();
        const std::string_view item = query.substr(begin, end - begin);
        if (!item.empty()) {
            const std::size_t equals = item.find('=');
            if (equals == std::string_view::npos)
                params.emplace_back(DecodeFormValue(item), std::string());
            else
                params.emplace_back(DecodeFormValue(item.substr(0, equals)),
                                    DecodeFormValue(item.substr(equals + 1)));
        }
        begin = end + 1;
    }
    return params;
}

std::string ClassMissingPage(const std::string& classId) {
    // classId reaches here only after the digits-only check in handle, so it is inserted without
    // escaping.
    return "<!DOCTYPE html>\n<html><head><meta charset=\"utf-8\"><title>分类 " + classId +
           "</title></head>\n<body><p>分类 " + classId + " 暂时没有页面。</p></body></html>\n";
}

}  // namespace

std::string RequestRecord::header(const std::string& name) const {
    const auto it = headers.find(name);
    // A header that was not logged, or not sent, gives an empty string.
    return it == headers.end() ? std::string() : it->second;
}

std::string RequestRecord::param(const std::string& key) const {
    // Returns the first value for a repeated key; a missing key and an empty value both give "".
    for (const auto& [name, value] : params) {
        if (name == key)
            return value;
    }
    return {};
}

std::string FormatLogLine(const RequestRecord& record) {
    const std::time_t seconds = std::chrono::system_clock::to_time_t(record.time);
    // The milliseconds left over after whole seconds, printed as ".mmm".
    const auto millis =
        std::chrono::duration_cast<std::chrono::milliseconds>(record.time.time_since_epoch())
            .count() %
        1000;
    std::tm local{};
    // Uses local time; localtime_r writes into its own struct, so worker threads do not share a
    // buffer.
    localtime_r(&seconds, &local);
    char stamp[40];
    const std::size_t length = std::strftime(stamp, sizeof stamp, "%Y-%m-%d %H:%M:%S", &local);
    char fraction[8];
    std::snprintf(fraction, sizeof fraction, ".%03d", static_cast<int>(millis));
    std::string line(stamp, length);
    line += fraction;
    line += ' ';
    // A line reads like "YYYY-MM-DD HH:MM:SS.mmm GET /paihang.htm 200", with "-" for an empty
    // method or path.
    line += record.method.empty() ? "-" : record.method;
    line += ' ';
    line += record.path.empty() ? "-" : record.path;
    if (!record.query.empty()) {
        line += '?';
        line += record.query;
    }
    line += ' ';
    line += std::to_string(record.status);
    return line;
}

std::string ContentTypeFor(const std::string& fileName) {
    const std::size_t dot = fileName.rfind('.');
    const std::size_t slash = fileName.rfind('/');
    // The dot must come after the last slash: "dir.v/file" has no extension and gets the
    // octet-stream type.
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash))
        return "application/octet-stream";
    std::string ext = fileName.substr(dot + 1);
    // Lower-cased, so "A.GIF" is served as image/gif.
    std::transform(ext.begin(), ext.end(), ext.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    if (ext == "asp" || ext == "htm" || ext == "html")
        return kHtml;
    if (ext == "jpg" || ext == "jpeg")
        return "image/jpeg";
    if (ext == "gif")
        return "image/gif";
    if (ext == "swf")
        return "application/x-shockwave-flash";
    if (ext == "xml")
        return "text/xml";
    return "application/octet-stream";
}

struct DemoSite::Impl {
    explicit Impl(fs::path contentRoot) : root(std::move(contentRoot)) {}

    void handle(const httplib::Request& req, httplib::Response& res);
    void serveFile(std::string_view rel, httplib::Response& res);
    void record(const httplib::Request& req, const httplib::Response& res);

    // Sets the status explicitly, unlike a served file, and adds a trailing newline.
    static void fail(httplib::Response& res, int status, const std::string& text) {
        res.status = status;
        res.set_content(text + "\n", kText);
    }

    const fs::path root;

    // Also covers thread and port, which start and stop change together with server.
    mutable std::mutex lifeMutex;  // start and stop
    std::unique_ptr<httplib::Server> server;
    std::thread thread;
    int port = 0;

    mutable std::mutex logMutex;
    std::vector<RequestRecord> log;

    std::mutex sinkMutex;
    std::function<void(const RequestRecord&)> sink;

    std::mutex replyMutex;
    // Keyed by the exact decoded path; the query plays no part in the lookup.
    std::map<std::string, Reply> replies;
};

void DemoSite::Impl::handle(const httplib::Request& req, httplib::Response& res) {
    const std::string& path = req.path;
    {
        // A canned reply is checked before any other rule, even for paths that would otherwise be
        // refused.
        std::lock_guard lock(replyMutex);
        const auto it = replies.find(path);
        if (it != replies.end()) {
            res.status = it->second.status;
            res.set_content(it->second.body, it->second.contentType);
            return;
        }
    }
    if (path.empty() || path.front() != '/') {
        fail(res, 400, "bad request");
        return;
    }
    if (path == kCount) {
        res.set_content("ok", kText);
        return;
    }
    if (path == kRightClass) {
        // Without classid, the category list page itself is served.
        if (!req.has_param("classid")) {
            serveFile(path.substr(1), res);
            return;
        }
        const std::string classId = req.get_param_value("classid");
        // get_param_value gives the first classid. Requiring 1 to 9 digits keeps slashes, dots and
        // signs out of the file name built below.
        const bool digits = !classId.empty() && classId.size() <= kMaxClassIdDigits &&
                            std::all_of(classId.begin(), classId.end(),
                                        [](unsigned char c) { return std::isdigit(c) != 0; });
        if (!digits) {
            fail(res, 400, "bad classid");
            return;
        }
        const std::string rel = "joyparlor/joyparlorcount/right_class/" + classId + ".htm";
        // A missing class page still answers 200 with a short notice rather than a 404.
        if (ResolveFile(root, rel)) {
            serveFile(rel, res);
            return;
        }
        res.set_content(ClassMissingPage(classId), kHtml);
        return;
    }
    for (const std::string_view page : kPages) {
        if (path == page) {
            // The leading '/' is dropped to make the path relative to the root.
            serveFile(path.substr(1), res);
            return;
        }
    }
    for (const std::string_view folder : kFolders) {
        if (path.starts_with(folder)) {
            // "/flashpic/../x" also matches here, but ResolveFile then rejects the ".." segment.
            serveFile(std::string_view(path).substr(1), res);
            return;
        }
    }
    fail(res, 404, "not found");
}

// The status stays unset on success, so that a Range request is answered with 206.
void DemoSite::Impl::serveFile(std::string_view rel, httplib::Response& res) {
    // Both a refused or missing path and an unreadable file give the same 404.
    const std::optional<fs::path> file = ResolveFile(root, rel);
    if (!file) {
        fail(res, 404, "not found");
        return;
    }
    std::optional<std::string> data = ReadFile(*file);
    if (!data) {
        fail(res, 404, "not found");
        return;
    }
    const std::string type = ContentTypeFor(file->filename().string());
    // An empty file gets only its type and a zero length as headers, with no body set.
    if (data->empty()) {
        res.set_header("Content-Type", type);
        res.set_header("Content-Length", "0");
        return;
    }
    res.set_content(std::move(*data), type);
}

void DemoSite::Impl::record(const httplib::Request& req, const httplib::Response& res) {
    RequestRecord entry;
    entry.time = std::chrono::system_clock::now();
    entry.method = req.method;
    // The raw target still holds the undecoded path and query, so the log shows the request as
    // sent; the decoded req.path is the fallback when there is no target.
    const std::string& target = req.target.empty() ? req.path : req.target;
    const std::size_t question = target.find('?');
    entry.path = target.substr(0, question);
    if (question != std::string::npos) {
        entry.query = target.substr(question + 1);
        entry.params = ParseQuery(entry.query);
    }
    for (const char* name : kLoggedHeaders) {
        if (req.has_header(name))
            entry.headers.emplace(name, req.get_header_value(name));
    }
    // The status as handle or the server itself left it at the moment of logging.
    entry.status = res.status;
    {
        // The log lock is released before the sink runs, so requests() is not held up by a slow
        // sink; setLogSink waits for a sink call in progress.
        std::lock_guard lock(logMutex);
        log.push_back(entry);
    }
    std::lock_guard lock(sinkMutex);
    if (sink)
        sink(entry);
}

DemoSite::DemoSite(std::filesystem::path root) : impl_(std::make_unique<Impl>(std::move(root))) {}

DemoSite::~DemoSite() {
    // Stopping here joins the server thread before Impl goes away, because the handlers hold a raw
    // pointer to it.
    stop();
}

int DemoSite::start(int port) {
    std::lock_guard lock(impl_->lifeMutex);
    // While running, a second start returns the current port and ignores the argument.
    if (impl_->server)
        return impl_->port;
    if (port < 0 || port > 65535)
        throw std::runtime_error("port out of range: " + std::to_string(port));

    auto server = std::make_unique<httplib::Server>();
    // The lambdas capture this raw pointer; it stays valid because stop() runs before impl_ is
    // destroyed.
    Impl* impl = impl_.get();
    // Every path comes here, a decoded line break included; the routes are chosen in handle().
    server->Get(R"([\s\S]*)", [impl](const httplib::Request& req, httplib::Response& res) {
        impl->handle(req, res);
    });
    // Runs for every answer, the server's own errors included, before anything is sent: a
    // client that has its answer finds the request in the log.
    server->set_post_routing_handler(
        [impl](const httplib::Request& req, httplib::Response& res) { impl->record(req, res); });
    server->set_keep_alive_timeout(kKeepAliveSeconds);
    // The program fetches up to 20 thumbnails of a page at once, and several pages' downloads
    // may overlap: more handler threads than httplib's default of 8.
    server->new_task_queue = [] { return new httplib::ThreadPool(64); };
    // Address reuse only: the library's default also shares the port with another listener.
    socket_t listening = INVALID_SOCKET;
    // Runs while the socket is bound, recording the listening socket for the backlog change below.
    server->set_socket_options([&listening](socket_t sock) {
        int yes = 1;
        setsockopt(sock, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
        listening = sock;
    });

    // Port 0 lets the system choose a free port; on failure bind_to_any_port gives -1, and a fixed
    // port maps failure to -1.
    const int bound = port == 0 ? server->bind_to_any_port(kHost)
                                : (server->bind_to_port(kHost, port) ? port : -1);
    if (bound <= 0)
        throw std::runtime_error("cannot listen on " + std::string(kHost) + ":" +
                                 std::to_string(port));
    // httplib listens with a backlog of 5: twenty thumbnails asked for at once would lose
    // connections to the full queue and wait a second for the retry.
    ::listen(listening, SOMAXCONN);

    // Shared with the thread, so the flag stays valid however long the thread runs.
    auto finished = std::make_shared<std::atomic<bool>>(false);
    httplib::Server* raw = server.get();
    impl_->thread = std::thread([raw, finished] {
        // A client that goes away mid-answer must not end the process: the workers are started
        // from this thread and inherit the blocked SIGPIPE, so a write just fails.
        sigset_t pipe;
        sigemptyset(&pipe);
        sigaddset(&pipe, SIGPIPE);
        pthread_sigmask(SIG_BLOCK, &pipe, nullptr);
        raw->listen_after_bind();
        // Set when listening ends, including a failure at once, so the wait below does not spin
        // for ever.
        finished->store(true);
    });
    // stop() only reaches a server that runs.
    while (!raw->is_running() && !finished->load())
        std::this_thread::sleep_for(std::chrono::milliseconds(1));

    // The server is published only once it runs, still under lifeMutex.
    impl_->server = std::move(server);
    impl_->port = bound;
    return bound;
}

void DemoSite::stop() {
    std::lock_guard lock(impl_->lifeMutex);
    if (!impl_->server)
        return;
    // stop() makes listen_after_bind return; the thread must be joined before the server it uses
    // is destroyed.
    impl_->server->stop();
    if (impl_->thread.joinable())
        impl_->thread.join();
    impl_->server.reset();
    // Port 0 marks the stopped state, and start() may be called again afterwards.
    impl_->port = 0;
}

bool DemoSite::running() const {
    std::lock_guard lock(impl_->lifeMutex);
    return impl_->server != nullptr;
}

int DemoSite::port() const {
    std::lock_guard lock(impl_->lifeMutex);
    return impl_->port;
}

std::string DemoSite::baseUrl() const {
    // While stopped, port() is 0, so the URL ends in ":0".
    return "http://" + std::string(kHost) + ":" + std::to_string(port());
}

std::vector<RequestRecord> DemoSite::requests() const {
    std::lock_guard lock(impl_->logMutex);
    // Returns a copy, so the caller can read it while new requests keep arriving.
    return impl_->log;
}

void DemoSite::clearLog() {
    std::lock_guard lock(impl_->logMutex);
    impl_->log.clear();
}

void DemoSite::setLogSink(std::function<void(const RequestRecord&)> sink) {
    std::lock_guard lock(impl_->sinkMutex);
    impl_->sink = std::move(sink);
}

void DemoSite::setReply(const std::string& path, Reply reply) {
    std::lock_guard lock(impl_->replyMutex);
    // A second reply for the same path replaces the first.
    impl_->replies[path] = std::move(reply);
}

void DemoSite::clearReplies() {
    std::lock_guard lock(impl_->replyMutex);
    impl_->replies.clear();
}

}  // namespace demosite
