// The exported functions of both libraries give the right bytes when called
// before the libraries' initialisers have run.
#include <gtest/gtest.h>

#include <string.h>

#include "early/early_calls.h"
#include "quillon.h"
#include "quillon/frame.h"

namespace {

qearly::Results preinitResults;

void callBeforeInitialisers(int, char**, char**) { qearly::runCalls(preinitResults); }

// The loader runs an executable's pre-initialisers before the initialisers
// of any shared object it loaded, the library's included.
__attribute__((section(".preinit_array"),
               used)) void (*preinitEntry)(int, char**, char**) = callBeforeInitialisers;

using qearly::kLuma;
using qearly::kPairs;
using qearly::sourceByte;

void expectRightBytes(const qearly::Results& r) {
    ASSERT_TRUE(r.ran);
    EXPECT_EQ(r.interleaveStatus, 0);
    EXPECT_EQ(r.byLineStatus, 0);
    EXPECT_EQ(r.deinterleaveStatus, 0);
    EXPECT_EQ(r.frameStatus, 0);
    for (int i = 0; i < kPairs; ++i) {
        // YVU420P: the second half leads each pair.
        ASSERT_EQ(r.interleaved[2 * i], sourceByte(kPairs + i)) << "interleave, pair " << i;
        ASSERT_EQ(r.interleaved[2 * i + 1], sourceByte(i)) << "interleave, pair " << i;
        ASSERT_EQ(r.byLine[2 * i], sourceByte(i)) << "interleaveByLine, pair " << i;
        ASSERT_EQ(r.byLine[2 * i + 1], sourceByte(kPairs + i)) << "interleaveByLine, pair " << i;
        ASSERT_EQ(r.first[i], sourceByte(2 * i)) << "deinterleave, pair " << i;
        ASSERT_EQ(r.second[i], sourceByte(2 * i + 1)) << "deinterleave, pair " << i;
    }
    for (int i = 0; i < kLuma; ++i) ASSERT_EQ(r.frame[i], sourceByte(i)) << "luma byte " << i;
    // The packed chroma: Cb from the plane after the luma, Cr from the one
    // after it.
    for (int i = 0; i < kLuma / 4; ++i) {
        ASSERT_EQ(r.frame[kLuma + 2 * i], sourceByte(kLuma + i)) << "chroma pair " << i;
        ASSERT_EQ(r.frame[kLuma + 2 * i + 1], sourceByte(kLuma + kLuma / 4 + i))
            << "chroma pair " << i;
    }
}

TEST(EarlyCalls, FromPreInitialisers) { expectRightBytes(preinitResults); }

TEST(EarlyCalls, FromAnotherObjectsConstructor) { expectRightBytes(*qearlyPluginResults()); }

// The same calls once everything is initialised, with the kernels chosen
// for this processor.
TEST(EarlyCalls, AfterInitialisers) {
    static qearly::Results now;
    qearly::runCalls(now);
    expectRightBytes(now);
}

// libquillon-frame, called before its initialisers too: a tiled frame to
// I420 and to RGB565, into static memory, against the same calls made once
// main() runs.
constexpr int kTiledWidth = 128, kTiledHeight = 64;  // a pair of tile rows, two columns
constexpr int kTiled = kTiledWidth * kTiledHeight * 3 / 2;
constexpr int kRgb = 2 * kTiledWidth * kTiledHeight;

struct FrameResults {
    int toI420, toRgb565;
    uint8_t i420[kTiled];
    uint8_t rgb565[kRgb];
};

uint8_t tiledSource[kTiled];
FrameResults earlyFrames;

void convertFrames(FrameResults& out) {
    for (int i = 0; i < kTiled; ++i) tiledSource[i] = sourceByte(i);
    QuillonFrame src{}, i420{}, rgb{};
    int64_t size = 0;
    quillon_frame_fill(&src, QUILLON_LAYOUT_NV12_64Z32, kTiledWidth, kTiledHeight, tiledSource,
                       &size);
    quillon_frame_fill(&i420, QUILLON_LAYOUT_I420, kTiledWidth, kTiledHeight, out.i420, &size);
    quillon_frame_fill(&rgb, QUILLON_LAYOUT_RGB565, kTiledWidth, kTiledHeight, out.rgb565, &size);
    out.toI420 = quillon_convert(&src, &i420);
    out.toRgb565 = quillon_convert(&src, &rgb);
}

void frameApiBeforeInitialisers(int, char**, char**) { convertFrames(earlyFrames); }
__attribute__((section(".preinit_array"),
               used)) void (*framePreinitEntry)(int, char**, char**) = frameApiBeforeInitialisers;

TEST(EarlyCalls, FrameApiFromPreInitialisers) {
    static FrameResults now;
    convertFrames(now);
    ASSERT_EQ(now.toI420, 0);
    ASSERT_EQ(now.toRgb565, 0);
    EXPECT_EQ(earlyFrames.toI420, 0);
    EXPECT_EQ(earlyFrames.toRgb565, 0);
    EXPECT_EQ(memcmp(earlyFrames.i420, now.i420, kTiled), 0);
    EXPECT_EQ(memcmp(earlyFrames.rgb565, now.rgb565, kRgb), 0);
}

}  // namespace
