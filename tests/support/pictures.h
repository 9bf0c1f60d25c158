#pragma once
// Thumbnails for tests: a picture of one colour, as JPEG or GIF bytes.

#include <QByteArray>
#include <QColor>
#include <QSize>

namespace testing_support {

QByteArray JpegPicture(QColor colour, QSize size = {120, 70});
QByteArray GifPicture(QColor colour, QSize size = {120, 70});

}  // namespace testing_support
