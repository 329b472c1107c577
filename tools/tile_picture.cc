#include "tile_picture.h"

#include <stdlib.h>

#include <algorithm>
#include <string>

#include "quillon.h"

namespace tool {

namespace {

constexpr uint16_t kWhite = 0xffff;
constexpr uint16_t kGrid = 0x8410;
constexpr uint16_t kBlock = 0x2104;
constexpr uint16_t kPath = 0xd000;
constexpr uint16_t kInk = 0x0000;
constexpr int64_t kGap = 16;  // rows between the planes

// 5 x 7 digits, one row a byte, the leftmost pixel in bit 4.
constexpr uint8_t kDigits[10][7] = {
    {0x0e, 0x11, 0x13, 0x15, 0x19, 0x11, 0x0e}, {0x04, 0x0c, 0x04, 0x04, 0x04, 0x04, 0x0e},
    {0x0e, 0x11, 0x01, 0x02, 0x04, 0x08, 0x1f}, {0x1f, 0x02, 0x04, 0x02, 0x01, 0x11, 0x0e},
    {0x02, 0x06, 0x0a, 0x12, 0x1f, 0x02, 0x02}, {0x1f, 0x10, 0x1e, 0x01, 0x01, 0x11, 0x0e},
    {0x06, 0x08, 0x10, 0x1e, 0x11, 0x11, 0x0e}, {0x1f, 0x01, 0x02, 0x04, 0x08, 0x08, 0x08},
    {0x0e, 0x11, 0x11, 0x0e, 0x11, 0x11, 0x0e}, {0x0e, 0x11, 0x11, 0x0f, 0x01, 0x02, 0x0c},
};

// Half as bright, for the bytes of a tile that lie outside the picture.
uint16_t shade(uint16_t c) { return static_cast<uint16_t>((c >> 1) & 0x7bef); }

// A band of rows of the picture, from row `top`: drawing anywhere on the
// picture touches only the pixels inside the band, so a band drawn with
// every shape that reaches it has the pixels the whole picture would.
class Canvas {
public:
    Canvas(int64_t width, int64_t top, int64_t height) : width_(width), top_(top), height_(height),
        pixels_(static_cast<size_t>(width * height), kWhite) {}

    void put(int64_t x, int64_t y, uint16_t c) {
        y -= top_;
        if (x >= 0 && y >= 0 && x < width_ && y < height_) pixels_[static_cast<size_t>(y * width_ + x)] = c;
    }

    void fill(int64_t x, int64_t y, int64_t w, int64_t h, uint16_t c) {
        for (int64_t j = y; j < y + h; ++j) {
            for (int64_t i = x; i < x + w; ++i) put(i, j, c);
        }
    }

    void frame(int64_t x, int64_t y, int64_t w, int64_t h, int64_t thick, uint16_t c) {
        fill(x, y, w, thick, c);
        fill(x, y + h - thick, w, thick, c);
        fill(x, y, thick, h, c);
        fill(x + w - thick, y, thick, h, c);
    }

    void line(int64_t x0, int64_t y0, int64_t x1, int64_t y1, uint16_t c) {
        const int64_t dx = llabs(x1 - x0), dy = -llabs(y1 - y0);
        const int64_t sx = x0 < x1 ? 1 : -1, sy = y0 < y1 ? 1 : -1;
        int64_t error = dx + dy;
        for (;;) {
            put(x0, y0, c);
            if (x0 == x1 && y0 == y1) return;
            const int64_t e2 = 2 * error;
            if (e2 >= dy) {
                error += dy;
                x0 += sx;
            }
            if (e2 <= dx) {
                error += dx;
                y0 += sy;
            }
        }
    }

    void number(int64_t x, int64_t y, unsigned long n, int scale) {
        const std::string text = std::to_string(n);
        for (size_t d = 0; d < text.size(); ++d) {
            const uint8_t* glyph = kDigits[text[d] - '0'];
            for (int row = 0; row < 7; ++row) {
                for (int col = 0; col < 5; ++col) {
                    if (glyph[row] & (0x10 >> col)) {
                        fill(x + (static_cast<int64_t>(d) * 6 + col) * scale, y + row * scale, scale, scale, kInk);
                    }
                }
            }
        }
    }

    void clear() { std::fill(pixels_.begin(), pixels_.end(), kWhite); }

    void rgb565Row(int64_t y, uint8_t* out) const {
        const uint16_t* row = &pixels_[static_cast<size_t>((y - top_) * width_)];
        for (int64_t i = 0; i < width_; ++i) {
            out[2 * i] = static_cast<uint8_t>(row[i]);
            out[2 * i + 1] = static_cast<uint8_t>(row[i] >> 8);
        }
    }

    void moveTo(int64_t top) { top_ = top; }

private:
    int64_t width_, top_, height_;
    std::vector<uint16_t> pixels_;
};

// Tile row `r` of one tiled plane of `width` bytes and `rows` rows that
// starts at picture row `top`, with every shape that reaches into it: the
// frames of the blocks it belongs to, the order line to and from its tiles.
void drawPlaneBand(Canvas& canvas, int64_t top, int64_t width, int64_t rows, int64_t r) {
    const int64_t used = (width + 63) / 64;        // tile columns that hold plane bytes
    const int64_t stored = 2 * ((width + 127) / 128);  // tiles stored per tile row
    const int64_t tileRows = (rows + 31) / 32;
    const bool unpaired = tileRows % 2 == 1;
    auto number = [&](int64_t c, int64_t row) {
        return nv12TileGetTiledMemBlockNum(static_cast<unsigned long>(c), static_cast<unsigned long>(row),
                                           static_cast<unsigned long>(stored),
                                           static_cast<unsigned long>(tileRows), nullptr);
    };
    for (int64_t c = 0; c < stored; ++c) {
        const bool last = unpaired && r == tileRows - 1;
        const uint16_t colour = c >= used ? kTileOutside
                                : last    ? kTileUnpaired
                                : r % 2 == 0 ? kTilePairUpper[r / 2 % 2]
                                             : kTilePairLower[r / 2 % 2];
        const int64_t x0 = 64 * c, y0 = 32 * r;
        for (int64_t y = y0; y < y0 + 32; ++y) {
            for (int64_t x = x0; x < x0 + 64; ++x) {
                const bool inside = x < width && y < rows;
                canvas.put(x, top + y, inside || c >= used ? colour : shade(colour));
            }
        }
        canvas.frame(x0, top + y0, 64, 32, 1, kGrid);
    }
    // A pair of tile rows is stored as blocks of two columns of both rows; a
    // last unpaired row is stored as it runs.
    if (unpaired && r == tileRows - 1) {
        canvas.frame(0, top + 32 * r, 64 * stored, 32, 2, kBlock);
    } else {
        for (int64_t c = 0; c < stored; c += 2) canvas.frame(64 * c, top + 32 * (r - r % 2), 128, 64, 2, kBlock);
    }
    // The order line joins each tile to the one stored before it where they
    // are neighbours (jumps to the next pair of rows would only cross the
    // picture), so a line that reaches this row starts or ends in it, and
    // the tile before any tile of rows r - 1 to r + 1 that is its neighbour
    // lies in rows r - 2 to r + 2.
    std::vector<std::pair<unsigned long, std::pair<int64_t, int64_t>>> near;
    for (int64_t row = std::max<int64_t>(0, r - 2); row <= std::min(tileRows - 1, r + 2); ++row) {
        for (int64_t c = 0; c < stored; ++c) near.push_back({number(c, row), {c, row}});
    }
    std::sort(near.begin(), near.end());
    auto placeOf = [&](unsigned long n, std::pair<int64_t, int64_t>* at) {
        auto it = std::lower_bound(near.begin(), near.end(), std::make_pair(n, std::pair<int64_t, int64_t>{-1, -1}));
        if (it == near.end() || it->first != n) return false;
        *at = it->second;
        return true;
    };
    for (const auto& [n, to] : near) {
        std::pair<int64_t, int64_t> from;
        if (n == 0 || !placeOf(n - 1, &from)) continue;
        if (to.second != r && from.second != r) continue;
        if (llabs(to.first - from.first) > 1 || llabs(to.second - from.second) > 1) continue;
        canvas.line(64 * from.first + 40, top + 32 * from.second + 22, 64 * to.first + 40, top + 32 * to.second + 22,
                    kPath);
    }
    for (int64_t c = 0; c < stored; ++c) canvas.number(64 * c + 5, top + 32 * r + 5, number(c, r), 2);
}

// Tile row `r` of a plane of rows of tiles that holds `width` bytes and
// `rows` rows of the picture, from picture row `top`, each byte `scale`
// pixels square: its tiles, a frame around the row, whose tiles are stored
// one after the other, the order line through them, and each tile's number
// where it fits.
void drawRowsBand(Canvas& canvas, int64_t top, const Tiles& t, int64_t width, int64_t rows, int64_t r,
                  int64_t scale) {
    const int64_t w = t.width * scale, h = t.rows * scale, y0 = top + h * r;
    const uint16_t colour = kTilePairUpper[r % 2];
    const int64_t down = std::clamp<int64_t>(rows - t.rows * r, 0, t.rows) * scale;
    for (int64_t c = 0; c < t.perRow; ++c) {
        const int64_t across = std::clamp<int64_t>(width - t.width * c, 0, t.width) * scale;
        canvas.fill(w * c, y0, w, h, shade(colour));
        canvas.fill(w * c, y0, across, down, colour);
        canvas.frame(w * c, y0, w, h, 1, kGrid);
    }
    canvas.frame(0, y0, w * t.perRow, h, 2, kBlock);
    // The jump from a row's last tile to the next row's first would only
    // cross the picture.
    canvas.line(w / 2, y0 + 20, w * t.perRow - w / 2, y0 + 20, kPath);
    for (int64_t c = 0; c < t.perRow; ++c) {
        const unsigned long n = static_cast<unsigned long>(r * t.perRow + c);
        if (6 * static_cast<int64_t>(std::to_string(n).size()) - 1 <= w - 3) canvas.number(w * c + 2, y0 + 3, n, 1);
    }
}

}  // namespace

struct TilePictureRows::Bands {
    Bands(int64_t width, int64_t rows) : canvas(width, 0, rows) {}
    Canvas canvas;
    int64_t band = -1;  // the band the canvas holds
};

TilePictureRows::TilePictureRows(int layout, Size picture) : picture_(picture) {
    const Layout l = layoutOf(shapeOf(layout, picture, 1));
    luma_ = l.planes[0].tiles;
    chroma_ = l.planes[1].tiles;
    scale_ = luma_.zOrder ? 1 : kTileScale(luma_.width);
    lumaRows_ = luma_.tileRows * luma_.rows * scale_;
    chromaTop_ = lumaRows_ + kGap;
    width = luma_.perRow * luma_.width * scale_;
    height = chromaTop_ + chroma_.tileRows * chroma_.rows * scale_;
    bands_.reset(new Bands(width, std::max(luma_.rows, chroma_.rows) * scale_));
}

TilePictureRows::~TilePictureRows() = default;

void TilePictureRows::row(int64_t y, uint8_t* out) {
    // The gap between the planes is white, and each plane is whole bands of
    // a tile row from its top.
    const bool chroma = y >= chromaTop_;
    if (!chroma && y >= lumaRows_) {
        for (int64_t i = 0; i < width; ++i) out[2 * i] = out[2 * i + 1] = 0xff;
        return;
    }
    const Tiles& tiles = chroma ? chroma_ : luma_;
    const int64_t top = chroma ? chromaTop_ : 0;
    const int64_t bandRows = tiles.rows * scale_;
    const int64_t r = (y - top) / bandRows;
    const int64_t band = chroma ? -2 - r : r;
    Canvas& canvas = bands_->canvas;
    if (bands_->band != band) {
        canvas.moveTo(top + bandRows * r);
        canvas.clear();
        // Chroma rows hold a pair for every two columns, the last of an odd
        // width included.
        const int64_t bytes = chroma ? (picture_.width + 1) & ~int64_t{1} : picture_.width;
        const int64_t rows = chroma ? (picture_.height + 1) / 2 : picture_.height;
        if (tiles.zOrder) {
            drawPlaneBand(canvas, top, bytes, rows, r);
        } else {
            drawRowsBand(canvas, top, tiles, bytes, rows, r, scale_);
        }
        bands_->band = band;
    }
    canvas.rgb565Row(y, out);
}

}  // namespace tool
