// make-swf: writes one small SWF movie (coloured squares moving over a background).
//
//   make-swf --out PATH [--standby] [--background RRGGBB] [--colours RRGGBB,RRGGBB,...]
//            [--size WxH] [--frames N] [--rate FPS]
//
// --standby starts from the stand-by movie; the other options change what they name.

#include <cstdio>
#include <cstdlib>
#include <exception>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "tools/swf/swf_writer.h"

namespace {

const char kUsage[] =
    "usage: make-swf --out PATH [--standby] [--background RRGGBB] [--colours RRGGBB,RRGGBB,...]\n"
    "                [--size WxH] [--frames N] [--rate FPS]\n";

// Marks a bad command line, which main reports with the usage text and status 2, apart from
// failures while writing, which give status 1.
class UsageError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

// Reads exactly six hex digits in either case, after an optional leading '#': "#1a2B3c" gives
// 0x1A2B3C; any other length or character throws UsageError.
std::uint32_t parseColour(std::string_view text) {
    if (!text.empty() && text.front() == '#')
        text.remove_prefix(1);
    if (text.size() != 6)
        throw UsageError("bad colour '" + std::string(text) + "': expected RRGGBB");
    std::uint32_t value = 0;
    for (char c : text) {
        int digit;
        if (c >= '0' && c <= '9')
            digit = c - '0';
        else if (c >= 'a' && c <= 'f')
            digit = c - 'a' + 10;
        else if (c >= 'A' && c <= 'F')
            digit = c - 'A' + 10;
        else
            throw UsageError("bad colour '" + std::string(text) + "': expected RRGGBB");
        value = value * 16 + std::uint32_t(digit);
    }
    return value;
}

int parseNumber(std::string_view text, const char* what, int min, int max) {
    // Nine digits at most keeps the value below 1,000,000,000, under the int limit, so the
    // accumulation cannot overflow before the range check; no sign is accepted, and leading zeros
    // are, so "0024" gives 24.
    if (text.empty() || text.size() > 9)
        throw UsageError(std::string("bad ") + what + " '" + std::string(text) + "'");
    int value = 0;
    for (char c : text) {
        if (c < '0' || c > '9')
            throw UsageError(std::string("bad ") + what + " '" + std::string(text) + "'");
        value = value * 10 + (c - '0');
    }
    if (value < min || value > max)
        throw UsageError(std::string(what) + " out of range (" + std::to_string(min) + ".." +
                         std::to_string(max) + "): " + std::string(text));
    return value;
}

struct Options {
    std::string out;
    swf::Movie movie;
};

Options parse(int argc, char** argv) {
    std::vector<std::string_view> args(argv + 1, argv + argc);
    bool standby = false;
    // --standby is found first, wherever it stands, so that the other options change the stand-by
    // movie instead of being overwritten by it.
    for (std::string_view arg : args)
        standby = standby || arg == "--standby";

    Options options;
    if (standby)
        options.movie = swf::standbyMovie();
    for (std::size_t i = 0; i < args.size(); ++i) {
        std::string_view arg = args[i];
        if (arg == "--standby")
            continue;
        // Every other option needs a following value; a last argument without one is rejected
        // here, before its name is checked.
        if (i + 1 >= args.size())
            throw UsageError("unknown option or missing value: " + std::string(arg));
        std::string_view value = args[++i];
        if (arg == "--out") {
            options.out = value;
        } else if (arg == "--background") {
            options.movie.background = parseColour(value);
        } else if (arg == "--colours" || arg == "--colors") {
            // The list is replaced, not extended. Each comma-separated piece must be a colour, so
            // ",FF0000" and "FF0000,,00FF00" throw, while one trailing comma just ends the loop;
            // an empty value leaves a movie with no squares.
            options.movie.shapeColours.clear();
            while (!value.empty()) {
                std::size_t comma = value.find(',');
                options.movie.shapeColours.push_back(parseColour(value.substr(0, comma)));
                value =
                    comma == std::string_view::npos ? std::string_view{} : value.substr(comma + 1);
            }
        } else if (arg == "--size") {
            // Splits at the first 'x': "320x240" gives 320 by 240, and "320x" fails on an empty
            // height.
            std::size_t x = value.find('x');
            if (x == std::string_view::npos)
                throw UsageError("bad size '" + std::string(value) + "': expected WxH");
            // The same ranges as the writer checks for stage size, frame count and frame rate.
            options.movie.width = parseNumber(value.substr(0, x), "width", 1, 8000);
            options.movie.height = parseNumber(value.substr(x + 1), "height", 1, 8000);
        } else if (arg == "--frames") {
            options.movie.frameCount = parseNumber(value, "frame count", 1, 65535);
        } else if (arg == "--rate") {
            options.movie.frameRate = parseNumber(value, "frame rate", 1, 255);
        } else {
            throw UsageError("unknown option: " + std::string(arg));
        }
    }
    if (options.out.empty())
        throw UsageError("--out PATH is required");
    return options;
}

}  // namespace

int main(int argc, char** argv) {
    // Help is looked for before parsing, so it is printed even beside options that would fail.
    for (int i = 1; i < argc; ++i) {
        if (std::string_view(argv[i]) == "--help" || std::string_view(argv[i]) == "-h") {
            std::fputs(kUsage, stdout);
            return 0;
        }
    }
    Options options;
    try {
        options = parse(argc, argv);
    } catch (const UsageError& error) {
        std::fprintf(stderr, "make-swf: %s\n%s", error.what(), kUsage);
        return 2;
    }
    try {
        // Anything the writer throws, such as for too many squares or an unwritable path, exits
        // with status 1.
        swf::writeMovieFile(options.out, options.movie);
    } catch (const std::exception& error) {
        std::fprintf(stderr, "make-swf: %s\n", error.what());
        return 1;
    }
    return 0;
}
