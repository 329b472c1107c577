// Frames given as views: every served pair at every kernel level, against
// frames built from the layout descriptions (the tests' tiler for the tiled
// planes), with the planes placed as GStreamer places them or with strides
// of their own, odd sizes carrying their rounded-up chroma, bands, and the
// requests that must be refused with nothing written.
#include "core/convert_frame.h"

#include <gtest/gtest.h>
#include <stddef.h>
#include <stdint.h>

#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "kernels/kernels.h"
#include "quillon.h"
#include "rgb/clamp_table.h"
#include "rgb/rgb_rows.h"
#include "support/guarded_buffer.h"
#include "support/tiler.h"

namespace {

using qtest::kUntouched;
using qtest::roundUp;
using quillon::DestFrame;
using quillon::FrameFormat;
using quillon::SourceFrame;

struct Level {
    unsigned bit;  // 0: scalar only
    const char* name;
};

// A picture: luma, and the chroma a stored 4:2:0 frame of its size holds,
// a sample of each kind for every 2 x 2 pixels, rounded up.
struct Picture {
    int w, h;
    size_t cw, ch;  // chroma samples per row, chroma rows
    std::vector<uint8_t> luma, cb, cr;
    uint8_t y(size_t x, size_t r) const { return luma[r * w + x]; }
    uint8_t u(size_t x, size_t r) const { return cb[r * cw + x]; }
    uint8_t v(size_t x, size_t r) const { return cr[r * cw + x]; }
};

// The part of a picture from pixel (x, y) on, x and y even.
Picture cropOf(const Picture& full, int x, int y, int w, int h) {
    Picture p{w, h, size_t(w + 1) / 2, size_t(h + 1) / 2, {}, {}, {}};
    for (int r = 0; r < h; ++r)
        for (int c = 0; c < w; ++c) p.luma.push_back(full.y(size_t(x + c), size_t(y + r)));
    for (size_t r = 0; r < p.ch; ++r) {
        for (size_t c = 0; c < p.cw; ++c) {
            p.cb.push_back(full.u(size_t(x / 2) + c, size_t(y / 2) + r));
            p.cr.push_back(full.v(size_t(x / 2) + c, size_t(y / 2) + r));
        }
    }
    return p;
}

Picture picture(int w, int h, uint32_t seed) {
    Picture p{w, h, size_t(w + 1) / 2, size_t(h + 1) / 2, {}, {}, {}};
    p.luma = qtest::randomBytes(size_t(w) * h, seed);
    p.cb = qtest::randomBytes(p.cw * p.ch, seed + 1);
    p.cr = qtest::randomBytes(p.cw * p.ch, seed + 2);
    return p;
}

// Where a frame's planes lie in one buffer, in the layout's plane order.
struct Placement {
    size_t offset[3] = {};
    int64_t stride[3] = {};
    int32_t tilesPerRow[2] = {};
    int32_t tileRows[2] = {};
    size_t size = 0;
};

// How a case places its frames: extra bytes at the end of each linear row
// (luma, first chroma plane, second chroma plane), and for a tiled source
// the stored size when the decoder's buffer is larger than the picture.
struct Spacing {
    int lumaPad = 0, chromaPad = 0, secondPad = 0;
    int storedWidth = 0, storedHeight = 0;  // 0: the picture's
    // A source whose picture is cropped from a larger stored one, from this
    // pixel on.
    int originX = 0, originY = 0;
};

size_t rowBytes(FrameFormat f, int plane, const Picture& p) {
    if (f == FrameFormat::kRGB565) return 2 * size_t(p.w);
    if (plane == 0) return size_t(p.w);
    return f == FrameFormat::kNV12 || f == FrameFormat::kNV21 ? 2 * p.cw : p.cw;
}

int planesOf(FrameFormat f) {
    return f == FrameFormat::kRGB565                            ? 1
           : f == FrameFormat::kI420 || f == FrameFormat::kYV12 ? 3
                                                                : 2;
}

// The tiles of the layouts stored as rows of tiles, as GStreamer's tile info
// and V4L2 describe them: width in bytes and rows, luma then chroma.
struct TileRows {
    FrameFormat format;
    int lumaWidth, lumaRows, chromaWidth, chromaRows;
};
constexpr TileRows kTileRows[] = {
    {FrameFormat::kNV12_16L32S, 16, 32, 16, 16}, {FrameFormat::kNV12_4L4, 4, 4, 4, 4},
    {FrameFormat::kNV12_32L32, 32, 32, 32, 32},  {FrameFormat::kNV12_8L128, 8, 128, 8, 128},
    {FrameFormat::kNV12_16L16, 16, 16, 16, 16},
};

const TileRows* tileRowsOf(FrameFormat f) {
    for (const TileRows& t : kTileRows)
        if (t.format == f) return &t;
    return nullptr;
}

bool isTiled(FrameFormat f) { return f == FrameFormat::kNV12Tiled || tileRowsOf(f) != nullptr; }

// GStreamer's placement of the rows of tiles: as many tiles a row as the
// luma needs in both planes, whole tile rows, the chroma right after the
// luma.
Placement tileRowsPlacement(const TileRows& t, const Picture& p, const Spacing& s) {
    const int w = s.storedWidth ? s.storedWidth : p.w;
    const int h = s.storedHeight ? s.storedHeight : p.h;
    Placement out;
    out.tilesPerRow[0] = out.tilesPerRow[1] = int32_t((w + t.lumaWidth - 1) / t.lumaWidth);
    out.tileRows[0] = int32_t((h + t.lumaRows - 1) / t.lumaRows);
    out.tileRows[1] = int32_t(((h + 1) / 2 + t.chromaRows - 1) / t.chromaRows);
    out.offset[1] = size_t(out.tilesPerRow[0]) * out.tileRows[0] * t.lumaWidth * t.lumaRows;
    out.size =
        out.offset[1] + size_t(out.tilesPerRow[1]) * out.tileRows[1] * t.chromaWidth * t.chromaRows;
    return out;
}

// GStreamer's NV12_64Z32: rows of tiles 128-aligned, the luma plane 32 rows
// aligned, the chroma tiles right after it, 64 luma rows a chroma tile row.
Placement tiledPlacement(const Picture& p, const Spacing& s) {
    const int w = s.storedWidth ? s.storedWidth : p.w;
    const int h = s.storedHeight ? s.storedHeight : p.h;
    Placement out;
    out.tilesPerRow[0] = out.tilesPerRow[1] = int32_t(roundUp(w, 128) / 64);
    out.tileRows[0] = int32_t(roundUp(h, 32) / 32);
    out.tileRows[1] = int32_t(roundUp(h, 64) / 64);
    out.offset[1] = roundUp(w, 128) * roundUp(h, 32);
    out.size = out.offset[1] + roundUp(w, 128) * roundUp(h, 64) / 2;
    return out;
}

Placement linearPlacement(FrameFormat f, const Picture& p, const Spacing& s) {
    Placement out;
    const int pads[3] = {s.lumaPad, s.chromaPad, s.secondPad};
    for (int i = 0; i < planesOf(f); ++i) {
        const size_t rows = i == 0 ? size_t(p.h) : p.ch;
        out.offset[i] = out.size;
        out.stride[i] = int64_t(rowBytes(f, i, p) + pads[i]);
        out.size += rows * size_t(out.stride[i]);
    }
    return out;
}

Placement placement(FrameFormat f, const Picture& p, const Spacing& s) {
    if (const TileRows* t = tileRowsOf(f)) return tileRowsPlacement(*t, p, s);
    return f == FrameFormat::kNV12Tiled ? tiledPlacement(p, s) : linearPlacement(f, p, s);
}

// The rows of each plane as the layout stores them, row by row.
std::vector<uint8_t> planeRows(FrameFormat f, int plane, const Picture& p) {
    if (plane == 0) return p.luma;
    const bool firstIsCb = f != FrameFormat::kYV12;
    if (f == FrameFormat::kNV12 || f == FrameFormat::kNV21 || isTiled(f)) {
        const bool crFirst = f == FrameFormat::kNV21;
        std::vector<uint8_t> pairs(2 * p.cw * p.ch);
        for (size_t i = 0; i < p.cw * p.ch; ++i) {
            pairs[2 * i] = crFirst ? p.cr[i] : p.cb[i];
            pairs[2 * i + 1] = crFirst ? p.cb[i] : p.cr[i];
        }
        return pairs;
    }
    return (plane == 1) == firstIsCb ? p.cb : p.cr;
}

// The frame's bytes: every plane in place, everything else `fill`.
std::vector<uint8_t> frameBytes(FrameFormat f, const Picture& p, const Placement& at,
                                const Spacing& s, uint8_t fill) {
    std::vector<uint8_t> out(at.size, fill);
    if (isTiled(f)) {
        const TileRows* t = tileRowsOf(f);
        const int sw = s.storedWidth ? s.storedWidth : p.w;
        const int sh = s.storedHeight ? s.storedHeight : p.h;
        for (int plane = 0; plane < 2; ++plane) {
            // The picture at the top left of a stored plane of the buffer's
            // size, laid out in tiles by the tests' tiler.
            const size_t width = plane == 0 ? size_t(sw) : 2 * size_t((sw + 1) / 2);
            const size_t rows = plane == 0 ? size_t(sh) : size_t(sh + 1) / 2;
            const size_t used = plane == 0 ? size_t(p.w) : 2 * p.cw;
            const size_t usedRows = plane == 0 ? size_t(p.h) : p.ch;
            const std::vector<uint8_t> rowsIn = planeRows(f, plane, p);
            std::vector<uint8_t> linear(width * rows, 0x3C);
            for (size_t r = 0; r < usedRows; ++r) {
                std::copy_n(rowsIn.begin() + r * used, used, linear.begin() + r * width);
            }
            const std::vector<uint8_t> tiles =
                t == nullptr
                    ? qtest::tilePlane(linear.data(), int(width), int(rows), 0x5A)
                    : qtest::tileRowsPlane(linear.data(), int(width), int(rows),
                                           plane == 0 ? t->lumaWidth : t->chromaWidth,
                                           plane == 0 ? t->lumaRows : t->chromaRows,
                                           at.tilesPerRow[plane], at.tileRows[plane], 0x5A);
            std::copy(tiles.begin(), tiles.end(), out.begin() + at.offset[plane]);
        }
        return out;
    }
    for (int plane = 0; plane < planesOf(f); ++plane) {
        const size_t n = rowBytes(f, plane, p);
        const size_t rows = plane == 0 ? size_t(p.h) : p.ch;
        const std::vector<uint8_t> rowsIn = planeRows(f, plane, p);
        for (size_t r = 0; r < rows; ++r) {
            std::copy_n(rowsIn.begin() + r * n, n,
                        out.begin() + at.offset[plane] + r * at.stride[plane]);
        }
    }
    return out;
}

// RGB565 rows of the tiled frames' rule, written out from its description.
std::vector<uint8_t> rgbBytes(const Picture& p, const Placement& at, const qtest::GuardedTable& t) {
    std::vector<uint8_t> out(at.size, kUntouched);
    for (int r = 0; r < p.h; ++r) {
        for (int x = 0; x < p.w; ++x) {
            qtest::putPixel(out, size_t(r) * at.stride[0] + 2 * size_t(x),
                            qtest::tiledPixel(p.y(x, r), p.u(x / 2, r / 2), p.v(x / 2, r / 2), t));
        }
    }
    return out;
}

// "none", or where two frames first differ: whole frames are too long for a
// failure message.
std::string firstDifference(const std::vector<uint8_t>& got, const std::vector<uint8_t>& want) {
    if (got.size() != want.size())
        return "sizes " + std::to_string(got.size()) + " and " + std::to_string(want.size());
    for (size_t i = 0; i < got.size(); ++i) {
        if (got[i] != want[i]) {
            return "byte " + std::to_string(i) + ": " + std::to_string(got[i]) + ", not " +
                   std::to_string(want[i]);
        }
    }
    return "none";
}

template <typename Frame, typename Byte>
Frame view(FrameFormat f, const Picture& p, const Placement& at, Byte* base) {
    Frame v;
    v.format = f;
    v.width = p.w;
    v.height = p.h;
    for (int i = 0; i < planesOf(f); ++i) {
        v.plane[i].data = base + at.offset[i];
        v.plane[i].stride = at.stride[i];
        if (i < 2) {
            v.plane[i].tilesPerRow = at.tilesPerRow[i];
            v.plane[i].tileRows = at.tileRows[i];
        }
    }
    return v;
}

const char* nameOf(FrameFormat f) {
    switch (f) {
        case FrameFormat::kNV12Tiled:
            return "NV12Tiled";
        case FrameFormat::kNV12:
            return "NV12";
        case FrameFormat::kI420:
            return "I420";
        case FrameFormat::kYV12:
            return "YV12";
        case FrameFormat::kRGB565:
            return "RGB565";
        case FrameFormat::kNV21:
            return "NV21";
        case FrameFormat::kNV12_16L32S:
            return "NV12_16L32S";
        case FrameFormat::kNV12_4L4:
            return "NV12_4L4";
        case FrameFormat::kNV12_32L32:
            return "NV12_32L32";
        case FrameFormat::kNV12_8L128:
            return "NV12_8L128";
        case FrameFormat::kNV12_16L16:
            return "NV12_16L16";
        default:
            return "RGB";
    }
}

constexpr FrameFormat kSources[] = {FrameFormat::kNV12Tiled,  FrameFormat::kNV12_16L32S,
                                    FrameFormat::kNV12_4L4,   FrameFormat::kNV12_32L32,
                                    FrameFormat::kNV12_8L128, FrameFormat::kNV12_16L16,
                                    FrameFormat::kNV12,       FrameFormat::kNV21,
                                    FrameFormat::kI420,       FrameFormat::kYV12};
constexpr FrameFormat kDestinations[] = {FrameFormat::kNV12, FrameFormat::kNV21, FrameFormat::kI420,
                                         FrameFormat::kYV12, FrameFormat::kRGB565};

struct FrameCase {
    const char* name;
    int w, h;
    Spacing source, dest;
};

// Sizes at the edges of tiles, of pairs of tile rows and of vectors, odd
// ones whose chroma is rounded up, GStreamer's placements where they differ
// from the library's, and rows padded to strides of their own.
const FrameCase kCases[] = {
    {"OneTile", 64, 32, {}, {}},
    {"OnePixel", 1, 1, {}, {}},
    {"OddThreeByFive", 3, 5, {}, {}},
    {"Cif352x288", 352, 288, {}, {}},  // GStreamer's chroma at 110592, the library's at 114688
    {"Vga640x480", 640, 480, {}, {}},
    {"Wvga854x480", 854, 480, {}, {}},
    {"OddUnpairedTileRow", 127, 65, {}, {}},
    {"OddWithPaddedRows", 131, 97, {5, 3, 11, 0, 0}, {17, 1, 6, 0, 0}},
    {"PaddedToLines", 256, 96, {64, 64, 64, 0, 0}, {64, 64, 64, 0, 0}},
    // A decoder's buffer with more tiles than the picture needs: the stored
    // counts decide where each tile row starts and which one is unpaired.
    {"StoredLargerThanPicture", 100, 40, {0, 0, 0, 300, 161}, {3, 0, 0, 0, 0}},
    // Crops inside tiles and tile rows, whose first band ends at the next
    // stored step.
    {"CroppedInsideTiles", 70, 37, {0, 0, 0, 0, 0, 6, 10}, {}},
    {"CroppedPastTiles", 131, 70, {2, 4, 0, 0, 0, 66, 34}, {1, 0, 0, 0, 0}},
};

class ConvertFrame : public testing::TestWithParam<Level> {
protected:
    void SetUp() override {
        if (GetParam().bit != 0 && (quillon::availableLevels() & GetParam().bit) == 0) {
            GTEST_SKIP() << GetParam().name << " is not built or not present on this processor";
        }
        k_ = quillon::chooseKernels(GetParam().bit);
    }
    quillon::Kernels k_{};
};

// Runs one pair of one case, whole and in bands, and checks the whole
// destination buffer, padding included, and that the source is unchanged.
void checkPair(const quillon::Kernels& k, const FrameCase& c, FrameFormat from, FrameFormat to,
               qtest::GuardedTable& table, const std::string& where) {
    const int ox = c.source.originX, oy = c.source.originY;
    const Picture stored = picture(c.w + ox, c.h + oy, uint32_t(c.w * 7 + c.h));
    const Picture p = cropOf(stored, ox, oy, c.w, c.h);
    const Placement in = placement(from, stored, c.source);
    const Placement out = placement(to, p, c.dest);
    const std::vector<uint8_t> source = frameBytes(from, stored, in, c.source, 0x99);
    const std::vector<uint8_t> want = to == FrameFormat::kRGB565
                                          ? rgbBytes(p, out, table)
                                          : frameBytes(to, p, out, c.dest, kUntouched);
    qtest::GuardedBuffer src(source);
    SourceFrame sv = view<SourceFrame>(from, p, in, static_cast<const uint8_t*>(src.data()));
    sv.x = ox;
    sv.y = oy;

    qtest::GuardedBuffer whole(out.size, kUntouched);
    const DestFrame dv = view<DestFrame>(to, p, out, whole.data());
    const uint8_t* clip = table.entry0();
    ASSERT_EQ(quillon::convertFrameBandWith(k, sv, dv, clip, 0, c.h), quillon::kDone) << where;
    EXPECT_EQ(firstDifference(whole.bytes(), want), "none") << where;
    EXPECT_TRUE(whole.canariesIntact()) << where;
    EXPECT_EQ(firstDifference(src.bytes(), source), "none") << where << ", source";

    // Bands of one step and of three, converted last first, as threads may
    // finish them: the same frame. Bands start on the stored frame's steps,
    // so that a cropped picture's first band may be shorter.
    const int step = quillon::bandRowsOf(from);
    for (const int rows : {step, 3 * step}) {
        qtest::GuardedBuffer banded(out.size, kUntouched);
        const DestFrame bv = view<DestFrame>(to, p, out, banded.data());
        std::vector<int> starts = {0};
        for (int b = (step - oy % step) % step; b < c.h; b += rows)
            if (b > 0) starts.push_back(b);
        for (size_t i = starts.size(); i-- > 0;) {
            const int first = starts[i];
            const int n = (i + 1 < starts.size() ? starts[i + 1] : c.h) - first;
            ASSERT_EQ(quillon::convertFrameBandWith(k, sv, bv, clip, first, n), quillon::kDone)
                << where << ", band at " << first;
        }
        EXPECT_EQ(firstDifference(banded.bytes(), want), "none") << where << ", bands of " << rows;
    }
}

TEST_P(ConvertFrame, EveryPairGivesTheFrameAsStored) {
    qtest::GuardedTable table(qtest::randomEntries(5), qtest::GuardedTable::kBefore);
    for (const FrameCase& c : kCases) {
        for (const FrameFormat from : kSources) {
            for (const FrameFormat to : kDestinations) {
                checkPair(k_, c, from, to, table,
                          std::string(c.name) + " " + nameOf(from) + " to " + nameOf(to) +
                              ", level " + GetParam().name);
            }
        }
    }
}

// Frames past the caches go out through the streaming kernels, strided rows
// and split chroma included.
TEST_P(ConvertFrame, StreamedFramesGiveTheSameBytes) {
    qtest::GuardedTable table(qtest::clampEntries(), qtest::GuardedTable::kAfter);
    const FrameCase large[] = {
        {"Large", 4096, 1472, {}, {}},
        {"LargePadded", 4032, 1474, {64, 32, 16, 0, 0}, {128, 16, 48, 0, 0}},
    };
    for (const FrameCase& c : large) {
        for (const FrameFormat from : {FrameFormat::kNV12Tiled, FrameFormat::kNV12_16L32S,
                                       FrameFormat::kNV12_4L4, FrameFormat::kNV12}) {
            for (const FrameFormat to :
                 {FrameFormat::kNV12, FrameFormat::kNV21, FrameFormat::kI420}) {
                checkPair(k_, c, from, to, table,
                          std::string(c.name) + " " + nameOf(from) + " to " + nameOf(to) +
                              ", level " + GetParam().name);
            }
        }
        checkPair(k_, c, FrameFormat::kI420, FrameFormat::kNV12, table,
                  std::string(c.name) + " I420 to NV12, level " + GetParam().name);
    }
}

// Bands of one frame converted on threads at once, as the element does:
// the same frame as one call (and, under ThreadSanitizer, no race).
TEST(ConvertFrameBands, OnThreadsAtOnce) {
    qtest::GuardedTable table(qtest::clampEntries(), qtest::GuardedTable::kAfter);
    const Picture p = picture(1280, 720, 9);
    const Placement in = tiledPlacement(p, {});
    const std::vector<uint8_t> source = frameBytes(FrameFormat::kNV12Tiled, p, in, {}, 0);
    const SourceFrame s = view<SourceFrame>(FrameFormat::kNV12Tiled, p, in, source.data());
    for (const FrameFormat to : kDestinations) {
        const Placement out = linearPlacement(to, p, {8, 8, 8, 0, 0});
        std::vector<uint8_t> once(out.size, kUntouched), banded(out.size, kUntouched);
        ASSERT_EQ(
            quillon::convertFrame(s, view<DestFrame>(to, p, out, once.data()), table.entry0()),
            quillon::kDone);
        const DestFrame d = view<DestFrame>(to, p, out, banded.data());
        std::vector<std::thread> threads;
        std::vector<int> status(4, quillon::kRefused);
        // 720 rows are 11.25 pairs of tile rows: bands of 3, 3, 3 and the rest.
        for (int t = 0; t < 4; ++t) {
            threads.emplace_back([&, t] {
                const int first = 192 * t;
                status[size_t(t)] = quillon::convertFrameBand(s, d, table.entry0(), first,
                                                              std::min(192, 720 - first));
            });
        }
        for (std::thread& t : threads) t.join();
        EXPECT_EQ(status, std::vector<int>(4, quillon::kDone)) << nameOf(to);
        EXPECT_EQ(firstDifference(banded, once), "none") << nameOf(to);
    }
}

TEST(ConvertFrameGeometry, GStreamerPlacesCifChromaRightAfterTheLumaTiles) {
    const Picture p = picture(352, 288, 1);
    EXPECT_EQ(tiledPlacement(p, {}).offset[1], 110592u);
    // The exported routes place it at the luma tiles rounded up to 8192.
    EXPECT_EQ(roundUp(384 * 288, 8192), 114688u);
}

// A request changed in one way from one that is served.
struct Refusal {
    const char* name;
    void (*change)(SourceFrame& src, DestFrame& dst, int& first, int& rows, bool& table);
};

const Refusal kRefusals[] = {
    {"TiledDestination",
     [](SourceFrame&, DestFrame& d, int&, int&, bool&) { d.format = FrameFormat::kNV12Tiled; }},
    {"Rgb565Source",
     [](SourceFrame& s, DestFrame&, int&, int&, bool&) { s.format = FrameFormat::kRGB565; }},
    {"UnknownFormat",
     [](SourceFrame& s, DestFrame&, int&, int&, bool&) { s.format = FrameFormat(99); }},
    {"SizesDiffer", [](SourceFrame&, DestFrame& d, int&, int&, bool&) { d.width -= 2; }},
    {"NegativeSize",
     [](SourceFrame& s, DestFrame& d, int&, int&, bool&) { s.height = d.height = -64; }},
    {"NullLuma", [](SourceFrame& s, DestFrame&, int&, int&, bool&) { s.plane[0].data = nullptr; }},
    {"NullDestChroma",
     [](SourceFrame&, DestFrame& d, int&, int&, bool&) { d.plane[2].data = nullptr; }},
    {"StrideBelowRow",
     [](SourceFrame&, DestFrame& d, int&, int&, bool&) { d.plane[1].stride = 62; }},
    {"NegativeStride",
     [](SourceFrame&, DestFrame& d, int&, int&, bool&) { d.plane[0].stride = -256; }},
    {"PlanePast2To31",
     [](SourceFrame&, DestFrame& d, int&, int&, bool&) { d.plane[0].stride = int64_t{1} << 25; }},
    // Far past any int64 product with the rows, if it were formed first.
    {"HugeStride",
     [](SourceFrame&, DestFrame& d, int&, int&, bool&) { d.plane[2].stride = int64_t{1} << 62; }},
    {"TiledPlanePast2To31",
     [](SourceFrame& s, DestFrame&, int&, int&, bool&) { s.plane[0].tileRows = 1 << 18; }},
    // 2^26 x 2^27 tiles of 2048 bytes are 2^64 bytes: a product that wraps
    // to 0 if it is formed.
    {"TileCountsWrapPast2To63",
     [](SourceFrame& s, DestFrame&, int&, int&, bool&) {
         s.plane[0].tilesPerRow = 1 << 26;
         s.plane[0].tileRows = 1 << 27;
     }},
    {"OddTilesPerRow",
     [](SourceFrame& s, DestFrame&, int&, int&, bool&) { s.plane[1].tilesPerRow = 3; }},
    {"TooFewTileColumns",
     [](SourceFrame& s, DestFrame&, int&, int&, bool&) { s.plane[0].tilesPerRow = 2; }},
    {"TooFewTileRows",
     [](SourceFrame& s, DestFrame&, int&, int&, bool&) { s.plane[1].tileRows = 1; }},
    {"NullTiles", [](SourceFrame& s, DestFrame&, int&, int&, bool&) { s.plane[1].data = nullptr; }},
    {"BandOffTileRows",
     [](SourceFrame&, DestFrame&, int& f, int& r, bool&) {
         f = 32;
         r = 64;
     }},
    {"BandRowsOffTileRows",
     [](SourceFrame&, DestFrame&, int& f, int& r, bool&) {
         f = 0;
         r = 96;
     }},
    {"BandPastPicture",
     [](SourceFrame&, DestFrame&, int& f, int& r, bool&) {
         f = 64;
         r = 128;
     }},
    {"NegativeBand",
     [](SourceFrame&, DestFrame&, int& f, int& r, bool&) {
         f = -64;
         r = 64;
     }},
};

// Each refusal starts from a served 256 x 130 tiled-to-I420 request and must
// leave the destination as it was.
TEST(ConvertFrameRefusal, WritesNothing) {
    const Picture p = picture(256, 130, 3);
    const Placement in = tiledPlacement(p, {});
    const Placement out = linearPlacement(FrameFormat::kI420, p, {});
    const std::vector<uint8_t> source = frameBytes(FrameFormat::kNV12Tiled, p, in, {}, 0);
    qtest::GuardedTable table(qtest::clampEntries(), qtest::GuardedTable::kAfter);
    for (const Refusal& r : kRefusals) {
        for (const bool served : {true, false}) {
            std::vector<uint8_t> dst(out.size, kUntouched);
            SourceFrame s = view<SourceFrame>(FrameFormat::kNV12Tiled, p, in, source.data());
            DestFrame d = view<DestFrame>(FrameFormat::kI420, p, out, dst.data());
            int first = 0, rows = 130;
            bool withTable = true;
            if (!served) r.change(s, d, first, rows, withTable);
            const int status =
                quillon::convertFrameBand(s, d, withTable ? table.entry0() : nullptr, first, rows);
            if (served) {
                EXPECT_EQ(status, quillon::kDone) << r.name << " in its served form";
                continue;
            }
            EXPECT_EQ(status, quillon::kRefused) << r.name;
            EXPECT_EQ(firstDifference(dst, std::vector<uint8_t>(out.size, kUntouched)), "none")
                << r.name;
        }
    }
}

TEST(ConvertFrameRefusal, Rgb565NeedsATable) {
    const Picture p = picture(64, 64, 4);
    const Placement in = linearPlacement(FrameFormat::kNV12, p, {});
    const Placement out = linearPlacement(FrameFormat::kRGB565, p, {});
    const std::vector<uint8_t> source = frameBytes(FrameFormat::kNV12, p, in, {}, 0);
    std::vector<uint8_t> dst(out.size, kUntouched);
    const SourceFrame s = view<SourceFrame>(FrameFormat::kNV12, p, in, source.data());
    const DestFrame d = view<DestFrame>(FrameFormat::kRGB565, p, out, dst.data());
    EXPECT_EQ(quillon::convertFrame(s, d, nullptr), quillon::kRefused);
    EXPECT_EQ(firstDifference(dst, std::vector<uint8_t>(out.size, kUntouched)), "none");
}

// An interlaced source's fields take chroma rows in groups of four picture
// rows: a crop two rows into a group would give each row the other field's
// chroma, and bands other bytes than the whole frame. Refused from linear
// and tiled sources; the same crop of a progressive source is served.
TEST(ConvertFrameRefusal, InterlacedRgbCropsStartAFieldPair) {
    const Picture stored = picture(64, 70, 9);
    for (const FrameFormat from : {FrameFormat::kNV12, FrameFormat::kNV12_4L4}) {
        for (const int oy : {2, 4}) {
            const Picture p = cropOf(stored, 0, oy, 64, 64);
            const Spacing spacing{0, 0, 0, 0, 0, 0, oy};
            const Placement in = placement(from, stored, spacing);
            const std::vector<uint8_t> source = frameBytes(from, stored, in, spacing, 0);
            for (const bool interlaced : {false, true}) {
                SourceFrame s = view<SourceFrame>(from, p, in, source.data());
                s.y = oy;
                s.interlaced = interlaced;
                std::vector<uint8_t> dst(4 * 64 * 64, kUntouched);
                DestFrame d;
                d.format = FrameFormat::kRGBx;
                d.width = d.height = 64;
                d.plane[0].data = dst.data();
                d.plane[0].stride = 4 * 64;
                const bool served = !interlaced || oy % 4 == 0;
                EXPECT_EQ(quillon::convertFrame(s, d, nullptr),
                          served ? quillon::kDone : quillon::kRefused)
                    << nameOf(from) << " y " << oy << (interlaced ? " interlaced" : "");
                if (!served) {
                    EXPECT_EQ(firstDifference(dst, std::vector<uint8_t>(dst.size(), kUntouched)),
                              "none");
                }
            }
        }
    }
}

// A picture of no rows or columns converts nothing, whatever its planes.
TEST(ConvertFrameRefusal, EmptyPicturesAreDone) {
    SourceFrame s;
    DestFrame d;
    s.format = FrameFormat::kNV12Tiled;
    d.format = FrameFormat::kRGB565;
    s.width = d.width = 0;
    s.height = d.height = 64;
    EXPECT_EQ(quillon::convertFrame(s, d, nullptr), quillon::kDone);
    EXPECT_EQ(quillon::convertFrameBand(s, d, nullptr, 0, 0), quillon::kDone);
}

// The RGB layouts, by the rule for one pixel, from every source at every
// level: matrices and ranges taken in turn, interlaced sources, crops,
// padded rows and bands.
struct RgbCase {
    const char* name;
    int w, h;
    Spacing source;
    int pad;  // bytes after each RGB row
    bool interlaced;
};

void putLayout(quillon::RgbLayout l, uint8_t* p, quillon::Rgb px) { quillon::putRgbIn(l, p, px); }

TEST_P(ConvertFrame, RgbLayoutsInTheSourcesColours) {
    const RgbCase cases[] = {
        {"Odd37x23", 37, 23, {}, 0, false},
        {"InterlacedOdd66x38", 66, 38, {}, 4, true},
        {"CroppedPadded", 130, 70, {3, 5, 1, 0, 0, 6, 34}, 12, false},
        {"InterlacedCropped", 64, 64, {0, 0, 0, 0, 0, 2, 4}, 0, true},
    };
    int turn = 0;
    for (const RgbCase& c : cases) {
        const int ox = c.source.originX, oy = c.source.originY;
        const Picture stored = picture(c.w + ox, c.h + oy, uint32_t(c.w * 3 + c.h));
        const Picture p = cropOf(stored, ox, oy, c.w, c.h);
        for (const FrameFormat from : kSources) {
            const Placement in = placement(from, stored, c.source);
            const std::vector<uint8_t> source = frameBytes(from, stored, in, c.source, 0x77);
            for (int l = 0; l < quillon::kRgbLayouts; ++l, ++turn) {
                const auto layout = static_cast<quillon::RgbLayout>(l);
                const auto matrix = static_cast<quillon::YcbcrMatrix>(turn % 3);
                const auto range = static_cast<quillon::YcbcrRange>(turn / 3 % 2);
                const quillon::RgbCoefficients k = quillon::rgbCoefficientsFor(matrix, range);
                const size_t bytes = size_t(quillon::bytesPerPixelOf(layout));
                const size_t stride = bytes * size_t(c.w) + size_t(c.pad);
                std::vector<uint8_t> want(stride * size_t(c.h), kUntouched);
                for (int r = 0; r < c.h; ++r) {
                    const size_t cr = c.interlaced ? std::min(size_t(2 * (r / 4) + r % 2), p.ch - 1)
                                                   : size_t(r / 2);
                    for (int x = 0; x < c.w; ++x) {
                        putLayout(
                            layout, want.data() + size_t(r) * stride + bytes * size_t(x),
                            quillon::ycbcrToRgb(p.y(size_t(x), size_t(r)), p.u(size_t(x / 2), cr),
                                                p.v(size_t(x / 2), cr), k));
                    }
                }
                const std::string where = std::string(c.name) + " " + nameOf(from) + " to layout " +
                                          std::to_string(l) + ", level " + GetParam().name;
                qtest::GuardedBuffer src(source);
                SourceFrame sv =
                    view<SourceFrame>(from, p, in, static_cast<const uint8_t*>(src.data()));
                sv.x = ox;
                sv.y = oy;
                sv.matrix = matrix;
                sv.range = range;
                sv.interlaced = c.interlaced;
                DestFrame dv;
                dv.format = static_cast<FrameFormat>(int(FrameFormat::kRGBx) + l);
                dv.width = c.w;
                dv.height = c.h;
                dv.plane[0].stride = int64_t(stride);
                // Bands of one step from the stored frame's steps, last first.
                const int step = quillon::bandRowsOf(from, c.interlaced);
                std::vector<int> starts = {0};
                for (int b = (step - oy % step) % step; b < c.h; b += step)
                    if (b > 0) starts.push_back(b);
                for (const bool banded : {false, true}) {
                    qtest::GuardedBuffer out(want.size(), kUntouched);
                    dv.plane[0].data = out.data();
                    if (!banded) {
                        ASSERT_EQ(quillon::convertFrameBandWith(k_, sv, dv, nullptr, 0, c.h),
                                  quillon::kDone)
                            << where;
                    }
                    for (size_t i = banded ? starts.size() : 0; i-- > 0;) {
                        const int n = (i + 1 < starts.size() ? starts[i + 1] : c.h) - starts[i];
                        ASSERT_EQ(quillon::convertFrameBandWith(k_, sv, dv, nullptr, starts[i], n),
                                  quillon::kDone)
                            << where << ", band at " << starts[i];
                    }
                    EXPECT_EQ(firstDifference(out.bytes(), want), "none")
                        << where << (banded ? ", in bands" : "");
                    EXPECT_TRUE(out.canariesIntact()) << where;
                }
            }
        }
    }
}

INSTANTIATE_TEST_SUITE_P(
    Levels, ConvertFrame,
    testing::Values(Level{quillon::kScalarOnly, "scalar"}, Level{quillon::kLevelSse2, "SSE2"},
                    Level{quillon::kLevelAvx2, "AVX2"}, Level{quillon::kLevelAvx512, "AVX512"},
                    Level{quillon::kLevelNeon, "NEON"}),
    [](const testing::TestParamInfo<Level>& info) { return std::string(info.param.name); });

}  // namespace
