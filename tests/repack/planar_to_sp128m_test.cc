// Planar to SP128M: the picture in 128-byte rows, every other byte zero.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "quillon.h"
#include "support/guarded_buffer.h"
#include "support/layouts.h"
#include "support/records.h"
#include "support/tiler.h"

namespace {

using qtest::kUntouched;

using qtest::GuardedBuffer;
using qtest::record;

struct Sp128mCase {
    const char* name;
    int format;
    int width, height;          // the planar picture
    int cropWidth, cropHeight;  // the region converted
};

void PrintTo(const Sp128mCase& c, std::ostream* os) { *os << c.name; }

class PlanarToSp128mTest : public testing::TestWithParam<Sp128mCase> {};

TEST_P(PlanarToSp128mTest, WritesTheWholePaddedFrame) {
    const Sp128mCase& c = GetParam();
    const size_t w = c.width, h = c.height, W = c.cropWidth, H = c.cropHeight;
    const qtest::PlanarPlanes planes = qtest::planarPlanes(w, h, c.format);
    // The source ends at the last byte the converter may read.
    const std::vector<uint8_t> sourceBytes =
        qtest::randomBytes(qtest::planarRegionEnd(w, h, c.format, W, H), W * 977 + H);
    GuardedBuffer source(sourceBytes);

    const qtest::Sp128mGeometry g = qtest::sp128mGeometry(W, H);
    std::vector<uint8_t> expected(g.size(), 0);
    for (size_t r = 0; r < H; ++r) {
        for (size_t x = 0; x < W; ++x) expected[r * g.stride + x] = sourceBytes[r * w + x];
    }
    const size_t chroma = g.lumaRows * g.stride;
    for (size_t r = 0; r < H / 2; ++r) {
        for (size_t i = 0; i < W / 2; ++i) {
            const size_t at = r * planes.chromaStride + i;
            expected[chroma + r * g.stride + 2 * i] = sourceBytes[planes.cb + at];
            expected[chroma + r * g.stride + 2 * i + 1] = sourceBytes[planes.cr + at];
        }
    }

    GuardedBuffer dst(g.size(), kUntouched);
    const ColorConvertParams s = record(c.format, w, h, W, H, source.data());
    const ColorConvertParams d = record(SP128M, 0, 0, 0, 0, dst.data());
    ASSERT_EQ(convertPtoSP128M(s, d, nullptr), 0);
    EXPECT_EQ(dst.bytes(), expected);
    EXPECT_TRUE(dst.canariesIntact());
    EXPECT_EQ(source.bytes(), sourceBytes);

    // The dispatcher's route, with noise in every field the converter must
    // not read: the source's crop origin, the destination's geometry.
    GuardedBuffer viaConvert(g.size(), kUntouched);
    ColorConvertParams noisySrc = qtest::withNoise(s);
    noisySrc.cropLeft = 3;
    noisySrc.cropTop = 5;
    noisySrc.planeAlignment = 12;
    ColorConvertParams noisyDst = qtest::withNoise(d);
    noisyDst.buffer = viaConvert.data();
    noisyDst.width = 7;
    noisyDst.cropWidth = 9;
    noisyDst.planeAlignment = 0;
    EXPECT_EQ(convert(noisySrc, noisyDst, nullptr), 0);
    EXPECT_EQ(viaConvert.bytes(), expected);
}

INSTANTIATE_TEST_SUITE_P(Frames, PlanarToSp128mTest,
                         testing::Values(
                             // 96 rows of 128: 50 luma rows of 100 bytes and 28 zeros, 14 zero
                             // rows, 25 chroma rows of 50 pairs and 28 zeros, 7 zero rows.
                             Sp128mCase{"Frame100x50Yuv420p", YUV420P, 100, 50, 100, 50},
                             // Chroma rows 64 bytes apart, the Cb plane 64 * 50 / 2 after Cr.
                             Sp128mCase{"Frame100x50Yvu420p", YVU420P, 100, 50, 100, 50},
                             Sp128mCase{"NoMarginNoPadRows", YUV420P, 256, 64, 256, 64},
                             Sp128mCase{"NoMarginInsideWiderPicture", YVU420P, 300, 40, 256, 40},
                             Sp128mCase{"Wide130x35", YUV420P, 130, 35, 130, 35},
                             Sp128mCase{"Hd720", YVU420P, 1280, 720, 1280, 720},
                             // One chroma row converted, 15 zero ones.
                             Sp128mCase{"OddHeight", YUV420P, 8, 3, 8, 3},
                             Sp128mCase{"OneRowHasNoChroma", YVU420P, 100, 1, 100, 1},
                             // Three pairs, zero from column 6.
                             Sp128mCase{"BelowOneGroup", YVU420P, 6, 4, 6, 4},
                             // 16 pairs per row; column 32 of each chroma row is zero.
                             Sp128mCase{"OddWidth", YVU420P, 33, 35, 33, 35},
                             Sp128mCase{"OneColumnHasNoChroma", YUV420P, 1, 6, 1, 6},
                             Sp128mCase{"CropOfWiderPictureYuv420p", YUV420P, 50, 10, 40, 6},
                             Sp128mCase{"CropOfWiderPictureYvu420p", YVU420P, 50, 10, 40, 6},
                             // Rows 37 bytes apart start at every alignment.
                             Sp128mCase{"UnalignedRows", YUV420P, 37, 18, 37, 18},
                             Sp128mCase{"ZeroWidth", YUV420P, 10, 10, 0, 10},
                             Sp128mCase{"ZeroHeight", YVU420P, 10, 10, 10, 0}),
                         [](const testing::TestParamInfo<Sp128mCase>& info) {
                             return std::string(info.param.name);
                         });

}  // namespace
