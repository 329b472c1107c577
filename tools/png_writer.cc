#include "png_writer.h"

#include <png.h>

#include <vector>

namespace tool {

namespace {

void onError(png_structp png, png_const_charp message) {
    *static_cast<std::string*>(png_get_error_ptr(png)) = message;
    png_longjmp(png, 1);
}

void onWarning(png_structp, png_const_charp) {}

// Expands each field to 8 bits by repeating its top bits, so that 0 stays 0
// and a full field becomes 255.
void expandRow(const uint8_t* in, int64_t width, uint8_t* out) {
    for (int64_t x = 0; x < width; ++x) {
        const unsigned v = in[2 * x] | (in[2 * x + 1] << 8);
        const unsigned r = v >> 11, g = (v >> 5) & 63, b = v & 31;
        out[3 * x] = static_cast<uint8_t>(r << 3 | r >> 2);
        out[3 * x + 1] = static_cast<uint8_t>(g << 2 | g >> 4);
        out[3 * x + 2] = static_cast<uint8_t>(b << 3 | b >> 2);
    }
}

}  // namespace

std::string writePng(FILE* out, const uint8_t* rgb565, int64_t width, int64_t height) {
    std::string error;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, &error, onError, onWarning);
    if (png == nullptr) return "libpng could not start";
    png_infop info = png_create_info_struct(png);
    // Allocated before setjmp so that a longjmp leaves nothing to clean but libpng's own.
    std::vector<uint8_t> row(static_cast<size_t>(3 * width));
    if (info == nullptr || setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return error.empty() ? "libpng failed" : error;
    }
    png_init_io(png, out);
    png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), 8,
                 PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    for (int64_t y = 0; y < height; ++y) {
        expandRow(rgb565 + 2 * width * y, width, row.data());
        png_write_row(png, row.data());
    }
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    return "";
}

}  // namespace tool
