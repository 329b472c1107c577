// Routing by format codes, and the de-tiling route end to end.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "dispatch/converters.h"
#include "quillon.h"
#include "support/guarded_buffer.h"
#include "support/records.h"
#include "support/tiler.h"

namespace {

using qtest::kUntouched;
using qtest::roundUp;

using qtest::GuardedBuffer;
using qtest::record;

struct DetileCase {
    const char* name;
    int width, height;          // the source record's, which place the tiled chroma
    int cropWidth, cropHeight;  // the picture
    int dstFormat;
    int planeAlignment;
};

// Where each byte of the picture must land, built from the planes directly.
std::vector<uint8_t> expectedLinear(const qtest::TiledFrame& f, int dstFormat, size_t chromaOffset,
                                    size_t size) {
    std::vector<uint8_t> out(size, kUntouched);
    const size_t W = f.width;
    const int chromaRows = f.height / 2;
    std::copy(f.luma.begin(), f.luma.end(), out.begin());
    const size_t planeBytes = chromaRows * W / 2;
    for (int y = 0; y < chromaRows; ++y) {
        for (size_t x = 0; x < W; ++x) {
            const uint8_t v = f.chroma[y * W + x];
            if (dstFormat != YUV420P && dstFormat != YVU420P) {
                out[chromaOffset + y * W + x] = v;
            } else if (x < W / 2 * 2) {
                const bool cb = x % 2 == 0;
                const bool firstPlane = cb == (dstFormat == YUV420P);
                out[chromaOffset + (firstPlane ? 0 : planeBytes) + y * W / 2 + x / 2] = v;
            }
        }
    }
    return out;
}

class DetileTest : public testing::TestWithParam<DetileCase> {};

TEST_P(DetileTest, WritesThePackedPicture) {
    const DetileCase& c = GetParam();
    const qtest::TiledFrame frame = qtest::makeTiledFrame(c.cropWidth, c.cropHeight, 42);
    const size_t tiledChroma = roundUp(size_t(c.width) * c.height, 8192);
    // The source ends at the last byte the route may read.
    const size_t readEnd = std::max(
        qtest::tiledReadEnd(c.cropWidth, c.cropHeight, c.cropHeight),
        tiledChroma + qtest::tiledReadEnd(c.cropWidth, (c.cropHeight + 1) / 2, c.cropHeight / 2));
    const std::vector<uint8_t> sourceBytes = qtest::frameBytes(frame, tiledChroma, readEnd, 0x33);
    GuardedBuffer source(sourceBytes);
    const size_t linearChroma = roundUp(size_t(c.cropWidth) * c.cropHeight, c.planeAlignment);
    const size_t size = linearChroma + size_t(c.cropWidth) * (c.cropHeight / 2);
    GuardedBuffer dst(size, kUntouched);

    const ColorConvertParams s =
        record(NV12Tile, c.width, c.height, c.cropWidth, c.cropHeight, source.data());
    const ColorConvertParams d = record(c.dstFormat, 0, 0, 0, 0, dst.data(), c.planeAlignment);
    EXPECT_EQ(convert(s, d, nullptr), 0);

    EXPECT_EQ(dst.bytes(), expectedLinear(frame, c.dstFormat, linearChroma, size));
    EXPECT_TRUE(dst.canariesIntact());
    EXPECT_EQ(source.bytes(), sourceBytes);

    // Fields the route does not read, and the high halves of the size
    // fields, change nothing.
    GuardedBuffer again(size, kUntouched);
    ColorConvertParams noisyDst = qtest::withNoise(d);
    noisyDst.buffer = again.data();
    noisyDst.width = 3;
    noisyDst.cropWidth = 5;
    EXPECT_EQ(convert(qtest::withNoise(s), noisyDst, nullptr), 0);
    EXPECT_EQ(again.bytes(), dst.bytes());
}

INSTANTIATE_TEST_SUITE_P(
    Frames, DetileTest,
    testing::Values(DetileCase{"Hd720ToYuv420p", 1280, 736, 1280, 720, YUV420P, 4096},
                    DetileCase{"Crop100x50ToSp", 128, 64, 100, 50, SP, 64},
                    DetileCase{"Crop100x50ToYvu420p", 128, 64, 100, 50, YVU420P, 1},
                    DetileCase{"OneTileToSp", 128, 32, 64, 32, SP, 1},
                    // 65 rows: 33 stored chroma rows pair up, though only 32 are copied,
                    // and the second block of the pair starts in the lower row.
                    DetileCase{"Crop129x65ToSp", 256, 96, 129, 65, SP, 16},
                    DetileCase{"Crop200x65ToYuv420p", 256, 96, 200, 65, YUV420P, 16},
                    DetileCase{"Crop200x193ToSp", 256, 224, 200, 193, SP, 1},
                    DetileCase{"Crop200x193ToYvu420p", 256, 224, 200, 193, YVU420P, 4096},
                    DetileCase{"OneRowHasNoChroma", 128, 32, 100, 1, YUV420P, 1},
                    DetileCase{"OddWidthToYuv420p", 128, 32, 33, 7, YUV420P, 1},
                    // Destinations that name no linear layout of their own get packed SP.
                    DetileCase{"Sp128mCodeGetsSp", 128, 64, 100, 50, SP128M, 1},
                    DetileCase{"YtCodeGetsSp", 128, 64, 100, 50, YT, 64},
                    DetileCase{"TiledCodeGetsSp", 128, 64, 100, 50, NV12Tile, 1},
                    DetileCase{"UnknownCodeGetsSp", 128, 64, 100, 50, 9, 1},
                    DetileCase{"ZeroWidth", 128, 64, 0, 50, SP, 1},
                    DetileCase{"ZeroHeight", 128, 64, 100, 0, YUV420P, 1}),
    [](const testing::TestParamInfo<DetileCase>& info) { return std::string(info.param.name); });

// What a pair of codes does: refused with nothing written, or converted.
int expectedStatus(int from, int to) {
    const bool planar = from == YUV420P || from == YVU420P;
    if (planar && (to == SP || to == SP128M)) return 0;
    if (from == SP128M && (to == YUV420P || to == YVU420P || to == RGB565)) return 0;
    if (from == YT && to == YUV420P) return 0;
    if (from == NV12Tile) return 0;
    return -1;
}

TEST(Routing, EveryPairOfCodes) {
    // Sized for any route a 2 x 2 frame can take: the largest is SP128M
    // written in 48 rows of 128 bytes. The destination is 4 pixels wide, as
    // the tiled RGB565 route asks.
    constexpr size_t kDstSize = 128 * 48;
    GuardedBuffer source(8192 + 64 * 2, 0x44);
    unsigned char clamp[kQuillonClipTableEntries];
    unsigned char* const clip = quillonFillClipTable(clamp);
    for (int from = 0; from <= 8; ++from) {
        for (int to = 0; to <= 8; ++to) {
            SCOPED_TRACE("from " + std::to_string(from) + " to " + std::to_string(to));
            GuardedBuffer dst(kDstSize, kUntouched);
            const ColorConvertParams s = record(from, 2, 2, 2, 2, source.data());
            const ColorConvertParams d = record(to, 4, 2, 2, 2, dst.data(), 1);
            const int want = expectedStatus(from, to);
            ASSERT_EQ(convert(s, d, clip), want);
            if (want != 0) {
                EXPECT_EQ(dst.bytes(), std::vector<uint8_t>(kDstSize, kUntouched));
            } else {
                EXPECT_NE(dst.bytes(), std::vector<uint8_t>(kDstSize, kUntouched));
            }
        }
    }
}

struct RefusedCase {
    const char* name;
    uint64_t width, height, cropWidth, cropHeight;
    int32_t planeAlignment;
};

class DetileRefusedTest : public testing::TestWithParam<RefusedCase> {};

TEST_P(DetileRefusedTest, WritesNothing) {
    const RefusedCase& c = GetParam();
    GuardedBuffer source(4096, 0x44);
    GuardedBuffer dst(256, kUntouched);
    const ColorConvertParams s =
        record(NV12Tile, c.width, c.height, c.cropWidth, c.cropHeight, source.data());
    const ColorConvertParams d = record(YUV420P, 0, 0, 0, 0, dst.data(), c.planeAlignment);
    EXPECT_EQ(convert(s, d, nullptr), -1);
    EXPECT_EQ(dst.bytes(), std::vector<uint8_t>(256, kUntouched));
}

INSTANTIATE_TEST_SUITE_P(
    Geometry, DetileRefusedTest,
    testing::Values(RefusedCase{"NegativeCropWidth", 128, 64, 0xFFFFFFFFu, 50, 1},
                    RefusedCase{"NegativeCropHeight", 128, 64, 100, 0x80000000u, 1},
                    RefusedCase{"NegativeWidth", 0xFFFFFF80u, 64, 100, 50, 1},
                    RefusedCase{"NegativeHeight", 128, 0xFFFFFFC0u, 100, 50, 1},
                    RefusedCase{"ZeroAlignment", 128, 64, 100, 50, 0},
                    RefusedCase{"AlignmentNotPowerOfTwo", 128, 64, 100, 50, 96},
                    RefusedCase{"NegativeAlignment", 128, 64, 100, 50, -64},
                    RefusedCase{"ZeroSizeStillChecksAlignment", 128, 64, 0, 0, 3},
                    RefusedCase{"PictureReachesLimit", 65536, 32768, 65536, 32768, 1},
                    // The tiles fit below 2^31, but the linear chroma plane, aligned to
                    // 2^30 behind more than 2^30 luma bytes, would start at 2^31.
                    RefusedCase{"LinearChromaReachesLimit", 32768, 32800, 32768, 32800, 1 << 30},
                    // One byte per row, but every 32 rows take a pair of whole tiles.
                    RefusedCase{"TiledSourceReachesLimit", 1, 1 << 24, 1, 1 << 24, 1},
                    RefusedCase{"TiledChromaOffsetReachesLimit", 65536, 32768, 64, 32, 1},
                    // A chroma plane that would start inside the luma tiles: 1280 x 720
                    // takes 23 tile rows of 20 tiles, 942080 bytes, but the picture
                    // size puts chroma at 921600. The same at 1080 rows, and a width
                    // of 192 where the tiles are stored 256 bytes wide.
                    RefusedCase{"PictureHeightForBufferHeight", 1280, 720, 1280, 720, 4096},
                    RefusedCase{"Hd1080PictureHeight", 1920, 1080, 1920, 1080, 1},
                    RefusedCase{"WidthShortOfStoredTiles", 192, 160, 192, 160, 1}),
    [](const testing::TestParamInfo<RefusedCase>& info) { return std::string(info.param.name); });

}  // namespace
