// SP128M to planar, and the round trip from planar through SP128M.
#include <gtest/gtest.h>

#include <string>
#include <tuple>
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

struct ToPlanarCase {
    const char* name;
    int format;                 // the destination's
    int cropWidth, cropHeight;  // the SP128M picture
    int width, height;          // the planar destination picture
};

void PrintTo(const ToPlanarCase& c, std::ostream* os) { *os << c.name; }

class Sp128mToPlanarTest : public testing::TestWithParam<ToPlanarCase> {};

TEST_P(Sp128mToPlanarTest, WritesOnlyThePicture) {
    const ToPlanarCase& c = GetParam();
    const size_t W = c.cropWidth, H = c.cropHeight, w = c.width, h = c.height;
    const qtest::Sp128mGeometry g = qtest::sp128mGeometry(W, H);
    const size_t chroma = g.stride * g.lumaRows;
    // The source ends at the last byte the converter may read; its margins
    // and pad rows hold noise that must not reach the destination.
    const size_t readEnd = std::max(qtest::rowsEnd(0, g.stride, H, W),
                                    qtest::rowsEnd(chroma, g.stride, H / 2, W / 2 * 2));
    const std::vector<uint8_t> sourceBytes = qtest::randomBytes(readEnd, W * 131 + H * 7 + w);
    GuardedBuffer source(sourceBytes);

    const qtest::PlanarPlanes planes = qtest::planarPlanes(w, h, c.format);
    const size_t size = qtest::planarRegionEnd(w, h, c.format, W, H);
    std::vector<uint8_t> expected(size, kUntouched);
    for (size_t r = 0; r < H; ++r) {
        for (size_t x = 0; x < W; ++x) expected[r * w + x] = sourceBytes[r * g.stride + x];
    }
    for (size_t r = 0; r < H / 2; ++r) {
        for (size_t i = 0; i < W / 2; ++i) {
            const size_t pair = chroma + r * g.stride + 2 * i;
            expected[planes.cb + r * planes.chromaStride + i] = sourceBytes[pair];
            expected[planes.cr + r * planes.chromaStride + i] = sourceBytes[pair + 1];
        }
    }

    GuardedBuffer dst(size, kUntouched);
    const ColorConvertParams s = record(SP128M, 0, 0, W, H, source.data());
    const ColorConvertParams d = record(c.format, w, h, 0, 0, dst.data());
    ASSERT_EQ(convertSP128MtoP(s, d, nullptr), 0);
    EXPECT_EQ(dst.bytes(), expected);
    EXPECT_TRUE(dst.canariesIntact());
    EXPECT_EQ(source.bytes(), sourceBytes);

    // The dispatcher's route, with noise in every field the converter must
    // not read: the source's picture size and crop origin, the
    // destination's crop and alignment.
    GuardedBuffer viaConvert(size, kUntouched);
    ColorConvertParams noisySrc = qtest::withNoise(s);
    noisySrc.width = 3;
    noisySrc.height = 1;
    noisySrc.cropLeft = 2;
    noisySrc.cropTop = 4;
    ColorConvertParams noisyDst = qtest::withNoise(d);
    noisyDst.buffer = viaConvert.data();
    noisyDst.cropWidth = 5;
    noisyDst.cropHeight = 5;
    noisyDst.planeAlignment = 0;
    EXPECT_EQ(convert(noisySrc, noisyDst, nullptr), 0);
    EXPECT_EQ(viaConvert.bytes(), expected);
}

INSTANTIATE_TEST_SUITE_P(Frames, Sp128mToPlanarTest,
                         testing::Values(
                             // Source chroma at 4096; Cb at 240 and Cr at 300, 360 bytes in all.
                             ToPlanarCase{"Frame40x6Yuv420p", YUV420P, 40, 6, 40, 6},
                             // Chroma rows 32 apart, Cr at 240 and Cb at 336; bytes 20 to 31 of
                             // every chroma row are kept.
                             ToPlanarCase{"Frame40x6Yvu420p", YVU420P, 40, 6, 40, 6},
                             // 256-byte rows, chroma at 16384: 17 rows of 65 pairs.
                             ToPlanarCase{"Wide130x35", YUV420P, 130, 35, 130, 35},
                             ToPlanarCase{"Hd720", YVU420P, 1280, 720, 1280, 720},
                             // 16 pairs per row; the source byte at column 32 is not read.
                             ToPlanarCase{"OddWidth", YVU420P, 33, 35, 33, 35},
                             ToPlanarCase{"OddHeight", YUV420P, 40, 35, 40, 35},
                             ToPlanarCase{"OneRowHasNoChroma", YUV420P, 40, 1, 40, 1},
                             ToPlanarCase{"BelowOneGroup", YUV420P, 6, 4, 6, 4},
                             // Luma rows 50 apart; chroma rows 25 apart, or 32 for YVU420P.
                             ToPlanarCase{"WiderPictureYuv420p", YUV420P, 40, 6, 50, 6},
                             ToPlanarCase{"WiderPictureYvu420p", YVU420P, 40, 6, 50, 6},
                             // The planes are placed by the destination's height.
                             ToPlanarCase{"TallerPictureYuv420p", YUV420P, 40, 6, 40, 9},
                             ToPlanarCase{"TallerPictureYvu420p", YVU420P, 40, 6, 40, 9},
                             ToPlanarCase{"UnalignedRows", YVU420P, 37, 18, 37, 18},
                             ToPlanarCase{"ZeroWidth", YUV420P, 0, 6, 40, 6},
                             ToPlanarCase{"ZeroHeight", YVU420P, 40, 0, 40, 6}),
                         [](const testing::TestParamInfo<ToPlanarCase>& info) {
                             return std::string(info.param.name);
                         });

class RoundTripTest : public testing::TestWithParam<std::tuple<std::pair<int, int>, int>> {};

// A planar picture taken to SP128M and back is the same picture; bytes the
// picture does not cover keep their values.
TEST_P(RoundTripTest, GivesThePictureBack) {
    const size_t w = std::get<0>(GetParam()).first;
    const size_t h = std::get<0>(GetParam()).second;
    const int format = std::get<1>(GetParam());
    const size_t planarSize = qtest::planarRegionEnd(w, h, format, w, h);
    const std::vector<uint8_t> picture = qtest::randomBytes(planarSize, w * 31 + h);
    GuardedBuffer source(picture);
    GuardedBuffer packed(qtest::sp128mGeometry(w, h).size(), kUntouched);
    ASSERT_EQ(convertPtoSP128M(record(format, w, h, w, h, source.data()),
                               record(SP128M, 0, 0, 0, 0, packed.data()), nullptr),
              0);

    GuardedBuffer back(planarSize, kUntouched);
    ASSERT_EQ(convertSP128MtoP(record(SP128M, 0, 0, w, h, packed.data()),
                               record(format, w, h, 0, 0, back.data()), nullptr),
              0);

    std::vector<uint8_t> expected(planarSize, kUntouched);
    std::copy(picture.begin(), picture.begin() + w * h, expected.begin());
    const qtest::PlanarPlanes p = qtest::planarPlanes(w, h, format);
    for (size_t r = 0; r < h / 2; ++r) {
        for (size_t i = 0; i < w / 2; ++i) {
            for (const size_t plane : {p.cb, p.cr}) {
                const size_t at = plane + r * p.chromaStride + i;
                expected[at] = picture[at];
            }
        }
    }
    EXPECT_EQ(back.bytes(), expected);
}

INSTANTIATE_TEST_SUITE_P(
    Sizes, RoundTripTest,
    testing::Combine(testing::Values(std::make_pair(1, 1), std::make_pair(2, 2),
                                     std::make_pair(7, 7), std::make_pair(33, 35),
                                     std::make_pair(100, 50), std::make_pair(130, 3),
                                     std::make_pair(255, 33)),
                     testing::Values(YUV420P, YVU420P)),
    [](const testing::TestParamInfo<std::tuple<std::pair<int, int>, int>>& info) {
        return std::to_string(std::get<0>(info.param).first) + "x" +
               std::to_string(std::get<0>(info.param).second) +
               (std::get<1>(info.param) == YUV420P ? "Yuv420p" : "Yvu420p");
    });

}  // namespace
