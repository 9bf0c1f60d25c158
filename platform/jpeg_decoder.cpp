#include "platform/jpeg_decoder.h"

#include <csetjmp>
#include <cstdio>

// jpeglib.h needs size_t and FILE declared first.
#include <jpeglib.h>

namespace platform {
namespace {

// Far beyond any thumbnail or button; a larger picture is taken for a damaged or hostile file.
constexpr long kMaxPixels = 16L * 1024 * 1024;

struct ErrorManager {
    jpeg_error_mgr base;
    std::jmp_buf jump;
};

[[noreturn]] void onError(j_common_ptr info) {
    std::longjmp(reinterpret_cast<ErrorManager*>(info->err)->jump, 1);
}

void onMessage(j_common_ptr) {}  // warnings of a damaged file are not printed

// Decodes into an image made by the caller: no object of ours lives between setjmp and a
// longjmp out of the decoder, and the decoder's own memory goes with jpeg_destroy_decompress.
bool decodeInto(const QByteArray& data, QImage* out) {
    jpeg_decompress_struct info;
    ErrorManager errors;
    info.err = jpeg_std_error(&errors.base);
    errors.base.error_exit = onError;
    errors.base.output_message = onMessage;
    if (setjmp(errors.jump)) {
        jpeg_destroy_decompress(&info);
        return false;
    }
    jpeg_create_decompress(&info);
    jpeg_mem_src(&info, reinterpret_cast<const unsigned char*>(data.constData()),
                 static_cast<unsigned long>(data.size()));
    jpeg_read_header(&info, TRUE);
    if (long(info.image_width) * long(info.image_height) > kMaxPixels) {
        jpeg_destroy_decompress(&info);
        return false;
    }
    // 32-bit pixels in the order QImage::Format_RGB32 keeps them in memory (little-endian).
    info.out_color_space = JCS_EXT_BGRX;
    jpeg_start_decompress(&info);
    *out = QImage(int(info.output_width), int(info.output_height), QImage::Format_RGB32);
    if (out->isNull()) {
        jpeg_destroy_decompress(&info);
        return false;
    }
    while (info.output_scanline < info.output_height) {
        JSAMPROW row = out->scanLine(int(info.output_scanline));
        jpeg_read_scanlines(&info, &row, 1);
    }
    jpeg_finish_decompress(&info);
    jpeg_destroy_decompress(&info);
    // The decoder goes on past corrupt or missing data with a warning; such a file is damaged.
    return errors.base.num_warnings == 0;
}

}  // namespace

QImage DecodeJpeg(const QByteArray& data) {
    QImage image;
    if (data.isEmpty() || !decodeInto(data, &image))
        return QImage();
    return image;
}

}  // namespace platform
