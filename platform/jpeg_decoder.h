#pragma once
// JPEG decoding with libjpeg-turbo, for the thumbnails and the control bar's pictures.

#include <QByteArray>
#include <QImage>

namespace platform {

// The picture at its own size, or a null image when the data is no JPEG the decoder can read
// (damaged, truncated, CMYK) or is larger than any thumbnail or button could be.
QImage DecodeJpeg(const QByteArray& data);

}  // namespace platform
