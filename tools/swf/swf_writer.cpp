#include "tools/swf/swf_writer.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <iterator>
#include <stdexcept>

namespace swf {
namespace {

constexpr int kTwipsPerPixel = 20;
constexpr int kVersion = 8;
constexpr int kMaxStageSide = 8000;  // pixels; keeps every coordinate well inside the bit fields
constexpr std::size_t kMaxShapes = 1000;

enum TagCode : int {
    kEnd = 0,
    kShowFrame = 1,
    kDefineShape = 2,
    kSetBackgroundColor = 9,
    kPlaceObject2 = 26,
    kFileAttributes = 69,
};

// Number of bits a signed field needs to hold value (two's complement), at least 1.
int signedBits(std::int32_t value) {
    std::uint32_t magnitude = value < 0 ? ~std::uint32_t(value) : std::uint32_t(value);
    int bits = 1;
    while (magnitude != 0) {
        ++bits;
        magnitude >>= 1;
    }
    return bits;
}

int signedBits(std::initializer_list<std::int32_t> values) {
    int bits = 1;
    for (std::int32_t value : values)
        bits = std::max(bits, signedBits(value));
    return bits;
}

// Writes bit fields most significant bit first, as SWF packs them; align() pads the current
// byte with zero bits, which every record that ends in bit fields needs.
class BitWriter {
  public:
    explicit BitWriter(std::vector<std::uint8_t>& out) : out_(out) {}

    void unsignedBits(std::uint32_t value, int count) {
        for (int bit = count - 1; bit >= 0; --bit) {
            if (used_ == 0)
                out_.push_back(0);
            if ((value >> bit) & 1u)
                out_.back() |= std::uint8_t(0x80u >> used_);
            used_ = (used_ + 1) % 8;
        }
    }

    void signedBits(std::int32_t value, int count) {
        std::uint32_t mask = count >= 32 ? 0xFFFFFFFFu : ((1u << count) - 1u);
        unsignedBits(std::uint32_t(value) & mask, count);
    }

    void align() { used_ = 0; }

  private:
    std::vector<std::uint8_t>& out_;
    int used_ = 0;  // bits already used in out_.back(); 0 means start a new byte
};

void putU8(std::vector<std::uint8_t>& out, unsigned value) {
    out.push_back(std::uint8_t(value));
}

void putU16(std::vector<std::uint8_t>& out, unsigned value) {
    out.push_back(std::uint8_t(value & 0xFF));
    out.push_back(std::uint8_t((value >> 8) & 0xFF));
}

void putU32(std::vector<std::uint8_t>& out, std::uint32_t value) {
    for (int shift = 0; shift < 32; shift += 8)
        out.push_back(std::uint8_t((value >> shift) & 0xFF));
}

void putRgb(std::vector<std::uint8_t>& out, std::uint32_t colour) {
    putU8(out, (colour >> 16) & 0xFF);
    putU8(out, (colour >> 8) & 0xFF);
    putU8(out, colour & 0xFF);
}

void putRect(std::vector<std::uint8_t>& out, std::int32_t xMin, std::int32_t xMax,
             std::int32_t yMin, std::int32_t yMax) {
    BitWriter bits(out);
    int count = signedBits({xMin, xMax, yMin, yMax});
    bits.unsignedBits(std::uint32_t(count), 5);
    for (std::int32_t value : {xMin, xMax, yMin, yMax})
        bits.signedBits(value, count);
    bits.align();
}

// A MATRIX with a translation only.
void putTranslate(std::vector<std::uint8_t>& out, std::int32_t x, std::int32_t y) {
    BitWriter bits(out);
    bits.unsignedBits(0, 1);  // HasScale
    bits.unsignedBits(0, 1);  // HasRotate
    int count = signedBits({x, y});
    bits.unsignedBits(std::uint32_t(count), 5);
    bits.signedBits(x, count);
    bits.signedBits(y, count);
    bits.align();
}

void putTag(std::vector<std::uint8_t>& out, int code, const std::vector<std::uint8_t>& body) {
    if (body.size() < 0x3F) {
        putU16(out, unsigned(code << 6) | unsigned(body.size()));
    } else {
        putU16(out, unsigned(code << 6) | 0x3Fu);
        putU32(out, std::uint32_t(body.size()));
    }
    out.insert(out.end(), body.begin(), body.end());
}

// A square of the given half side centred on the shape's origin, filled with one solid colour.
std::vector<std::uint8_t> defineSquare(int shapeId, std::int32_t half, std::uint32_t colour) {
    std::vector<std::uint8_t> body;
    putU16(body, unsigned(shapeId));
    putRect(body, -half, half, -half, half);
    putU8(body, 1);  // fill styles
    putU8(body, 0);  // solid fill
    putRgb(body, colour);
    putU8(body, 0);  // line styles

    BitWriter bits(body);
    bits.unsignedBits(1, 4);  // NumFillBits
    bits.unsignedBits(0, 4);  // NumLineBits

    // Style change: move to the top-left corner and select fill style 1 as FillStyle1.
    bits.unsignedBits(0, 1);  // TypeFlag: non-edge record
    bits.unsignedBits(0, 1);  // StateNewStyles
    bits.unsignedBits(0, 1);  // StateLineStyle
    bits.unsignedBits(1, 1);  // StateFillStyle1
    bits.unsignedBits(0, 1);  // StateFillStyle0
    bits.unsignedBits(1, 1);  // StateMoveTo
    int moveBits = signedBits({-half});
    bits.unsignedBits(std::uint32_t(moveBits), 5);
    bits.signedBits(-half, moveBits);
    bits.signedBits(-half, moveBits);
    bits.unsignedBits(1, 1);  // FillStyle1 = the first fill style

    // Four straight edges clockwise (y grows downwards): right, down, left, up.
    const std::int32_t side = 2 * half;
    struct Edge {
        bool vertical;
        std::int32_t delta;
    };
    for (Edge edge : {Edge{false, side}, Edge{true, side}, Edge{false, -side}, Edge{true, -side}}) {
        int count = std::max(2, signedBits(edge.delta));
        bits.unsignedBits(1, 1);                         // TypeFlag: edge record
        bits.unsignedBits(1, 1);                         // StraightFlag
        bits.unsignedBits(std::uint32_t(count - 2), 4);  // NumBits
        bits.unsignedBits(0, 1);                         // GeneralLineFlag
        bits.unsignedBits(edge.vertical ? 1u : 0u, 1);   // VertLineFlag
        bits.signedBits(edge.delta, count);
    }
    bits.unsignedBits(0, 6);  // EndShapeRecord
    bits.align();
    return body;
}

std::vector<std::uint8_t> placeObject(int depth, int characterId, std::int32_t x, std::int32_t y) {
    std::vector<std::uint8_t> body;
    // Flags from the most significant bit: ClipActions, ClipDepth, Name, Ratio, ColorTransform,
    // Matrix, Character, Move. A new character on frame 1; later frames move it.
    const unsigned hasMatrix = 0x04, hasCharacter = 0x02, move = 0x01;
    putU8(body, characterId > 0 ? (hasMatrix | hasCharacter) : (hasMatrix | move));
    putU16(body, unsigned(depth));
    if (characterId > 0)
        putU16(body, unsigned(characterId));
    putTranslate(body, x, y);
    return body;
}

// How square number `index` travels: whole laps across the stage per loop of the movie, in
// one of a few directions, so the movie loops without a jump.
struct Path {
    int lapsX;
    int lapsY;
};

Path pathOf(std::size_t index) {
    static constexpr Path kPaths[] = {{1, 0}, {0, 1}, {1, 1}, {-1, 0}, {1, -1}, {0, -1}, {2, 1}};
    return kPaths[index % std::size(kPaths)];
}

// Position (centre of the square, twips) on a frame: the square leaves the stage on one side
// and comes back on the other.
std::int32_t wrapped(double start, int laps, int frame, int frameCount, std::int32_t stage,
                     std::int32_t half) {
    const double extent = double(stage) + 2.0 * half;
    double position = start + extent * laps * double(frame) / double(frameCount);
    position = std::fmod(position, extent);
    if (position < 0)
        position += extent;
    return std::int32_t(std::lround(position - half));
}

void check(const Movie& movie) {
    if (movie.width < 1 || movie.width > kMaxStageSide || movie.height < 1 ||
        movie.height > kMaxStageSide)
        throw std::invalid_argument("stage size out of range: " + std::to_string(movie.width) +
                                    "x" + std::to_string(movie.height));
    if (movie.frameRate < 1 || movie.frameRate > 255)
        throw std::invalid_argument("frame rate out of range: " + std::to_string(movie.frameRate));
    if (movie.frameCount < 1 || movie.frameCount > 65535)
        throw std::invalid_argument("frame count out of range: " +
                                    std::to_string(movie.frameCount));
    if (movie.shapeColours.size() > kMaxShapes)
        throw std::invalid_argument("too many shapes: " +
                                    std::to_string(movie.shapeColours.size()));
}

}  // namespace

Movie standbyMovie() {
    Movie movie;
    movie.background = 0x303030;
    movie.shapeColours = {0xC8C8C0};
    movie.frameRate = 12;
    movie.frameCount = 240;  // one lap across the stage in 20 seconds
    return movie;
}

std::vector<std::uint8_t> writeMovie(const Movie& movie) {
    check(movie);
    const std::int32_t stageW = movie.width * kTwipsPerPixel;
    const std::int32_t stageH = movie.height * kTwipsPerPixel;
    const std::int32_t half = std::max<std::int32_t>(kTwipsPerPixel, stageH / 8);  // side = H/4
    const std::size_t count = movie.shapeColours.size();

    std::vector<std::uint8_t> out = {'F', 'W', 'S', std::uint8_t(kVersion), 0, 0, 0, 0};
    putRect(out, 0, stageW, 0, stageH);
    putU8(out, 0);  // frame rate, 8.8 fixed point: fraction first
    putU8(out, unsigned(movie.frameRate));
    putU16(out, unsigned(movie.frameCount));

    putTag(out, kFileAttributes, {0, 0, 0, 0});  // no ActionScript 3, no network access
    std::vector<std::uint8_t> background;
    putRgb(background, movie.background);
    putTag(out, kSetBackgroundColor, background);
    for (std::size_t i = 0; i < count; ++i)
        putTag(out, kDefineShape, defineSquare(int(i + 1), half, movie.shapeColours[i]));

    // Starting points spread over the stage: squares that move sideways sit on different rows,
    // squares that move up and down on different columns.
    std::vector<double> startX(count), startY(count);
    for (std::size_t i = 0; i < count; ++i) {
        double share = double(i + 1) / double(count + 1);
        startX[i] = half + share * stageW;
        startY[i] = half + share * stageH;
    }
    for (int frame = 0; frame < movie.frameCount; ++frame) {
        for (std::size_t i = 0; i < count; ++i) {
            Path path = pathOf(i);
            std::int32_t x = wrapped(startX[i], path.lapsX, frame, movie.frameCount, stageW, half);
            std::int32_t y = wrapped(startY[i], path.lapsY, frame, movie.frameCount, stageH, half);
            if (frame == 0)
                putTag(out, kPlaceObject2, placeObject(int(i + 1), int(i + 1), x, y));
            else if (path.lapsX != 0 || path.lapsY != 0)
                putTag(out, kPlaceObject2, placeObject(int(i + 1), 0, x, y));
        }
        putTag(out, kShowFrame, {});
    }
    putTag(out, kEnd, {});

    const std::uint32_t length = std::uint32_t(out.size());
    for (int i = 0; i < 4; ++i)
        out[4 + i] = std::uint8_t((length >> (8 * i)) & 0xFF);
    return out;
}

void writeMovieFile(const std::string& path, const Movie& movie) {
    const std::vector<std::uint8_t> bytes = writeMovie(movie);
    // Written beside the target and renamed over it, so a reader never sees half a movie.
    const std::string partial = path + ".part";
    {
        std::ofstream file(partial, std::ios::binary | std::ios::trunc);
        if (file)
            file.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
        file.close();
        if (!file) {
            std::remove(partial.c_str());
            throw std::runtime_error("cannot write movie " + path);
        }
    }
    std::error_code error;
    std::filesystem::rename(partial, path, error);
    if (error) {
        std::remove(partial.c_str());
        throw std::runtime_error("cannot write movie " + path + ": " + error.message());
    }
}

}  // namespace swf
