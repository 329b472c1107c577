// The frame API through the shared object, as a caller links it: every
// route in the manner of libyuv's tests (a plain size, one pixel wider,
// unaligned planes, a crop, bands in random order, interlaced sources), in
// colours taken in turn, each against the core converting the same frames
// with its scalar kernels, and the core at every kernel level against the
// same reference; RGB also by the rule for one pixel.
#include <gtest/gtest.h>
#include <stdint.h>
#include <string.h>

#include <algorithm>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "core/convert_frame.h"
#include "kernels/kernels.h"
#include "quillon.h"
#include "quillon/frame.h"
#include "rgb/rgb_rows.h"
#include "support/guarded_buffer.h"
#include "support/public_frames.h"
#include "support/tiler.h"

namespace {

using qtest::OwnedFrame;

struct Route {
    int32_t from, to;
};

std::vector<Route> allRoutes() {
    std::vector<Route> out;
    for (int32_t from = qtest::kFirstLayout; from <= qtest::kLastLayout; ++from) {
        if (!qtest::isSourceLayout(from)) continue;
        for (int32_t to = qtest::kFirstLayout; to <= qtest::kLastLayout; ++to) {
            if (qtest::isDestinationLayout(to)) out.push_back({from, to});
        }
    }
    return out;
}

// How a case lays its frames out.
struct Variant {
    const char* name;
    int width, height;
    int srcX, srcY, dstX, dstY;
    int pad;          // bytes after each linear row, tiles after each tiled row
    bool unaligned;   // planes start at odd offsets in a cache line
    bool fromFill;    // strides and rows as quillon_frame_fill places them
    bool bands;       // converted in bands, in random order
    bool interlaced;  // the source's QUILLON_FLAG_INTERLACED
};

// The interlaced pictures' heights of 4 n + 2 end inside a pair of each
// field's rows.
const Variant kVariants[] = {
    {"Plain", 128, 72, 0, 0, 0, 0, 0, false, true, false, false},
    {"Any", 129, 72, 0, 0, 0, 0, 0, false, false, false, false},
    {"Unaligned", 130, 70, 0, 0, 0, 0, 3, true, false, false, false},
    {"Crop", 122, 67, 6, 10, 4, 2, 1, false, false, false, false},
    {"Bands", 127, 301, 2, 42, 0, 4, 2, false, false, true, false},
    {"InterlacedCrop", 122, 66, 6, 8, 4, 2, 1, false, false, false, true},
    {"InterlacedBands", 127, 302, 2, 40, 0, 4, 2, false, false, true, true},
};
constexpr int kVariantCount = int(sizeof kVariants / sizeof kVariants[0]);

int indexOf(const Variant& v) {
    for (int i = 0; i < kVariantCount; ++i)
        if (strcmp(kVariants[i].name, v.name) == 0) return i;
    return 0;
}

// The source's colour in a case, taken in turn over the sources and the
// variants, so that every RGB destination meets every matrix and range,
// interlaced and not: the turns of each variant pass every value modulo 6.
struct Colour {
    int32_t matrix, range;
};
Colour colourOf(const Route& r, const Variant& v) {
    const int turn = (r.from - qtest::kFirstLayout) * kVariantCount + indexOf(v);
    return {turn % 3, turn / 3 % 2};
}
const char* const kMatrixNames[] = {"BT601", "BT709", "BT2020"};
const char* const kRangeNames[] = {"Limited", "Full"};

// A frame of `layout` whose planes hold the picture from (x, y), with `pad`
// bytes (tiles, for a tiled plane) of room after each row, and for a tiled
// plane one tile row more than it needs.
QuillonFrame shaped(int32_t layout, int w, int h, int x, int y, int pad) {
    QuillonFrame f{};
    f.layout = layout;
    f.width = w;
    f.height = h;
    f.x = x;
    f.y = y;
    for (int i = 0; i < qtest::planeCountOf(layout); ++i) {
        const qtest::Covered c = qtest::coveredOf(f, i);
        if (qtest::isTiledLayout(layout)) {
            const qtest::Tile t = qtest::tileOf(layout, i);
            int64_t across = (c.x + c.width + t.width - 1) / t.width + pad;
            if (t.zOrder) across += across % 2;
            f.plane[i].stride = across * t.width;
            f.plane[i].rows = ((c.y + c.rows + t.rows - 1) / t.rows + (pad > 0 ? 1 : 0)) * t.rows;
        } else {
            f.plane[i].stride = c.x + c.width + pad + (i == 2 ? 1 : 0) * pad;
            f.plane[i].rows = pad > 0 ? c.y + c.rows + 1 : 0;
        }
    }
    return f;
}

QuillonFrame placed(const Route& r, const Variant& v, bool source) {
    const int32_t layout = source ? r.from : r.to;
    const int x = source ? v.srcX : v.dstX, y = source ? v.srcY : v.dstY;
    QuillonFrame f{};
    if (v.fromFill) {
        int64_t size = 0;
        EXPECT_EQ(quillon_frame_fill(&f, QuillonLayout(layout), v.width, v.height, nullptr, &size),
                  QUILLON_OK);
    } else {
        f = shaped(layout, v.width, v.height, x, y, v.pad);
    }
    if (source) {
        const Colour c = colourOf(r, v);
        f.matrix = c.matrix;
        f.range = c.range;
        f.flags = v.interlaced ? QUILLON_FLAG_INTERLACED : 0;
    }
    return f;
}

qtest::Alignment alignmentOf(const Variant& v, bool source) {
    qtest::Alignment a;
    for (int i = 0; i < 3; ++i) a.lineOffset[i] = v.unaligned ? 1 + 2 * i + (source ? 0 : 16) : 0;
    if (!v.unaligned && !v.fromFill) a = qtest::Alignment{};  // against the guard page
    return a;
}

struct Level {
    unsigned bit;
    const char* name;
};
constexpr Level kLevels[] = {{quillon::kLevelSse2, "SSE2"},
                             {quillon::kLevelAvx2, "AVX2"},
                             {quillon::kLevelAvx512, "AVX512"},
                             {quillon::kLevelNeon, "NEON"},
                             {quillon::kAllLevels, "all"}};

// "none", or where two buffers first differ.
std::string firstDifference(const std::vector<uint8_t>& got, const std::vector<uint8_t>& want) {
    if (got.size() != want.size()) return "sizes differ";
    for (size_t i = 0; i < got.size(); ++i) {
        if (got[i] != want[i]) {
            return "byte " + std::to_string(i) + ": " + std::to_string(got[i]) + ", not " +
                   std::to_string(want[i]);
        }
    }
    return "none";
}

// The bands of a picture as a caller may cut it: first 0, then every
// step of the stored source, grouped at random and shuffled.
std::vector<std::pair<int, int>> randomBands(const QuillonFrame& src, const QuillonFrame& dst,
                                             uint32_t seed) {
    const int step = int(qtest::bandStepOf(src, dst));
    std::vector<int> starts = {0};
    for (int r = 1; r < src.height; ++r)
        if ((src.y + r) % step == 0) starts.push_back(r);
    std::mt19937 random(seed);
    std::vector<std::pair<int, int>> bands;
    for (size_t i = 0; i < starts.size();) {
        const size_t next = std::min(starts.size(), i + 1 + random() % 3);
        const int end = next < starts.size() ? starts[next] : src.height;
        bands.push_back({starts[i], end - starts[i]});
        i = next;
    }
    std::shuffle(bands.begin(), bands.end(), random);
    return bands;
}

void PrintTo(const Route& r, std::ostream* os) {
    *os << qtest::layoutName(r.from) << " to " << qtest::layoutName(r.to);
}
void PrintTo(const Variant& v, std::ostream* os) { *os << v.name; }

class FrameRoute : public testing::TestWithParam<std::tuple<Route, Variant>> {};

TEST_P(FrameRoute, GivesTheScalarCoresBytes) {
    const Route route = std::get<0>(GetParam());
    const Variant& v = std::get<1>(GetParam());
    const uint32_t seed = uint32_t(route.from * 31 + route.to * 7 + v.width);
    const OwnedFrame src = qtest::allocate(placed(route, v, true), alignmentOf(v, true), seed, 0);
    const OwnedFrame got =
        qtest::allocate(placed(route, v, false), alignmentOf(v, false), 0, qtest::kUntouched);
    const OwnedFrame want =
        qtest::allocate(placed(route, v, false), alignmentOf(v, false), 0, qtest::kUntouched);
    const std::vector<uint8_t> sourceBytes = src.bytes();
    for (int i = 0; i < qtest::planeCountOf(route.from); ++i) {
        if (v.unaligned) {
            ASSERT_EQ(reinterpret_cast<uintptr_t>(src.frame.plane[i].data) % 64,
                      uintptr_t(1 + 2 * i));
        }
    }

    unsigned char entries[kQuillonClipTableEntries];
    const unsigned char* table = quillonFillClipTable(entries);
    const quillon::SourceFrame s = qtest::coreSource(src.frame);
    ASSERT_EQ(quillon::convertFrameBandWith(quillon::chooseKernels(quillon::kScalarOnly), s,
                                            qtest::coreDest(want.frame), table, 0, v.height),
              quillon::kDone);
    const std::vector<uint8_t> reference = want.bytes();

    if (v.bands) {
        for (const auto& band : randomBands(src.frame, got.frame, seed)) {
            ASSERT_EQ(quillon_convert_rows(&src.frame, &got.frame, band.first, band.second),
                      QUILLON_OK)
                << "band at " << band.first;
        }
    } else {
        ASSERT_EQ(quillon_convert(&src.frame, &got.frame), QUILLON_OK);
    }
    EXPECT_EQ(firstDifference(got.bytes(), reference), "none");
    EXPECT_EQ(firstDifference(src.bytes(), sourceBytes), "none") << "the source was written";
    for (const auto& p : got.planes) EXPECT_TRUE(p->canariesIntact());

    // The reference itself: every kernel level gives the scalar bytes.
    for (const Level& level : kLevels) {
        if (level.bit != quillon::kAllLevels && (quillon::availableLevels() & level.bit) == 0)
            continue;
        const OwnedFrame at =
            qtest::allocate(placed(route, v, false), alignmentOf(v, false), 0, qtest::kUntouched);
        ASSERT_EQ(quillon::convertFrameBandWith(quillon::chooseKernels(level.bit), s,
                                                qtest::coreDest(at.frame), table, 0, v.height),
                  quillon::kDone);
        EXPECT_EQ(firstDifference(at.bytes(), reference), "none") << level.name;
    }
}

std::string routeName(const testing::TestParamInfo<std::tuple<Route, Variant>>& info) {
    const Route r = std::get<0>(info.param);
    const Variant& v = std::get<1>(info.param);
    std::string name =
        std::string(qtest::layoutName(r.from)) + "To" + qtest::layoutName(r.to) + "_" + v.name;
    if (qtest::isRgbLayout(r.to)) {
        const Colour c = colourOf(r, v);
        name += std::string("_") + kMatrixNames[c.matrix] + kRangeNames[c.range];
    }
    return name;
}

INSTANTIATE_TEST_SUITE_P(Routes, FrameRoute,
                         testing::Combine(testing::ValuesIn(allRoutes()),
                                          testing::ValuesIn(kVariants)),
                         routeName);

// Where byte x of row y of a plane lies, from the header's description of
// the layouts: in a linear row, or in a tile, the Z order's tile rows in
// pairs, two columns at a time, the blocks starting in the upper and the
// lower row in turn, an unpaired last tile row left to right.
int64_t byteAt(int32_t layout, int plane, const QuillonPlane& p, int64_t x, int64_t y) {
    if (!qtest::isTiledLayout(layout)) return y * p.stride + x;
    const qtest::Tile t = qtest::tileOf(layout, plane);
    const int64_t across = p.stride / t.width, down = p.rows / t.rows;
    const int64_t tx = x / t.width, ty = y / t.rows;
    int64_t tile = ty * across + tx;
    if (t.zOrder && !(down % 2 == 1 && ty == down - 1)) {
        const int64_t block = tx / 2;
        const bool upper = ty % 2 == 0, upperFirst = block % 2 == 0;
        tile = (ty - ty % 2) * across + 4 * block + (upper == upperFirst ? 0 : 2) + tx % 2;
    }
    return tile * t.width * t.rows + (y % t.rows) * t.width + x % t.width;
}

void putPixel(int32_t layout, uint8_t* p, quillon::Rgb px) {
    using quillon::putRgb;
    using quillon::RgbLayout;
    switch (layout) {
        case QUILLON_LAYOUT_RGBX:
            return putRgb<RgbLayout::kRGBx>(p, px);
        case QUILLON_LAYOUT_BGRX:
            return putRgb<RgbLayout::kBGRx>(p, px);
        case QUILLON_LAYOUT_XRGB:
            return putRgb<RgbLayout::kxRGB>(p, px);
        case QUILLON_LAYOUT_XBGR:
            return putRgb<RgbLayout::kxBGR>(p, px);
        case QUILLON_LAYOUT_RGBA:
            return putRgb<RgbLayout::kRGBA>(p, px);
        case QUILLON_LAYOUT_BGRA:
            return putRgb<RgbLayout::kBGRA>(p, px);
        case QUILLON_LAYOUT_ARGB:
            return putRgb<RgbLayout::kARGB>(p, px);
        case QUILLON_LAYOUT_ABGR:
            return putRgb<RgbLayout::kABGR>(p, px);
        case QUILLON_LAYOUT_RGB:
            return putRgb<RgbLayout::kRGB>(p, px);
        case QUILLON_LAYOUT_BGR:
            return putRgb<RgbLayout::kBGR>(p, px);
        case QUILLON_LAYOUT_RGB565:
            return putRgb<RgbLayout::kRGB16>(p, px);
        default:
            return putRgb<RgbLayout::kBGR16>(p, px);
    }
}

// A source laid out sample by sample from the header's description, and
// its picture converted by the rule for one pixel: each 2 x 2 block's
// chroma pair, each field's chroma for an interlaced source, RGB565 in the
// source's colours too.
struct RuleCase {
    const char* name;
    int32_t from, to, matrix, range;
    bool interlaced;
    int w, h, srcX, srcY, dstX, dstY;
};

const RuleCase kRuleCases[] = {
    {"NV12ToRGBX", QUILLON_LAYOUT_NV12, QUILLON_LAYOUT_RGBX, 0, 0, false, 37, 23, 2, 4, 2, 2},
    {"NV21ToBGRAInterlaced", QUILLON_LAYOUT_NV21, QUILLON_LAYOUT_BGRA, 1, 1, true, 66, 38, 0, 4, 0,
     0},
    {"I420ToRGBInterlaced", QUILLON_LAYOUT_I420, QUILLON_LAYOUT_RGB, 2, 0, true, 31, 21, 4, 8, 0,
     2},
    {"YV12ToRGB565FromBT709", QUILLON_LAYOUT_YV12, QUILLON_LAYOUT_RGB565, 1, 0, false, 45, 17, 0, 0,
     4, 0},
    {"NV12_4L4ToBGR565Interlaced", QUILLON_LAYOUT_NV12_4L4, QUILLON_LAYOUT_BGR565, 2, 1, true, 50,
     42, 2, 8, 0, 0},
    {"NV12_64Z32ToXBGRInterlaced", QUILLON_LAYOUT_NV12_64Z32, QUILLON_LAYOUT_XBGR, 0, 1, true, 130,
     70, 4, 4, 2, 0},
    {"NV12_16L32SToARGB", QUILLON_LAYOUT_NV12_16L32S, QUILLON_LAYOUT_ARGB, 1, 0, false, 45, 33, 6,
     2, 0, 0},
    {"NV12_8L128ToBGRX", QUILLON_LAYOUT_NV12_8L128, QUILLON_LAYOUT_BGRX, 2, 1, false, 20, 140, 0, 6,
     0, 0},
};

TEST(FrameRgb, FollowsTheRuleForOnePixel) {
    for (const RuleCase& c : kRuleCases) {
        // The stored source, its picture from (srcX, srcY).
        const int sw = c.w + c.srcX, sh = c.h + c.srcY, cw = (sw + 1) / 2, ch = (sh + 1) / 2;
        const std::vector<uint8_t> luma = qtest::randomBytes(size_t(sw) * sh, 11);
        const std::vector<uint8_t> cb = qtest::randomBytes(size_t(cw) * ch, 12);
        const std::vector<uint8_t> cr = qtest::randomBytes(size_t(cw) * ch, 13);
        QuillonFrame src{};
        int64_t size = 0;
        ASSERT_EQ(quillon_frame_fill(&src, QuillonLayout(c.from), sw, sh, nullptr, &size), 0);
        std::vector<uint8_t> stored(size_t(size), 0x5A);
        ASSERT_EQ(quillon_frame_fill(&src, QuillonLayout(c.from), sw, sh, stored.data(), &size), 0);
        const auto at = [&](int plane, int64_t x, int64_t y) {
            return static_cast<uint8_t*>(src.plane[plane].data) +
                   byteAt(c.from, plane, src.plane[plane], x, y);
        };
        for (int y = 0; y < sh; ++y)
            for (int x = 0; x < sw; ++x) *at(0, x, y) = luma[size_t(y) * sw + x];
        for (int y = 0; y < ch; ++y) {
            for (int x = 0; x < cw; ++x) {
                const uint8_t u = cb[size_t(y) * cw + x], v = cr[size_t(y) * cw + x];
                if (c.from == QUILLON_LAYOUT_I420 || c.from == QUILLON_LAYOUT_YV12) {
                    const bool cbFirst = c.from == QUILLON_LAYOUT_I420;
                    *at(1, x, y) = cbFirst ? u : v;
                    *at(2, x, y) = cbFirst ? v : u;
                } else {
                    const bool cbFirst = c.from != QUILLON_LAYOUT_NV21;
                    *at(1, 2 * x, y) = cbFirst ? u : v;
                    *at(1, 2 * x + 1, y) = cbFirst ? v : u;
                }
            }
        }
        src.width = c.w;
        src.height = c.h;
        src.x = c.srcX;
        src.y = c.srcY;
        src.matrix = c.matrix;
        src.range = c.range;
        src.flags = c.interlaced ? QUILLON_FLAG_INTERLACED : 0;

        QuillonFrame dst{};
        ASSERT_EQ(quillon_frame_fill(&dst, QuillonLayout(c.to), c.w + c.dstX, c.h + c.dstY, nullptr,
                                     &size),
                  0);
        std::vector<uint8_t> got(size_t(size), qtest::kUntouched), want = got;
        dst.plane[0].data = got.data();
        dst.width = c.w;
        dst.height = c.h;
        dst.x = c.dstX;
        dst.y = c.dstY;
        const quillon::RgbCoefficients k = quillon::rgbCoefficientsFor(
            quillon::YcbcrMatrix(c.matrix), quillon::YcbcrRange(c.range));
        const int64_t bytes = qtest::pixelBytesOf(c.to), lastChroma = (c.h + 1) / 2 - 1;
        for (int y = 0; y < c.h; ++y) {
            const int64_t row =
                c.interlaced ? std::min<int64_t>(2 * (y / 4) + y % 2, lastChroma) : y / 2;
            const size_t chromaRow = size_t(c.srcY / 2 + row);
            for (int x = 0; x < c.w; ++x) {
                const size_t chroma = chromaRow * size_t(cw) + size_t(c.srcX / 2 + x / 2);
                const quillon::Rgb px = quillon::ycbcrToRgb(
                    luma[size_t(c.srcY + y) * sw + size_t(c.srcX + x)], cb[chroma], cr[chroma], k);
                putPixel(c.to,
                         want.data() + (c.dstY + y) * dst.plane[0].stride + (c.dstX + x) * bytes,
                         px);
            }
        }
        ASSERT_EQ(quillon_convert(&src, &dst), QUILLON_OK) << c.name;
        EXPECT_EQ(firstDifference(got, want), "none") << c.name;
    }
}

// The integers the header gives for each matrix and range are the
// library's: a change to either must change the other.
TEST(FrameRgb, TheHeadersIntegersAreTheLibrarys) {
    const struct {
        int32_t matrix, range;
        quillon::RgbCoefficients k;
    } table[] = {
        {0, 0, {19003, {0, -3209, 16525}, {13075, -6660, 0}, {-1822058, 1114774, -2263658}}},
        {0, 1, {16320, {0, -2819, 14516}, {11485, -5850, 0}, {-1465920, 1113792, -1853888}}},
        {1, 0, {19003, {0, -1747, 17305}, {14686, -4366, 0}, {-2028266, 634006, -2363498}}},
        {1, 1, {16320, {0, -1535, 15201}, {12901, -3835, 0}, {-1647168, 691520, -1941568}}},
        {2, 0, {19003, {0, -1535, 17545}, {13752, -5328, 0}, {-1908714, 730006, -2394218}}},
        {2, 1, {16320, {0, -1348, 15412}, {12080, -4681, 0}, {-1542080, 775872, -1968576}}},
    };
    for (const auto& t : table) {
        const quillon::RgbCoefficients k = quillon::rgbCoefficientsFor(
            quillon::YcbcrMatrix(t.matrix), quillon::YcbcrRange(t.range));
        const std::string where = std::string(kMatrixNames[t.matrix]) + kRangeNames[t.range];
        EXPECT_EQ(k.yGain, t.k.yGain) << where;
        for (int c = 0; c < 3; ++c) {
            EXPECT_EQ(k.cb[c], t.k.cb[c]) << where << " component " << c;
            EXPECT_EQ(k.cr[c], t.k.cr[c]) << where << " component " << c;
            EXPECT_EQ(k.bias[c], t.k.bias[c]) << where << " component " << c;
        }
    }
}

// Bands of one frame on threads at once: the whole frame's bytes.
TEST(FrameBands, OnThreadsAtOnce) {
    const QuillonFrame shape = shaped(QUILLON_LAYOUT_NV12_64Z32, 1280, 720, 0, 0, 0);
    const OwnedFrame src = qtest::allocate(shape, {}, 5, 0);
    const QuillonFrame outShape = shaped(QUILLON_LAYOUT_I420, 1280, 720, 0, 0, 8);
    const OwnedFrame once = qtest::allocate(outShape, {}, 0, qtest::kUntouched);
    const OwnedFrame banded = qtest::allocate(outShape, {}, 0, qtest::kUntouched);
    ASSERT_EQ(quillon_convert(&src.frame, &once.frame), QUILLON_OK);
    std::vector<int> status(4, -1);
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([&, t] {
            status[size_t(t)] = quillon_convert_rows(&src.frame, &banded.frame, 192 * t,
                                                     std::min(192, 720 - 192 * t));
        });
    }
    for (std::thread& t : threads) t.join();
    EXPECT_EQ(status, std::vector<int>(4, QUILLON_OK));
    EXPECT_EQ(firstDifference(banded.bytes(), once.bytes()), "none");
}

TEST(FrameVersion, TheLibraryIsTheHeadersVersion) {
    EXPECT_EQ(quillon_frame_version(), uint32_t(QUILLON_FRAME_VERSION));
}

}  // namespace
