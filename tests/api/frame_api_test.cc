// The frame API through the shared object, as a caller links it: every
// route in the manner of libyuv's tests (a plain size, one pixel wider,
// unaligned planes, a crop, bands in random order), each against the core
// converting the same frames with its scalar kernels, and the core at every
// kernel level against the same reference.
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
#include "support/guarded_buffer.h"
#include "support/public_frames.h"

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
    int pad;         // bytes after each linear row, tiles after each tiled row
    bool unaligned;  // planes start at odd offsets in a cache line
    bool fromFill;   // strides and rows as quillon_frame_fill places them
    bool bands;      // converted in bands, in random order
};

const Variant kVariants[] = {
    {"Plain", 128, 72, 0, 0, 0, 0, 0, false, true, false},
    {"Any", 129, 72, 0, 0, 0, 0, 0, false, false, false},
    {"Unaligned", 130, 70, 0, 0, 0, 0, 3, true, false, false},
    {"Crop", 122, 67, 6, 10, 4, 2, 1, false, false, false},
    {"Bands", 127, 301, 2, 42, 0, 4, 2, false, false, true},
};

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

QuillonFrame placed(int32_t layout, const Variant& v, bool source) {
    const int x = source ? v.srcX : v.dstX, y = source ? v.srcY : v.dstY;
    if (v.fromFill) {
        QuillonFrame f{};
        int64_t size = 0;
        EXPECT_EQ(quillon_frame_fill(&f, QuillonLayout(layout), v.width, v.height, nullptr, &size),
                  QUILLON_OK);
        return f;
    }
    return shaped(layout, v.width, v.height, x, y, v.pad);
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
std::vector<std::pair<int, int>> randomBands(const QuillonFrame& src, uint32_t seed) {
    const int step = int(qtest::bandStepOf(src.layout));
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
    const OwnedFrame src =
        qtest::allocate(placed(route.from, v, true), alignmentOf(v, true), seed, 0);
    const OwnedFrame got =
        qtest::allocate(placed(route.to, v, false), alignmentOf(v, false), 0, qtest::kUntouched);
    const OwnedFrame want =
        qtest::allocate(placed(route.to, v, false), alignmentOf(v, false), 0, qtest::kUntouched);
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
        for (const auto& band : randomBands(src.frame, seed)) {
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
        const OwnedFrame at = qtest::allocate(placed(route.to, v, false), alignmentOf(v, false), 0,
                                              qtest::kUntouched);
        ASSERT_EQ(quillon::convertFrameBandWith(quillon::chooseKernels(level.bit), s,
                                                qtest::coreDest(at.frame), table, 0, v.height),
                  quillon::kDone);
        EXPECT_EQ(firstDifference(at.bytes(), reference), "none") << level.name;
    }
}

std::string routeName(const testing::TestParamInfo<std::tuple<Route, Variant>>& info) {
    const Route r = std::get<0>(info.param);
    return std::string(qtest::layoutName(r.from)) + "To" + qtest::layoutName(r.to) + "_" +
           std::get<1>(info.param).name;
}

INSTANTIATE_TEST_SUITE_P(Routes, FrameRoute,
                         testing::Combine(testing::ValuesIn(allRoutes()),
                                          testing::ValuesIn(kVariants)),
                         routeName);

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
