// Planar to packed semi-planar.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "quillon.h"
#include "support/guarded_buffer.h"
#include "support/records.h"
#include "support/tiler.h"

namespace {

using qtest::kUntouched;

using qtest::GuardedBuffer;
using qtest::record;

struct PlanarCase {
    const char* name;
    int cropWidth, cropHeight;
    int planeAlignment;
    // Written out by hand for each case instead of computed, so the test does not repeat the
    // converter's rounding. It is the luma size rounded up to `planeAlignment`.
    size_t chromaOffset;  // where the pairs must start
};

class PlanarToSpTest : public testing::TestWithParam<PlanarCase> {};

TEST_P(PlanarToSpTest, MergesBothPlanarOrders) {
    const PlanarCase& c = GetParam();
    const size_t luma = size_t(c.cropWidth) * c.cropHeight;
    // A quarter of the whole area, not half of each side: 3 x 3 gives 9 / 4 = 2 pairs, where
    // halving the sides first would give 1.
    const size_t pairs = luma / 4;
    const std::vector<uint8_t> cb = qtest::randomBytes(pairs, 1);
    const std::vector<uint8_t> cr = qtest::randomBytes(pairs, 2);
    const std::vector<uint8_t> y = qtest::randomBytes(luma, 3);

    // Any gap between luma and chroma keeps the fill. For 10 x 10 at alignment 64, bytes 0 to 99
    // are luma, 100 to 127 must stay untouched, and 25 pairs take 128 to 177.
    std::vector<uint8_t> expected(c.chromaOffset + 2 * pairs, kUntouched);
    std::copy(y.begin(), y.end(), expected.begin());
    for (size_t i = 0; i < pairs; ++i) {
        expected[c.chromaOffset + 2 * i] = cb[i];
        expected[c.chromaOffset + 2 * i + 1] = cr[i];
    }

    // Both orders are held to the same expected bytes: Cb comes first in each pair whichever plane
    // comes first in the source.
    for (const int format : {YUV420P, YVU420P}) {
        SCOPED_TRACE(format == YUV420P ? "YUV420P" : "YVU420P");
        // Tightly packed planes, in the order the code names.
        std::vector<uint8_t> planar(y);
        const std::vector<uint8_t>& first = format == YUV420P ? cb : cr;
        const std::vector<uint8_t>& second = format == YUV420P ? cr : cb;
        planar.insert(planar.end(), first.begin(), first.end());
        planar.insert(planar.end(), second.begin(), second.end());
        GuardedBuffer source(planar);
        GuardedBuffer dst(expected.size(), kUntouched);

        // The 4096 x 4096 picture size is a decoy. The source holds only the crop region, packed
        // at the crop width, so using 4096 as the row length would run past its end.
        const ColorConvertParams s =
            record(format, 4096, 4096, c.cropWidth, c.cropHeight, source.data());
        // The destination's sizes are zero, so the frame's dimensions must come from the source's
        // crop.
        const ColorConvertParams d = record(SP, 0, 0, 0, 0, dst.data(), c.planeAlignment);
        ASSERT_EQ(convertPtoSP(s, d, nullptr), 0);
        EXPECT_EQ(dst.bytes(), expected);
        EXPECT_TRUE(dst.canariesIntact());
        EXPECT_EQ(source.bytes(), planar);

        // The dispatcher's route, with noise in every field it must not read.
        GuardedBuffer viaConvert(expected.size(), kUntouched);
        ColorConvertParams noisy = qtest::withNoise(d);
        // A separate destination, so that nothing written by the direct call can pass for output
        // of this one.
        noisy.buffer = viaConvert.data();
        EXPECT_EQ(convert(qtest::withNoise(s), noisy, nullptr), 0);
        EXPECT_EQ(viaConvert.bytes(), expected);
    }
}

// The offsets follow the rounding: 33 x 17 is 561 luma bytes, which alignment 16 raises to 576,
// and 1280 x 720 is already 225 times 4096. With a zero side nothing is written, and the call must
// still return 0.
INSTANTIATE_TEST_SUITE_P(Frames, PlanarToSpTest,
                         testing::Values(PlanarCase{"AlignmentOneFollowsLuma", 10, 10, 1, 100},
                                         PlanarCase{"Alignment64LeavesAGap", 10, 10, 64, 128},
                                         PlanarCase{"AlreadyAligned", 64, 48, 64, 3072},
                                         PlanarCase{"Alignment4096", 40, 30, 4096, 4096},
                                         PlanarCase{"OddSides", 3, 3, 1, 9},  // two pairs
                                         PlanarCase{"OddLarge", 33, 17, 16, 576},
                                         PlanarCase{"Hd720", 1280, 720, 4096, 921600},
                                         PlanarCase{"OnePixelHasNoChroma", 1, 1, 1, 1},
                                         PlanarCase{"ZeroWidth", 0, 7, 64, 0},
                                         PlanarCase{"ZeroHeight", 7, 0, 64, 0}),
                         [](const testing::TestParamInfo<PlanarCase>& info) {
                             return std::string(info.param.name);
                         });

struct RefusedCase {
    const char* name;
    int32_t format;
    // 64 bits wide, so a case can hold a pattern such as 0xFFFFFFF8, whose low 32 bits read as -8.
    uint64_t cropWidth, cropHeight;
    int32_t planeAlignment;
};

class PlanarToSpRefusedTest : public testing::TestWithParam<RefusedCase> {};

TEST_P(PlanarToSpRefusedTest, WritesNothing) {
    const RefusedCase& c = GetParam();
    // Far smaller than the largest sizes requested below, so those must be refused before any
    // pixel is touched.
    GuardedBuffer source(256, 0x44);
    GuardedBuffer dst(256, kUntouched);
    const ColorConvertParams s = record(c.format, 8, 8, c.cropWidth, c.cropHeight, source.data());
    const ColorConvertParams d = record(SP, 0, 0, 0, 0, dst.data(), c.planeAlignment);
    EXPECT_EQ(convertPtoSP(s, d, nullptr), -1);
    EXPECT_EQ(dst.bytes(), std::vector<uint8_t>(256, kUntouched));
}

// The limit is 2^31. 65536 x 32768 reaches it with luma alone. 32768 x 32769 is 2^30 + 32768,
// which an alignment of 2^30 pushes up to 2^31 as the chroma offset.
INSTANTIATE_TEST_SUITE_P(
    Requests, PlanarToSpRefusedTest,
    testing::Values(RefusedCase{"SemiPlanarSource", SP, 8, 8, 1},
                    RefusedCase{"YtSource", YT, 8, 8, 1}, RefusedCase{"UnknownSource", 0, 8, 8, 1},
                    RefusedCase{"NegativeWidth", YUV420P, 0xFFFFFFF8u, 8, 1},
                    RefusedCase{"NegativeHeight", YVU420P, 8, 0x80000000u, 1},
                    RefusedCase{"ZeroAlignment", YUV420P, 8, 8, 0},
                    RefusedCase{"AlignmentNotPowerOfTwo", YUV420P, 8, 8, 12},
                    RefusedCase{"LumaReachesLimit", YUV420P, 65536, 32768, 1},
                    RefusedCase{"ChromaReachesLimit", YUV420P, 32768, 32769, 1 << 30}),
    [](const testing::TestParamInfo<RefusedCase>& info) { return std::string(info.param.name); });

}  // namespace
