#pragma once
// What the scripted benchmarks share: the number of runs asked for and the median of a series.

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

inline double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

}  // namespace bench
