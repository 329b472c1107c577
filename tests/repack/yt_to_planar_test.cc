// YT to packed YUV420P.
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
using qtest::roundUpTo;

struct YtCase {
    const char* name;
    int width, height;          // the YT picture
    int cropWidth, cropHeight;  // the region converted
    int planeAlignment;         // the destination's
};

void PrintTo(const YtCase& c, std::ostream* os) { *os << c.name; }

class YtToPlanarTest : public testing::TestWithParam<YtCase> {};

TEST_P(YtToPlanarTest, WritesPackedPlanes) {
    const YtCase& c = GetParam();
    const size_t w = c.width, h = c.height, W = c.cropWidth, H = c.cropHeight;
    // YT: luma rows w apart; chroma pairs, Cr first, from w * h rounded up to
    // 4096, rows W rounded down to even and up to 64 apart.
    const size_t chroma = roundUpTo(w * h, 4096);
    const size_t chromaStride = roundUpTo(W / 2 * 2, 64);
    // The source ends at the last byte the converter may read.
    const size_t readEnd = std::max(qtest::rowsEnd(0, w, H, W),
                                    qtest::rowsEnd(chroma, chromaStride, H / 2, W / 2 * 2));
    const std::vector<uint8_t> sourceBytes = qtest::randomBytes(readEnd, W * 17 + H + w);
    GuardedBuffer source(sourceBytes);

    // Packed YUV420P of the crop, Cb at the luma size rounded up to the
    // alignment and Cr a quarter of the luma size later, rows W / 2 apart.
    const size_t luma = W * H;
    const size_t cb = roundUpTo(luma, c.planeAlignment);
    const size_t cr = cb + luma / 4;
    const size_t P = W / 2;
    const size_t size = std::max(luma, qtest::rowsEnd(cr, P, H / 2, P));
    std::vector<uint8_t> expected(size, kUntouched);
    for (size_t r = 0; r < H; ++r) {
        for (size_t x = 0; x < W; ++x) expected[r * W + x] = sourceBytes[r * w + x];
    }
    for (size_t r = 0; r < H / 2; ++r) {
        for (size_t i = 0; i < P; ++i) {
            const size_t pair = chroma + r * chromaStride + 2 * i;
            expected[cr + r * P + i] = sourceBytes[pair];
            expected[cb + r * P + i] = sourceBytes[pair + 1];
        }
    }

    GuardedBuffer dst(size, kUntouched);
    const ColorConvertParams s = record(YT, w, h, W, H, source.data());
    const ColorConvertParams d = record(YUV420P, 0, 0, 0, 0, dst.data(), c.planeAlignment);
    ASSERT_EQ(convertYTtoP(s, d, nullptr), 0);
    EXPECT_EQ(dst.bytes(), expected);
    EXPECT_TRUE(dst.canariesIntact());
    EXPECT_EQ(source.bytes(), sourceBytes);

    // The destination is packed YUV420P whatever its code and size say.
    GuardedBuffer direct(size, kUntouched);
    ColorConvertParams other = record(YVU420P, 3, 99, 7, 7, direct.data(), c.planeAlignment);
    EXPECT_EQ(convertYTtoP(s, other, nullptr), 0);
    EXPECT_EQ(direct.bytes(), expected);

    // The dispatcher's route, with noise in every field the converter must
    // not read.
    GuardedBuffer viaConvert(size, kUntouched);
    ColorConvertParams noisySrc = qtest::withNoise(s);
    noisySrc.cropLeft = 6;
    noisySrc.cropTop = 2;
    noisySrc.planeAlignment = 3;
    ColorConvertParams noisyDst = qtest::withNoise(d);
    noisyDst.buffer = viaConvert.data();
    EXPECT_EQ(convert(noisySrc, noisyDst, nullptr), 0);
    EXPECT_EQ(viaConvert.bytes(), expected);
}

INSTANTIATE_TEST_SUITE_P(
    Frames, YtToPlanarTest,
    testing::Values(
        // Source chroma at 4096, rows 64 apart; Cb at 4096 and Cr at 4156.
        YtCase{"Frame40x6Align4096", 40, 6, 40, 6, 4096},
        // A packed 360-byte picture: Cb at 240, Cr at 300.
        YtCase{"Frame40x6Align1", 40, 6, 40, 6, 1}, YtCase{"Frame40x6Align64", 40, 6, 40, 6, 64},
        YtCase{"Hd720", 1280, 720, 1280, 720, 4096}, YtCase{"ChromaStride192", 130, 4, 130, 4, 1},
        // Rows 128 apart, 64 pairs each; the byte at column 128 is not read.
        YtCase{"ChromaStride128", 129, 4, 129, 4, 1},
        // Luma rows 48 apart, chroma rows still 64.
        YtCase{"WiderPicture", 48, 6, 40, 6, 1},
        // The source chroma plane is placed by the whole picture's height.
        YtCase{"TallerPicture", 40, 200, 40, 6, 16},
        // Cb rows at 25 and 27, Cr at 31 and 33; bytes 29 and 30 are kept.
        YtCase{"Odd5x5", 5, 5, 5, 5, 1}, YtCase{"BelowOneGroup", 6, 4, 6, 4, 1},
        YtCase{"OneRowHasNoChroma", 40, 1, 40, 1, 1}, YtCase{"UnalignedRows", 37, 18, 37, 18, 1},
        YtCase{"ZeroWidth", 40, 6, 0, 6, 64}, YtCase{"ZeroHeight", 40, 6, 40, 0, 64}),
    [](const testing::TestParamInfo<YtCase>& info) { return std::string(info.param.name); });

}  // namespace
