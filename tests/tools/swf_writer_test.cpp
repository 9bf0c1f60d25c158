// The SWF writer, read back with a reader of its own: header, tags, shapes and placements.
#include <gtest/gtest.h>

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdint>
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

#include "tools/swf/swf_writer.h"

namespace {

// Reads bit fields most significant bit first and little-endian integers.
class Reader {
  public:
    // bit_ counts bits from the start of the vector, beginning at byte at. The reader keeps only a
    // pointer, so the bytes must outlive it.
    Reader(const std::vector<std::uint8_t>& bytes, std::size_t at) : bytes_(&bytes), bit_(at * 8) {}

    // Reads count bits, most significant first, and crosses byte boundaries as needed. For
    // example, from byte 0xA0, bits(3) gives binary 101, which is 5. Reading past the last byte
    // throws out_of_range.
    std::uint32_t bits(int count) {
        std::uint32_t value = 0;
        for (int i = 0; i < count; ++i, ++bit_) {
            if (bit_ / 8 >= bytes_->size())
                throw std::out_of_range("read past the end");
            value = (value << 1) | (((*bytes_)[bit_ / 8] >> (7 - bit_ % 8)) & 1u);
        }
        return value;
    }
    std::int32_t signedBits(int count) {
        std::uint32_t value = bits(count);
        // Extends the sign of a two's complement field: bits(5) of 11110 is 30, which becomes -2.
        // A 32-bit field needs no extension, and the guard avoids shifting by 32. A count of 0
        // yields 0.
        if (count > 0 && (value >> (count - 1)) & 1u)
            value |= count >= 32 ? 0 : ~((1u << count) - 1u);
        return std::int32_t(value);
    }
    // Rounds up to the next byte boundary, and stays put when already aligned.
    void align() { bit_ = (bit_ + 7) / 8 * 8; }
    std::uint32_t u8() {
        // In SWF, byte values after bit fields start on a byte boundary, so every byte read aligns
        // first.
        align();
        return bits(8);
    }
    std::uint32_t u16() {
        // Little-endian: the low byte comes first, so bytes 34 12 read as 0x1234.
        std::uint32_t low = u8();
        return low | (u8() << 8);
    }
    std::uint32_t u32() {
        std::uint32_t low = u16();
        return low | (u16() << 16);
    }
    // The index of the first byte not yet touched. A partly read byte counts as used.
    std::size_t byte() const { return (bit_ + 7) / 8; }

  private:
    const std::vector<std::uint8_t>* bytes_;
    std::size_t bit_;
};

struct Rect {
    std::int32_t xMin, xMax, yMin, yMax;
};

// An SWF rectangle is a 5-bit width, then four signed values of that width in the order xMin,
// xMax, yMin, yMax, then padding to the next byte. An xMax of 20 twips needs 6 bits as a signed
// value (010100).
Rect readRect(Reader& in) {
    int n = int(in.bits(5));
    Rect rect{in.signedBits(n), in.signedBits(n), in.signedBits(n), in.signedBits(n)};
    in.align();
    return rect;
}

struct Shape {
    Rect bounds;
    // The fill colour as 0xRRGGBB.
    std::uint32_t colour;
    // The outline's corners, the move-to point first.
    std::vector<std::pair<std::int32_t, std::int32_t>> points;
};

// Reads a DefineShape body after its character id. Checks fail for anything other than one solid
// fill style, no line styles, and straight edges. Points are kept as absolute positions.
Shape readShape(Reader& in) {
    Shape shape{};
    shape.bounds = readRect(in);
    EXPECT_EQ(in.u8(), 1u) << "fill styles";
    EXPECT_EQ(in.u8(), 0u) << "solid fill";
    shape.colour = in.u8() << 16;
    shape.colour |= in.u8() << 8;
    shape.colour |= in.u8();
    EXPECT_EQ(in.u8(), 0u) << "line styles";
    // These nibbles give the bit widths of the fill and line style indices in the change records.
    int fillBits = int(in.bits(4)), lineBits = int(in.bits(4));
    std::int32_t x = 0, y = 0;
    for (;;) {
        // A type bit of 0 starts a style-change record, and such a record with all five flags
        // clear is the end record.
        if (in.bits(1) == 0) {
            std::uint32_t flags = in.bits(5);
            if (flags == 0)
                break;
            // The flags are read as 1 move-to (absolute), 2 fill style 0, 4 fill style 1, 8 line
            // style and 16 new styles, and their fields follow in that order.
            if (flags & 1) {
                int n = int(in.bits(5));
                x = in.signedBits(n);
                y = in.signedBits(n);
                shape.points.push_back({x, y});
            }
            if (flags & 2)
                in.bits(fillBits);
            if (flags & 4) {
                EXPECT_EQ(in.bits(fillBits), 1u) << "fill style 1";
            }
            if (flags & 8)
                in.bits(lineBits);
            EXPECT_EQ(flags & 16, 0u) << "no new styles";
        } else {
            // A second bit of 1 marks a straight edge. The field width is the 4-bit value plus 2,
            // so from 2 to 17 bits.
            EXPECT_EQ(in.bits(1), 1u) << "straight edges only";
            int n = int(in.bits(4)) + 2;
            // The general-line flag means both deltas follow. Otherwise the vertical flag chooses
            // dy or dx. Deltas are added to the pen, so each point is absolute.
            if (in.bits(1)) {
                x += in.signedBits(n);
                y += in.signedBits(n);
            } else if (in.bits(1)) {
                y += in.signedBits(n);
            } else {
                x += in.signedBits(n);
            }
            shape.points.push_back({x, y});
        }
    }
    return shape;
}

struct Placement {
    // Zero-based, counted by the ShowFrame tags met before the placement.
    int frame;
    int depth;
    int character;  // 0 for a move
    std::int32_t x, y;
};

// Everything the reader found in a movie.
struct Parsed {
    std::string signature;
    int version = 0;
    // The file length the header claims.
    std::uint32_t lengthField = 0;
    Rect stage{};
    double frameRate = 0;
    int frameCount = 0;
    std::vector<int> tags;
    std::uint32_t background = 0;
    std::vector<std::uint8_t> fileAttributes;
    std::map<int, Shape> shapes;
    std::vector<Placement> placements;
    std::size_t end = 0;  // byte after the End tag
};

// Reads the header, then tags until the End tag. Each tag body gets a Reader of its own, and the
// outer reader then jumps to start + length. Tags this reader does not know are therefore skipped,
// and a misread body cannot shift the next tag.
Parsed parse(const std::vector<std::uint8_t>& bytes) {
    Parsed movie;
    Reader in(bytes, 0);
    movie.signature = {char(in.u8()), char(in.u8()), char(in.u8())};
    movie.version = int(in.u8());
    movie.lengthField = in.u32();
    movie.stage = readRect(in);
    std::uint32_t rate = in.u16();
    // The rate is 8.8 fixed point stored low byte first, so the high byte of the u16 is the whole
    // part. 24 fps is the bytes 00 18, the u16 0x1800, giving 24.0.
    movie.frameRate = (rate >> 8) + (rate & 0xFF) / 256.0;
    movie.frameCount = int(in.u16());
    int frame = 0;
    while (movie.tags.empty() || movie.tags.back() != 0) {
        // The upper ten bits are the tag code and the lower six the length. For example, 0x0040 is
        // code 1, ShowFrame, with length 0. A length of 0x3F means a 32-bit length follows.
        std::uint32_t header = in.u16();
        int code = int(header >> 6);
        std::size_t length = header & 0x3F;
        if (length == 0x3F)
            length = in.u32();
        const std::size_t start = in.byte();
        movie.tags.push_back(code);
        Reader body(bytes, start);
        // The tag codes read here are 9 SetBackgroundColor, 69 FileAttributes (kept raw), 2
        // DefineShape, 26 PlaceObject2, and 1 ShowFrame, which ends a frame.
        if (code == 9) {
            movie.background = body.u8() << 16;
            movie.background |= body.u8() << 8;
            movie.background |= body.u8();
        } else if (code == 69) {
            movie.fileAttributes.assign(bytes.begin() + long(start),
                                        bytes.begin() + long(start + length));
        } else if (code == 2) {
            int id = int(body.u16());
            movie.shapes[id] = readShape(body);
        } else if (code == 26) {
            std::uint32_t flags = body.u8();
            // In PlaceObject2, 0x04 is has-matrix, 0x02 has-character and 0x01 move. The depth
            // always follows the flags, and a character id follows only with 0x02, so a move keeps
            // character 0.
            EXPECT_EQ(flags & 0xF8u, 0u) << "only matrix, character and move";
            EXPECT_TRUE(flags & 0x04u) << "a matrix";
            Placement place{frame, int(body.u16()), 0, 0, 0};
            if (flags & 0x02u)
                place.character = int(body.u16());
            // The matrix has a has-scale bit and a has-rotate bit, then the translate width and x
            // and y in twips.
            EXPECT_EQ(body.bits(1), 0u) << "no scale";
            EXPECT_EQ(body.bits(1), 0u) << "no rotation";
            int n = int(body.bits(5));
            place.x = body.signedBits(n);
            place.y = body.signedBits(n);
            movie.placements.push_back(place);
        } else if (code == 1) {
            ++frame;
        }
        // For the tags read in full, the body must end exactly where the length says. byte()
        // counts a partly used last byte, so padding bits are allowed for.
        if (code == 2 || code == 26 || code == 9) {
            EXPECT_EQ(body.byte(), start + length) << "tag " << code << " length";
        }
        in = Reader(bytes, start + length);
    }
    // This equals the file size only when nothing follows the End tag.
    movie.end = in.byte();
    return movie;
}

int count(const std::vector<int>& tags, int code) {
    return int(std::count(tags.begin(), tags.end(), code));
}

// Builds a Movie from the fields these tests vary.
swf::Movie movieOf(int width, int height, std::uint32_t background,
                   std::vector<std::uint32_t> colours, int rate, int frames) {
    swf::Movie movie;
    movie.width = width;
    movie.height = height;
    movie.background = background;
    movie.shapeColours = std::move(colours);
    movie.frameRate = rate;
    movie.frameCount = frames;
    return movie;
}

class SwfWriterTest : public ::testing::TestWithParam<swf::Movie> {};

TEST_P(SwfWriterTest, ReadsBackAsWritten) {
    const swf::Movie& wanted = GetParam();
    const std::vector<std::uint8_t> bytes = swf::writeMovie(wanted);
    const Parsed movie = parse(bytes);

    EXPECT_EQ(movie.signature, "FWS");
    EXPECT_GE(movie.version, 8);
    // The header's length field must count the whole file, and parsing must stop exactly at its
    // end.
    EXPECT_EQ(movie.lengthField, bytes.size());
    EXPECT_EQ(movie.end, bytes.size());
    EXPECT_EQ(movie.stage.xMin, 0);
    EXPECT_EQ(movie.stage.yMin, 0);
    // SWF measures the stage in twips, twenty to the pixel, so 320 pixels is 6400.
    EXPECT_EQ(movie.stage.xMax, wanted.width * 20);
    EXPECT_EQ(movie.stage.yMax, wanted.height * 20);
    // Only whole rates are written, so the 8.8 fraction is zero and the comparison is exact.
    EXPECT_EQ(movie.frameRate, wanted.frameRate);
    EXPECT_EQ(movie.frameCount, wanted.frameCount);

    ASSERT_GE(movie.tags.size(), 3u);
    EXPECT_EQ(movie.tags.front(), 69) << "FileAttributes first";
    EXPECT_EQ(movie.fileAttributes, std::vector<std::uint8_t>(4, 0));
    EXPECT_EQ(movie.tags.back(), 0);
    // There must be one End tag, one ShowFrame per frame, and one background tag.
    EXPECT_EQ(count(movie.tags, 0), 1);
    EXPECT_EQ(count(movie.tags, 1), wanted.frameCount);
    EXPECT_EQ(count(movie.tags, 9), 1);
    EXPECT_EQ(movie.background, wanted.background);

    // One closed square per colour, inside its bounds.
    ASSERT_EQ(movie.shapes.size(), wanted.shapeColours.size());
    for (std::size_t i = 0; i < wanted.shapeColours.size(); ++i) {
        SCOPED_TRACE("shape " + std::to_string(i + 1));
        const Shape& shape = movie.shapes.at(int(i + 1));
        EXPECT_EQ(shape.colour, wanted.shapeColours[i]);
        // A move-to plus four edges that return to it gives five points, with the first equal to
        // the last.
        ASSERT_EQ(shape.points.size(), 5u);
        EXPECT_EQ(shape.points.front(), shape.points.back());
        const Rect& b = shape.bounds;
        EXPECT_EQ(b.xMax - b.xMin, b.yMax - b.yMin);
        EXPECT_GT(b.xMax - b.xMin, 0);
        for (auto [x, y] : shape.points) {
            EXPECT_TRUE(x == b.xMin || x == b.xMax) << x;
            EXPECT_TRUE(y == b.yMin || y == b.yMax) << y;
        }
    }

    // Frame 1 places every square at depth i+1; each later frame moves every one of them.
    std::map<int, std::vector<Placement>> byDepth;
    // Grouped by depth, each depth must appear once per frame. At frame 0 it places the character
    // whose id equals the depth, and each later frame moves it to a new position.
    for (const Placement& place : movie.placements) {
        EXPECT_LT(place.frame, wanted.frameCount);
        byDepth[place.depth].push_back(place);
    }
    ASSERT_EQ(byDepth.size(), wanted.shapeColours.size());
    for (auto& [depth, places] : byDepth) {
        SCOPED_TRACE("depth " + std::to_string(depth));
        ASSERT_EQ(int(places.size()), wanted.frameCount);
        EXPECT_EQ(places.front().frame, 0);
        EXPECT_EQ(places.front().character, depth);
        const Rect& b = movie.shapes.at(depth).bounds;
        for (std::size_t f = 0; f < places.size(); ++f) {
            EXPECT_EQ(places[f].frame, int(f));
            if (f > 0) {
                EXPECT_EQ(places[f].character, 0) << "a move";
                EXPECT_NE(std::pair(places[f].x, places[f].y),
                          std::pair(places[f - 1].x, places[f - 1].y))
                    << "frame " << f;
            }
            // Somewhere on the stage or just off it, where it wraps.
            EXPECT_GE(places[f].x + b.xMax, 0);
            EXPECT_LE(places[f].x + b.xMin, movie.stage.xMax);
            EXPECT_GE(places[f].y + b.yMax, 0);
            EXPECT_LE(places[f].y + b.yMin, movie.stage.yMax);
        }
    }
}

// The parameters are the defaults, the standby movie, a 1x1 movie with one shape and one frame, a
// movie without shapes, and a 1024x768 movie with seven shapes over 600 frames, whose 20480-twip
// stage needs wider rectangle fields.
INSTANTIATE_TEST_SUITE_P(
    Movies, SwfWriterTest,
    ::testing::Values(swf::Movie{}, swf::standbyMovie(), movieOf(1, 1, 0x000000, {0xFFFFFF}, 1, 1),
                      movieOf(320, 240, 0xFFFFFF, {}, 30, 5),
                      movieOf(1024, 768, 0x123456,
                              {1, 0x808080, 0xFF0000, 0x00FF00, 0x0000FF, 0xABCDEF, 7}, 60, 600)));

TEST(SwfWriterTest, RejectsMoviesOutOfRange) {
    // The movies have width 0, a negative height, rate 0 or 256, and 0 or 65536 frames. 256 does
    // not fit the 8-bit whole part of the rate, and 65536 does not fit the 16-bit frame count, as
    // parse reads them.
    for (const swf::Movie& movie :
         {movieOf(0, 10, 0, {}, 24, 10), movieOf(10, -1, 0, {}, 24, 10),
          movieOf(10, 10, 0, {}, 0, 10), movieOf(10, 10, 0, {}, 24, 0),
          movieOf(10, 10, 0, {}, 256, 10), movieOf(10, 10, 0, {}, 24, 65536)})
        EXPECT_THROW(swf::writeMovie(movie), std::invalid_argument)
            << movie.width << "x" << movie.height << " " << movie.frameRate << " fps "
            << movie.frameCount << " frames";
}

TEST(SwfWriterTest, WritesFilesAndNamesTheOneItCannotWrite) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const std::string path = dir.filePath(QStringLiteral("a.swf")).toStdString();
    // The file's bytes must equal what writeMovie returns for the same movie.
    swf::writeMovieFile(path, swf::Movie{});
    QFile file(QString::fromStdString(path));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray written = file.readAll();
    const std::vector<std::uint8_t> expected = swf::writeMovie(swf::Movie{});
    EXPECT_EQ(std::vector<std::uint8_t>(written.begin(), written.end()), expected);

    // A path in a folder that does not exist must throw runtime_error, with the path named in the
    // message.
    const std::string missing = dir.filePath(QStringLiteral("no/such/folder/b.swf")).toStdString();
    try {
        swf::writeMovieFile(missing, swf::Movie{});
        ADD_FAILURE() << "no error for " << missing;
    } catch (const std::runtime_error& error) {
        EXPECT_NE(std::string(error.what()).find(missing), std::string::npos) << error.what();
    }
}

// The exit code, or -1 when the tool did not exit normally, plus everything it wrote to each
// channel.
struct Outcome {
    int exitCode;
    QByteArray out;
    QByteArray errors;
};

Outcome makeSwf(const QStringList& arguments) {
    QProcess process;
    // Runs the tool the build gives as MAKE_SWF and waits up to 60000 ms.
    process.start(QStringLiteral(MAKE_SWF), arguments);
    EXPECT_TRUE(process.waitForFinished(60000)) << process.errorString().toStdString();
    return {process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1,
            process.readAllStandardOutput(), process.readAllStandardError()};
}

TEST(MakeSwfTest, WritesTheMovieItIsAskedFor) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    struct Case {
        QStringList arguments;
        swf::Movie expected;
    };
    // --standby must give standbyMovie exactly. Colour digits may be in either case, as "00Ff00"
    // shows. The 24 in the expected movie is the rate the tool uses when given no rate option.
    const Case cases[] = {
        {{QStringLiteral("--standby")}, swf::standbyMovie()},
        {{QStringLiteral("--background"), QStringLiteral("102030"), QStringLiteral("--colours"),
          QStringLiteral("ff0000,00Ff00,0000FF"), QStringLiteral("--size"),
          QStringLiteral("320x200"), QStringLiteral("--frames"), QStringLiteral("10")},
         movieOf(320, 200, 0x102030, {0xFF0000, 0x00FF00, 0x0000FF}, 24, 10)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.arguments.join(QLatin1Char(' ')).toStdString());
        // Both cases write to the same file, so each run replaces the last.
        const QString out = dir.filePath(QStringLiteral("movie.swf"));
        const Outcome run = makeSwf(c.arguments + QStringList{QStringLiteral("--out"), out});
        ASSERT_EQ(run.exitCode, 0) << run.errors.toStdString();
        QFile file(out);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        const QByteArray written = file.readAll();
        EXPECT_EQ(std::vector<std::uint8_t>(written.begin(), written.end()),
                  swf::writeMovie(c.expected));
    }
}

TEST(MakeSwfTest, RefusesBadArguments) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString out = dir.filePath(QStringLiteral("movie.swf"));
    // The refused cases are a missing --out or its value, a size without x, zero width, a
    // five-digit background, a bad colour entry, negative frames, an unknown option, and an output
    // folder that does not exist. Each must exit non-zero with an error starting "make-swf: ", and
    // no movie file may appear.
    const QStringList cases[] = {
        {},
        {QStringLiteral("--standby")},
        {QStringLiteral("--out")},
        {QStringLiteral("--out"), out, QStringLiteral("--size"), QStringLiteral("320")},
        {QStringLiteral("--out"), out, QStringLiteral("--size"), QStringLiteral("0x10")},
        {QStringLiteral("--out"), out, QStringLiteral("--background"), QStringLiteral("12345")},
        {QStringLiteral("--out"), out, QStringLiteral("--colours"), QStringLiteral("ff0000,xyz")},
        {QStringLiteral("--out"), out, QStringLiteral("--frames"), QStringLiteral("-3")},
        {QStringLiteral("--out"), out, QStringLiteral("--loud"), QStringLiteral("yes")},
        {QStringLiteral("--out"), dir.filePath(QStringLiteral("missing/movie.swf"))},
    };
    for (const QStringList& arguments : cases) {
        SCOPED_TRACE(arguments.join(QLatin1Char(' ')).toStdString());
        const Outcome run = makeSwf(arguments);
        EXPECT_NE(run.exitCode, 0);
        EXPECT_TRUE(run.errors.startsWith("make-swf: ")) << run.errors.toStdString();
    }
    EXPECT_FALSE(QFile::exists(out));
}

}  // namespace
