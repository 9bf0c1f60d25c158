// joyparlor-demo-site: serves a content folder as the game site on 127.0.0.1 until SIGINT or
// SIGTERM, writing one line per request.
#include <pthread.h>
#include <signal.h>

#include <charconv>
#include <cstring>
#include <exception>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <mutex>
#include <string>
#include <string_view>

#include "tools/site/demo_site.h"

namespace {

constexpr int kDefaultPort = 8765;

void PrintUsage(std::ostream& out) {
    out << "usage: joyparlor-demo-site --root DIR [--port N] [--log FILE]\n"
           "  --root DIR   the content folder to serve\n"
           "  --port N     the port on 127.0.0.1 (default "
        << kDefaultPort
        << "; 0 picks a free one)\n"
           "  --log FILE   append the request lines to FILE instead of standard output\n";
}

// Accepts only a whole decimal number from 0 to 65535: from_chars must consume every character, so
// "80x" and an empty text fail, and a leading minus parses but fails the range check. The port is
// written only on success.
bool ParsePort(std::string_view text, int& port) {
    int value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size() || value < 0 || value > 65535)
        return false;
    port = value;
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    std::string root;
    std::string logPath;
    int port = kDefaultPort;
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        if (arg == "-h" || arg == "--help") {
            PrintUsage(std::cout);
            return 0;
        }
        // Each known option takes the next argument as its value; an unknown argument, or a known
        // option in last place, ends the program with status 2. A repeated option keeps its last
        // value.
        const bool takesValue = arg == "--root" || arg == "--port" || arg == "--log";
        if (!takesValue || i + 1 >= argc) {
            std::cerr << "joyparlor-demo-site: "
                      << (takesValue ? "missing value for " : "unknown option ") << arg << "\n";
            PrintUsage(std::cerr);
            return 2;
        }
        const std::string value = argv[++i];
        if (arg == "--root") {
            root = value;
        } else if (arg == "--log") {
            logPath = value;
        } else if (!ParsePort(value, port)) {
            std::cerr << "joyparlor-demo-site: bad port " << value << "\n";
            return 2;
        }
    }
    if (root.empty()) {
        std::cerr << "joyparlor-demo-site: --root is required\n";
        PrintUsage(std::cerr);
        return 2;
    }
    std::error_code error;
    // The error_code overload turns a missing or unreadable path into a false result instead of an
    // exception.
    if (!std::filesystem::is_directory(root, error)) {
        std::cerr << "joyparlor-demo-site: not a folder: " << root << "\n";
        return 2;
    }

    std::ofstream logFile;
    if (!logPath.empty()) {
        logFile.open(logPath, std::ios::app);
        if (!logFile) {
            std::cerr << "joyparlor-demo-site: cannot write " << logPath << "\n";
            return 1;
        }
    }
    // The sink below captures this reference, so logFile is declared before site and outlives it:
    // the site is destroyed, and stops calling the sink, first.
    std::ostream& log = logPath.empty() ? std::cout : logFile;

    // The signals are taken by sigwait below: blocked here, before any thread exists, so that
    // every thread inherits the mask and none of them is interrupted.
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGINT);
    sigaddset(&stopSignals, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);
    // A closed standard output or log pipe ends the writes, not the program.
    signal(SIGPIPE, SIG_IGN);

    demosite::DemoSite site{std::filesystem::path(root)};
    site.setLogSink([&log](const demosite::RequestRecord& record) {
        // std::endl flushes each line, so the log stays current while the server runs; the site
        // makes one sink call at a time, so lines do not interleave.
        log << demosite::FormatLogLine(record) << std::endl;
    });
    try {
        site.start(port);
    } catch (const std::exception& e) {
        std::cerr << "joyparlor-demo-site: " << e.what() << "\n";
        return 1;
    }
    // With port 0 the bound port is only known now, through baseUrl.
    std::cout << "listening on " << site.baseUrl() << std::endl;

    int received = 0;
    // Blocks until SIGINT or SIGTERM arrives; received holds the signal number for the message
    // below.
    sigwait(&stopSignals, &received);
    site.stop();
    std::cout << "stopped on " << strsignal(received) << std::endl;
    return 0;
}
