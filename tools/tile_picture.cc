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

class Canvas {
public:
    Canvas(int64_t width, int64_t height) : width_(width), height_(height),
        pixels_(static_cast<size_t>(width * height), kWhite) {}

    void put(int64_t x, int64_t y, uint16_t c) {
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

    std::vector<uint8_t> rgb565() const {
        std::vector<uint8_t> out(2 * pixels_.size());
        for (size_t i = 0; i < pixels_.size(); ++i) {
            out[2 * i] = static_cast<uint8_t>(pixels_[i]);
            out[2 * i + 1] = static_cast<uint8_t>(pixels_[i] >> 8);
        }
        return out;
    }

private:
    int64_t width_, height_;
    std::vector<uint16_t> pixels_;
};

// One tiled plane of `width` bytes and `rows` rows, drawn from row `top`.
void drawPlane(Canvas& canvas, int64_t top, int64_t width, int64_t rows) {
    const int64_t used = (width + 63) / 64;        // tile columns that hold plane bytes
    const int64_t stored = 2 * ((width + 127) / 128);  // tiles stored per tile row
    const int64_t tileRows = (rows + 31) / 32;
    const bool unpaired = tileRows % 2 == 1;
    std::vector<std::pair<int64_t, int64_t>> placeOf(static_cast<size_t>(stored * tileRows));
    for (int64_t r = 0; r < tileRows; ++r) {
        for (int64_t c = 0; c < stored; ++c) {
            const unsigned long n = nv12TileGetTiledMemBlockNum(
                static_cast<unsigned long>(c), static_cast<unsigned long>(r), static_cast<unsigned long>(stored),
                static_cast<unsigned long>(tileRows), nullptr);
            if (n < placeOf.size()) placeOf[n] = {c, r};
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
    }
    // A pair of tile rows is stored as blocks of two columns of both rows; a
    // last unpaired row is stored as it runs.
    for (int64_t r = 0; r + 1 < tileRows || (r < tileRows && !unpaired); r += 2) {
        for (int64_t c = 0; c < stored; c += 2) canvas.frame(64 * c, top + 32 * r, 128, 64, 2, kBlock);
    }
    if (unpaired) canvas.frame(0, top + 32 * (tileRows - 1), 64 * stored, 32, 2, kBlock);
    // Jumps to the next pair of rows would only cross the picture.
    for (size_t n = 1; n < placeOf.size(); ++n) {
        if (llabs(placeOf[n].first - placeOf[n - 1].first) > 1 || llabs(placeOf[n].second - placeOf[n - 1].second) > 1) {
            continue;
        }
        canvas.line(64 * placeOf[n - 1].first + 40, top + 32 * placeOf[n - 1].second + 22,
                    64 * placeOf[n].first + 40, top + 32 * placeOf[n].second + 22, kPath);
    }
    for (size_t n = 0; n < placeOf.size(); ++n) {
        canvas.number(64 * placeOf[n].first + 5, top + 32 * placeOf[n].second + 5, n, 2);
    }
}

}  // namespace

TilePicture drawTilePicture(Size picture) {
    const Size buffer = naturalBuffer(NV12Tile, picture);
    const int64_t chromaRows = picture.height / 2;
    const int64_t chromaTileRows = (chromaRows + 31) / 32;
    TilePicture out;
    out.width = buffer.width;
    out.height = buffer.height + kGap + 32 * chromaTileRows;
    Canvas canvas(out.width, out.height);
    drawPlane(canvas, 0, picture.width, picture.height);
    drawPlane(canvas, buffer.height + kGap, picture.width, chromaRows);
    out.rgb565 = canvas.rgb565();
    return out;
}

}  // namespace tool
