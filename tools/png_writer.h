// PNG pictures of RGB565 frames, through libpng.
#ifndef QUILLON_TOOLS_PNG_WRITER_H
#define QUILLON_TOOLS_PNG_WRITER_H

#include <stdint.h>
#include <stdio.h>

#include <string>

namespace tool {

// Writes a width x height picture of RGB565 pixels (low byte first, rows
// 2 * width bytes apart) to `out` as 8-bit RGB. Returns an empty string or
// libpng's message.
std::string writePng(FILE* out, const uint8_t* rgb565, int64_t width, int64_t height);

}  // namespace tool

#endif  // QUILLON_TOOLS_PNG_WRITER_H
