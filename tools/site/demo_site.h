#pragma once
// The demo game site: a small HTTP server on 127.0.0.1 that serves a content folder the way the
// game site does (pictures, movies, update files, the recommendation and ranking pages, the
// category pages and the count reports), for the demo and for the program's tests. Every
// request is recorded; the records are kept for the tests and handed to a sink for people.

#include <chrono>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace demosite {

// One request as the server saw it, written down before the answer goes out.
struct RequestRecord {
    std::chrono::system_clock::time_point time;
    std::string method;
    std::string path;   // as sent, still percent-encoded, without the query
    std::string query;  // as sent, after "?", empty without one
    // The query's parameters, decoded, in order.
    std::vector<std::pair<std::string, std::string>> params;
    // The headers worth checking (User-Agent, Referer, Range, Cookie, Accept-Encoding), by
    // those names; a header the request did not send is absent.
    std::map<std::string, std::string> headers;
    int status = 0;

    std::string header(const std::string& name) const;  // empty when absent
    std::string param(const std::string& key) const;    // the first value; empty when absent
};

// A fixed answer for one path, put in place of what the site would serve.
struct Reply {
    int status = 200;
    std::string contentType = "text/html; charset=utf-8";
    std::string body;
};

// "2024-05-01 12:00:00.123 GET /tuijie.asp?x=1 200", local time.
std::string FormatLogLine(const RequestRecord& record);

// The content type the site sends for a file name, by its extension.
std::string ContentTypeFor(const std::string& fileName);

class DemoSite final {
  public:
    // The content folder: flashpic/, flashfile/, joyparlor/update/, the pages at its top and
    // joyparlor/joyparlorcount/right_class.asp with its right_class/<id>.htm pages.
    explicit DemoSite(std::filesystem::path root);
    ~DemoSite();  // stops the server
    DemoSite(const DemoSite&) = delete;
    DemoSite& operator=(const DemoSite&) = delete;

    // Binds 127.0.0.1 on the port (0: any free port) and serves on a thread of its own until
    // stop(). Returns the port; throws std::runtime_error when the port cannot be bound. A
    // running site keeps its port.
    int start(int port = 0);
    void stop();
    bool running() const;

    int port() const;             // 0 while stopped
    std::string baseUrl() const;  // "http://127.0.0.1:PORT", no trailing slash

    std::vector<RequestRecord> requests() const;
    void clearLog();

    // Called with each record, one call at a time, as the request is answered.
    void setLogSink(std::function<void(const RequestRecord&)> sink);

    // Answers the path (decoded, without the query) with the reply instead of the site's
    // content, for GET and HEAD; for tests that need an error or a page of their own.
    void setReply(const std::string& path, Reply reply);
    void clearReplies();

  private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace demosite
