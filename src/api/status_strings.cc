// One line for every status a function of the frame API returns, worked out
// when compiling: the library keeps no buffer to print into.
#include <stddef.h>

#include "quillon/frame.h"

namespace {

#define QUILLON_FRAMES(text) \
    { "source: " text, "destination: " text }
#define QUILLON_PLANES(text)                                                         \
    {                                                                                \
        {"source plane 0: " text, "source plane 1: " text, "source plane 2: " text}, \
            {"destination plane 0: " text, "destination plane 1: " text,             \
             "destination plane 2: " text},                                          \
    }

// The lines of one cause: for a status that names no frame, for each frame,
// and for each frame's planes; null where the cause never comes so.
struct Lines {
    const char* none;
    const char* frame[2];
    const char* plane[2][3];
};

// By cause, from QUILLON_ERROR_NULL (1) on.
const Lines kLines[] = {
    {"a pointer argument is null", QUILLON_FRAMES("the frame pointer is null"),
     QUILLON_PLANES("its data pointer is null")},
    {"the layout is not a QuillonLayout (0 names none)",
     QUILLON_FRAMES("the layout is not a QuillonLayout (0 names none)"),
     {}},
    {nullptr,
     {"source: the pair is not served, RGB layouts are served only as destinations",
      "destination: the pair is not served, tiled layouts are served only as sources"},
     {}},
    {nullptr, QUILLON_FRAMES("flags has a bit that is not a QuillonFlag"), {}},
    {nullptr, QUILLON_FRAMES("matrix is not a QuillonMatrix the header lists"), {}},
    {nullptr, QUILLON_FRAMES("range is not a QuillonRange the header lists"), {}},
    // 7 is not used.
    {nullptr, {}, {}},
    {"the width or the height is negative",
     QUILLON_FRAMES("the width or the height is negative (no flips are served)"),
     {}},
    {"the source's and the destination's sizes differ (no scaling is served)", {}, {}},
    {nullptr,
     {"source: x or y is negative or odd (chroma serves 2 x 2 pixels), or the y of an interlaced "
      "source to RGB is not a multiple of 4",
      "destination: x or y is negative or odd (chroma serves 2 x 2 pixels)"},
     {}},
    {nullptr,
     {},
     QUILLON_PLANES("its stride is not positive or is smaller than the picture's row from x")},
    {nullptr,
     {},
     QUILLON_PLANES("its stride is not a whole number of tiles (of tile pairs in the 64x32 Z "
                    "order)")},
    {nullptr, {}, QUILLON_PLANES("its rows are not a positive whole number of tile rows")},
    {nullptr, {}, QUILLON_PLANES("its rows are negative or end before the picture's last row")},
    {"a plane of this layout and size would reach 2^31 bytes",
     {},
     QUILLON_PLANES("its stride, or its bytes up to the picture's last, reach 2^31")},
    {"the band does not start and end on the source's steps, or reaches past the picture", {}, {}},
    {nullptr,
     {},
     QUILLON_PLANES("it starts where another plane starts, or inside a tiled source plane")},
    {"the library refused a request its own checks passed (a fault of the library)", {}, {}},
};

#undef QUILLON_FRAMES
#undef QUILLON_PLANES

}  // namespace

extern "C" const char* quillon_status_string(int status) {
    if (status == QUILLON_OK) return "converted";
    const int cause = -quillon_status_cause(status);
    const int frame = quillon_status_frame(status), plane = quillon_status_plane(status);
    // Only the values the functions return have a line: a cause with the
    // frame and plane it comes with, and nothing else in the bits.
    const char* line = nullptr;
    if (status < 0 && status >= -0xFFF && cause >= 1 &&
        cause <= int(sizeof kLines / sizeof kLines[0])) {
        const Lines& l = kLines[cause - 1];
        if (frame == QUILLON_FRAME_NONE && plane < 0) {
            line = l.none;
        } else if (frame != QUILLON_FRAME_NONE && frame != 3) {
            line = plane < 0 ? l.frame[frame - 1] : l.plane[frame - 1][plane];
        }
    }
    return line != nullptr ? line : "not a status of the quillon frame API";
}
