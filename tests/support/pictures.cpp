/*
 * Fills an RGB32 image of the given size with one colour and encodes it, either as JPEG at quality
 * 95 written through a QBuffer into bytes, or as GIF through demo::encodeGif.
 */
#include "tests/support/pictures.h"

#include <QBuffer>
#include <QImage>

#include "tools/catalogue/gif_writer.h"

namespace testing_support {
namespace {

QImage filled(QColor colour, QSize size) {
    QImage image(size, QImage::Format_RGB32);
    image.fill(colour);
    return image;
}

}  // namespace

QByteArray JpegPicture(QColor colour, QSize size) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    filled(colour, size).save(&buffer, "JPG", 95);
    return bytes;
}

QByteArray GifPicture(QColor colour, QSize size) {
    return demo::encodeGif(filled(colour, size));
}

}  // namespace testing_support
