#include "tools/catalogue/gif_writer.h"

#include <QHash>
#include <QList>
#include <QSaveFile>

#include <algorithm>
#include <cstdint>
#include <unordered_map>
#include <vector>

namespace demo {
namespace {

constexpr int kMaxCodeBits = 12;
constexpr int kMaxCodes = 1 << kMaxCodeBits;

// An image as palette indexes.
struct Indexed {
    QList<QRgb> palette;
    std::vector<std::uint8_t> pixels;  // row by row
};

// The image's own colours, when there are at most 256 of them.
bool exactColours(const QImage& image, Indexed& result) {
    result.pixels.reserve(std::size_t(image.width()) * std::size_t(image.height()));
    QHash<QRgb, int> indexOf;
    for (int y = 0; y < image.height(); ++y) {
        const QRgb* row = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            const QRgb colour = row[x] | 0xFF000000u;
            auto found = indexOf.constFind(colour);
            if (found != indexOf.constEnd()) {
                result.pixels.push_back(std::uint8_t(*found));
                continue;
            }
            if (result.palette.size() == 256)
                return false;
            indexOf.insert(colour, int(result.palette.size()));
            result.pixels.push_back(std::uint8_t(result.palette.size()));
            result.palette.append(colour);
        }
    }
    return true;
}

Indexed toIndexed(const QImage& source) {
    const QImage image = source.convertToFormat(QImage::Format_RGB32);
    Indexed result;
    if (exactColours(image, result))
        return result;

    const QImage reduced =
        image.convertToFormat(QImage::Format_Indexed8, Qt::ThresholdDither | Qt::AvoidDither);
    result.palette = reduced.colorTable();
    result.pixels.clear();
    for (int y = 0; y < reduced.height(); ++y) {
        const uchar* row = reduced.constScanLine(y);
        result.pixels.insert(result.pixels.end(), row, row + reduced.width());
    }
    return result;
}

// Packs variable-length codes least significant bit first and cuts the result into data
// sub-blocks of at most 255 bytes.
class CodeWriter {
  public:
    void put(int code, int bits) {
        buffer_ |= std::uint32_t(code) << count_;
        count_ += bits;
        while (count_ >= 8) {
            bytes_.push_back(char(buffer_ & 0xFF));
            buffer_ >>= 8;
            count_ -= 8;
        }
    }

    QByteArray finish() {
        if (count_ > 0)
            bytes_.push_back(char(buffer_ & 0xFF));
        QByteArray blocks;
        for (qsizetype at = 0; at < bytes_.size(); at += 255) {
            const qsizetype size = std::min<qsizetype>(255, bytes_.size() - at);
            blocks.append(char(size));
            blocks.append(bytes_.constData() + at, size);
        }
        blocks.append(char(0));  // block terminator
        return blocks;
    }

  private:
    QByteArray bytes_;
    std::uint32_t buffer_ = 0;
    int count_ = 0;
};

QByteArray compress(const std::vector<std::uint8_t>& pixels, int minCodeSize) {
    const int clearCode = 1 << minCodeSize;
    const int endCode = clearCode + 1;
    CodeWriter writer;
    std::unordered_map<std::uint32_t, int> table;  // (prefix code << 8 | pixel) -> code
    int codeSize = minCodeSize + 1;
    int nextCode = endCode + 1;
    writer.put(clearCode, codeSize);
    if (pixels.empty()) {
        writer.put(endCode, codeSize);
        return writer.finish();
    }

    int prefix = pixels.front();
    for (std::size_t i = 1; i < pixels.size(); ++i) {
        const std::uint32_t key = (std::uint32_t(prefix) << 8) | pixels[i];
        auto found = table.find(key);
        if (found != table.end()) {
            prefix = found->second;
            continue;
        }
        writer.put(prefix, codeSize);
        if (nextCode < kMaxCodes) {
            table.emplace(key, nextCode++);
            // The reader adds its entries one code later, so it widens its codes once it has
            // assigned code 1 << codeSize; at that point nextCode here is one past it.
            if (nextCode > (1 << codeSize) && codeSize < kMaxCodeBits)
                ++codeSize;
        } else {
            // The table is full: start again rather than grow past 12 bits.
            writer.put(clearCode, codeSize);
            table.clear();
            codeSize = minCodeSize + 1;
            nextCode = endCode + 1;
        }
        prefix = pixels[i];
    }
    writer.put(prefix, codeSize);
    writer.put(endCode, codeSize);
    return writer.finish();
}

void putU16(QByteArray& out, int value) {
    out.append(char(value & 0xFF));
    out.append(char((value >> 8) & 0xFF));
}

}  // namespace

QByteArray encodeGif(const QImage& image) {
    const Indexed indexed = toIndexed(image);
    int paletteBits = 1;
    while ((1 << paletteBits) < indexed.palette.size())
        ++paletteBits;

    QByteArray out("GIF89a");
    putU16(out, image.width());
    putU16(out, image.height());
    // Global colour table present, 8 bits per primary, unsorted, 2^paletteBits entries.
    out.append(char(0x80 | (7 << 4) | (paletteBits - 1)));
    out.append(char(0));  // background colour index
    out.append(char(0));  // pixel aspect ratio: not given
    for (int i = 0; i < (1 << paletteBits); ++i) {
        const QRgb colour = i < indexed.palette.size() ? indexed.palette[i] : qRgb(0, 0, 0);
        out.append(char(qRed(colour)));
        out.append(char(qGreen(colour)));
        out.append(char(qBlue(colour)));
    }

    out.append(char(0x2C));  // image descriptor
    putU16(out, 0);
    putU16(out, 0);
    putU16(out, image.width());
    putU16(out, image.height());
    out.append(char(0));  // no local colour table, not interlaced

    const int minCodeSize = std::max(2, paletteBits);
    out.append(char(minCodeSize));
    out.append(compress(indexed.pixels, minCodeSize));
    out.append(char(0x3B));  // trailer
    return out;
}

bool writeGif(const QImage& image, const QString& path) {
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    file.write(encodeGif(image));
    return file.commit();
}

}  // namespace demo
