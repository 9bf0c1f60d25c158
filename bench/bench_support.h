#pragma once
// What the scripted benchmarks share: the number of runs asked for and the median of a series.

#include <QProcess>
#include <QString>
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace bench {

// The value of "--runs N" on the command line, or the fallback.
inline int RunsArgument(int argc, char** argv, int fallback) {
    for (int i = 1; i + 1 < argc; ++i)
        if (!std::strcmp(argv[i], "--runs"))
            return std::max(1, std::atoi(argv[i + 1]));
    return fallback;
}

// Starts the demo site program on a free port of 127.0.0.1, serving root; returns its address,
// or an empty text when it did not start.
inline QString StartDemoSite(QProcess& site, const QString& program, const QString& root) {
    site.start(program, {"--root", root, "--port", "0"});
    site.waitForReadyRead(10000);
    const QString listening = QString::fromUtf8(site.readLine()).trimmed();
    if (!listening.startsWith("listening on http://127.0.0.1:"))
        return {};
    return listening.section(' ', -1);
}

inline double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

}  // namespace bench
