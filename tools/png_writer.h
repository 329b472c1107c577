// PNG pictures of 8-bit RGB and of RGB565 frames, through libpng.
#ifndef QUILLON_TOOLS_PNG_WRITER_H
#define QUILLON_TOOLS_PNG_WRITER_H

#include <stdint.h>
#include <stdio.h>

#include <functional>
#include <string>
#include <vector>

namespace tool {

// zlib's levels, 0 (stored) to 9 (smallest). Previews want speed: level 1
// with the Up filter alone writes a noisy 1080p picture three times as fast
// as level 6 with every filter tried, for a file 30% larger; on the sample's
// bars, four times as fast for 0.03 MB in place of 0.01 MB.
constexpr int kPngFastest = 0;
constexpr int kPngSmallest = 9;
constexpr int kPngDefaultLevel = 1;

// The pixels a picture is handed in: bytes R, G, B, or RGB565 (low byte
// first, red in bits 15..11), whose fields are widened to 8 bits.
enum class PngPixels { kRgb, kRgb565 };

// Writes a width x height picture of packed rows to `out` as 8-bit RGB.
// Returns an empty string or libpng's message.
std::string writePng(FILE* out, const uint8_t* pixels, PngPixels form, int64_t width, int64_t height,
                     int level = kPngDefaultLevel);

// The same from rows made on demand, in order from 0: row y of the
// picture, valid until the next call.
using PngRows = std::function<const uint8_t*(int64_t y)>;
std::string writePngRows(FILE* out, const PngRows& rows, PngPixels form, int64_t width, int64_t height,
                         int level = kPngDefaultLevel);

// The most bytes encodePng makes of a width x height picture: its rows as
// they are, with their filter bytes, and zlib's and PNG's framing, as noise
// at any level and every picture at level 0 come out.
int64_t pngBytesBound(int64_t width, int64_t height);

// The same picture into `png`, which is replaced; it reserves
// pngBytesBound() bytes once, so that a picture never regrows it.
std::string encodePng(std::vector<uint8_t>* png, const uint8_t* pixels, PngPixels form, int64_t width,
                      int64_t height, int level = kPngDefaultLevel);

}  // namespace tool

#endif  // QUILLON_TOOLS_PNG_WRITER_H
