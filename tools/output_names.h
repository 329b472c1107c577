// What an output file's extension says it holds, so that a picture viewer or
// a player is never handed bytes of another kind (PNG data in out.jpg, RGB565
// pixels in out.yuv).
#ifndef QUILLON_TOOLS_OUTPUT_NAMES_H
#define QUILLON_TOOLS_OUTPUT_NAMES_H

#include <string>

namespace tool {

// An empty string when the extension of `output` fits what `layout` writes
// (or says nothing, as .bin or no extension does), else the message.
std::string extensionProblem(const std::string& output, int layout);

}  // namespace tool

#endif  // QUILLON_TOOLS_OUTPUT_NAMES_H
