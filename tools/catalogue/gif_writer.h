#pragma once
// A small GIF89a encoder for the demo site's thumbnails (Qt reads GIF but cannot write it).

#include <QByteArray>
#include <QImage>

namespace demo {

// Encodes the image as a single-frame GIF89a file without transparency. An image with at most
// 256 colours keeps them exactly; one with more is reduced to Qt's 8-bit palette first.
QByteArray encodeGif(const QImage& image);

// Writes encodeGif(image) to the file; returns false when the file cannot be written.
bool writeGif(const QImage& image, const QString& path);

}  // namespace demo
