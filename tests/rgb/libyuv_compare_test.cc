// The RGB rule beside libyuv's NV12ToARGBMatrix and I420ToARGBMatrix for
// the matrices and ranges both have: libyuv's ARGB is B, G, R, A in memory,
// quillon's BGRA. libyuv rounds in its own way (its chroma weights are
// quantised to 1/64), so no exact match is asked: the largest difference
// per matrix and component is recorded and held to a bound that a wrong
// matrix, range, byte order or chroma pairing far exceeds.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/convert_frame.h"
#include "support/tiler.h"

#if defined(QUILLON_HAVE_LIBYUV)
#include <libyuv/convert_argb.h>
#endif

namespace {

using quillon::FrameFormat;
using quillon::YcbcrMatrix;
using quillon::YcbcrRange;

#if defined(QUILLON_HAVE_LIBYUV)
// Measured: at most 1 for red, 2 for green (BT.2020 full range), for blue 3
// in BT.601 limited range and 1 in full range.
constexpr int kBound = 3;

struct Colours {
    const char* name;
    YcbcrMatrix matrix;
    YcbcrRange range;
    const libyuv::YuvConstants* peer;
    // libyuv's weights must fit a signed byte in units of 1/64, so its blue
    // gain stops at 2 where limited range BT.709 and BT.2020 want 2.112 and
    // 2.142: its blue then drifts from the exact rule by up to 128 times the
    // difference at the extreme Cb, 15 and 18 measured (quillon stays
    // within 1 of the exact rule there as everywhere).
    int blueBound;
};

const Colours kColours[] = {
    {"BT601Limited", YcbcrMatrix::kBT601, YcbcrRange::kLimited, &libyuv::kYuvI601Constants, kBound},
    {"BT601Full", YcbcrMatrix::kBT601, YcbcrRange::kFull, &libyuv::kYuvJPEGConstants, kBound},
    {"BT709Limited", YcbcrMatrix::kBT709, YcbcrRange::kLimited, &libyuv::kYuvH709Constants, 16},
    {"BT709Full", YcbcrMatrix::kBT709, YcbcrRange::kFull, &libyuv::kYuvF709Constants, kBound},
    {"BT2020Limited", YcbcrMatrix::kBT2020, YcbcrRange::kLimited, &libyuv::kYuv2020Constants, 19},
    {"BT2020Full", YcbcrMatrix::kBT2020, YcbcrRange::kFull, &libyuv::kYuvV2020Constants, kBound},
};

class AgainstLibyuv : public testing::TestWithParam<Colours> {};

// A 512 x 256 picture of random samples, as NV12 and as I420 of the same
// samples, through both libraries.
TEST_P(AgainstLibyuv, WithinAFewOfLibyuv) {
    const Colours& c = GetParam();
    constexpr int kW = 512, kH = 256;
    const std::vector<uint8_t> luma = qtest::randomBytes(size_t(kW) * kH, 31);
    const std::vector<uint8_t> pairs = qtest::randomBytes(size_t(kW) * kH / 2, 37);
    std::vector<uint8_t> cb(pairs.size() / 2), cr(pairs.size() / 2);
    for (size_t i = 0; i < cb.size(); ++i) {
        cb[i] = pairs[2 * i];
        cr[i] = pairs[2 * i + 1];
    }
    quillon::SourceFrame nv12;
    nv12.format = FrameFormat::kNV12;
    nv12.width = kW;
    nv12.height = kH;
    nv12.plane[0] = {luma.data(), kW, 0, 0};
    nv12.plane[1] = {pairs.data(), kW, 0, 0};
    nv12.matrix = c.matrix;
    nv12.range = c.range;
    quillon::SourceFrame i420 = nv12;
    i420.format = FrameFormat::kI420;
    i420.plane[1] = {cb.data(), kW / 2, 0, 0};
    i420.plane[2] = {cr.data(), kW / 2, 0, 0};
    std::vector<uint8_t> ours(size_t(kW) * kH * 4), theirs(ours.size());
    quillon::DestFrame out;
    out.format = FrameFormat::kBGRA;
    out.width = kW;
    out.height = kH;
    out.plane[0] = {ours.data(), 4 * kW, 0, 0};
    for (const bool planar : {false, true}) {
        ASSERT_EQ(quillon::convertFrame(planar ? i420 : nv12, out, nullptr), quillon::kDone);
        if (planar) {
            libyuv::I420ToARGBMatrix(luma.data(), kW, cb.data(), kW / 2, cr.data(), kW / 2,
                                     theirs.data(), 4 * kW, c.peer, kW, kH);
        } else {
            libyuv::NV12ToARGBMatrix(luma.data(), kW, pairs.data(), kW, theirs.data(), 4 * kW,
                                     c.peer, kW, kH);
        }
        // By component: BGRA's bytes 2, 1 and 0.
        int largest[3] = {0, 0, 0};
        for (size_t i = 0; i < ours.size(); i += 4) {
            for (int k = 0; k < 3; ++k)
                largest[k] = std::max(largest[k], abs(ours[i + 2 - k] - theirs[i + 2 - k]));
        }
        const std::string what = std::string(planar ? "I420" : "NV12") + c.name;
        const char* const names[3] = {"red", "green", "blue"};
        for (int k = 0; k < 3; ++k) {
            RecordProperty("largest_difference_" + what + "_" + names[k], largest[k]);
            printf("%s %s: largest difference from libyuv %d\n", what.c_str(), names[k],
                   largest[k]);
            EXPECT_LE(largest[k], k == 2 ? c.blueBound : kBound) << what << " " << names[k];
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Colours, AgainstLibyuv, testing::ValuesIn(kColours),
                         [](const testing::TestParamInfo<Colours>& i) { return i.param.name; });

#else

TEST(AgainstLibyuv, WithinAFewOfLibyuv) {
    GTEST_SKIP() << "libyuv's development files were not found when building; "
                    "scripts/test.sh installs them (libyuv-dev)";
}

#endif

}  // namespace
