#include "png_writer.h"

#include <png.h>

namespace tool {

namespace {

void onError(png_structp png, png_const_charp message) {
    *static_cast<std::string*>(png_get_error_ptr(png)) = message;
    png_longjmp(png, 1);
}

void onWarning(png_structp, png_const_charp) {}

void appendBytes(png_structp png, png_bytep data, png_size_t length) {
    auto* out = static_cast<std::vector<uint8_t>*>(png_get_io_ptr(png));
    out->insert(out->end(), data, data + length);
}

void flushNothing(png_structp) {}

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

// Writes to `file` or, when it is null, into `bytes`.
std::string write(FILE* file, std::vector<uint8_t>* bytes, const PngRows& rows, PngPixels form, int64_t width,
                  int64_t height, int level) {
    std::string error;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, &error, onError, onWarning);
    if (png == nullptr) return "libpng could not start";
    png_infop info = png_create_info_struct(png);
    // Allocated before setjmp so that a longjmp leaves nothing to clean but libpng's own.
    std::vector<uint8_t> row(form == PngPixels::kRgb565 ? static_cast<size_t>(3 * width) : 0);
    if (info == nullptr || setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return error.empty() ? "libpng failed" : error;
    }
    if (file != nullptr) {
        png_init_io(png, file);
    } else {
        png_set_write_fn(png, bytes, appendBytes, flushNothing);
    }
    png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), 8,
                 PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    png_set_compression_level(png, level);
    // Trying every filter on every row costs more than the fast levels'
    // deflate itself (four times as much on the sample). The Up filter alone
    // keeps most of the gain on pictures, whose rows resemble the row above,
    // and a stored file needs none.
    if (level <= 3) png_set_filter(png, PNG_FILTER_TYPE_BASE, level == 0 ? PNG_FILTER_NONE : PNG_FILTER_UP);
    png_write_info(png, info);
    for (int64_t y = 0; y < height; ++y) {
        if (form == PngPixels::kRgb) {
            png_write_row(png, rows(y));
            continue;
        }
        expandRow(rows(y), width, row.data());
        png_write_row(png, row.data());
    }
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    return "";
}

}  // namespace

namespace {

PngRows packedRows(const uint8_t* pixels, PngPixels form, int64_t width) {
    const int64_t stride = (form == PngPixels::kRgb ? 3 : 2) * width;
    return [=](int64_t y) { return pixels + stride * y; };
}

}  // namespace

std::string writePng(FILE* out, const uint8_t* pixels, PngPixels form, int64_t width, int64_t height, int level) {
    return write(out, nullptr, packedRows(pixels, form, width), form, width, height, level);
}

std::string writePngRows(FILE* out, const PngRows& rows, PngPixels form, int64_t width, int64_t height,
                         int level) {
    return write(out, nullptr, rows, form, width, height, level);
}

int64_t pngBytesBound(int64_t width, int64_t height) {
    // Stored deflate blocks take 5 bytes for each buffer of 8 KiB libpng
    // hands zlib, and IDAT chunks 12 for each of 8 KiB: under 1/256 of the
    // rows. A compressed block that would grow is stored instead.
    const int64_t rows = (3 * width + 1) * height;
    return rows + rows / 256 + 4096;
}

std::string encodePng(std::vector<uint8_t>* png, const uint8_t* pixels, PngPixels form, int64_t width,
                      int64_t height, int level) {
    png->clear();
    png->reserve(static_cast<size_t>(pngBytesBound(width, height)));
    return write(nullptr, png, packedRows(pixels, form, width), form, width, height, level);
}

}  // namespace tool
