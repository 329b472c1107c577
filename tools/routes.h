// How the tool gets a frame from one layout to another: a chain of the
// library's routes and of steps that only lay bytes out (padding or packing
// rows, moving planes, placing tiles by the library's tile numbers).
#ifndef QUILLON_TOOLS_ROUTES_H
#define QUILLON_TOOLS_ROUTES_H

#include <stdint.h>

#include <string>
#include <vector>

#include "layouts.h"
#include "quillon.h"
#include "quillon/frame.h"

namespace tool {

// Whether `from` (a layout or y4m) converts to `to` (a layout, png or y4m).
bool served(int from, int to);
// The served pairs, on one line, for messages.
std::string servedText();
// Whether the pair is served at odd widths and heights, and those pairs.
bool servedAtOddSizes(int from, int to);
std::string servedAtOddSizesText();

// The library's record of a frame of this shape at `buffer`.
ColorConvertParams paramsOf(const FrameShape& shape, uint8_t* buffer);

// Lays a packed Cb-first semi-planar frame (`linear`, of layout `sp`) out in
// the tiles of a tiled layout (`tiled`, of layout `tiles`): 64 x 32 tiles at
// the places nv12TileGetTiledMemBlockNum gives, rows of tiles one after the
// other. Bytes of the tiles outside the picture are left as they are.
void tileFrame(const Layout& sp, const uint8_t* linear, const Layout& tiles, Size picture, uint8_t* tiled);

// What a YCbCr stream's samples stand for, which the RGB layouts and PNG
// pictures are converted in (rgb565 keeps the tiled frames' rule).
struct Colours {
    QuillonMatrix matrix = QUILLON_MATRIX_BT601;
    QuillonRange range = QUILLON_RANGE_LIMITED;
    // Frames of two fields (a y4m stream's It or Ib), whose chroma rows take
    // turns between the fields.
    bool interlaced = false;
};

// How the frame at each hop of a conversion is made from the one before it.
// Views: the library's walks on frames given as views, which serve odd sizes.
enum class Step { Move, SwapChroma, Library, Views, Tile, RgbRows, PairRowsCrFirst };

// Converts one frame from the input file's form to the output's: raw frames
// of the output layout (yuv420p for y4m), or for PNG a packed picture of
// 8-bit RGB (RGB565 from rgb565). Holds its own buffers; one converter per
// thread.
class FrameConverter {
public:
    FrameConverter(const FrameShape& inFile, int to, int64_t alignOut, Colours colours = {});

    int64_t inputBytes() const { return inLayout_.frameBytes; }
    int64_t outputBytes() const { return outLayout_.frameBytes; }
    const FrameShape& output() const { return outFile_; }
    // The bytes of the intermediate frames the converter holds, which every
    // copy holds again.
    int64_t stageBytes() const;
    // The hops, for instance "sp -> sp128m (rows padded) -> yuv420p (library)".
    std::string route() const;

    // Converts a frame of inputBytes() into `out`, outputBytes() long. Bytes
    // of `out` outside the picture (padding, the rest of the tiles) are left
    // as they are, so `out` should start zeroed.
    void convertFrame(const uint8_t* in, uint8_t* out);

private:
    struct Stage {
        Step step;  // how this stage is made from the one before
        FrameShape shape;
        Layout layout;
        std::vector<uint8_t> bytes;
    };

    void runStep(const Stage& from, const uint8_t* in, const Stage& to, uint8_t* out);

    FrameShape inFile_;
    Layout inLayout_;
    int from_;
    Stage src_;
    std::vector<Stage> chain_;
    FrameShape outFile_;
    Layout outLayout_;
    bool lastIsOutput_ = false;
    Colours colours_;
    unsigned char clip_[kQuillonClipTableEntries];
    // Entry 0 of the table, found afresh so that copies of a converter
    // point at their own.
    unsigned char* clipZero() { return clip_ - kQuillonClipTableLowest; }
};

}  // namespace tool

#endif  // QUILLON_TOOLS_ROUTES_H
