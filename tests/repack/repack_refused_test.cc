// Requests the repacking converters refuse: -1, and nothing written.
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

using Converter = int (*)(ColorConvertParams, ColorConvertParams, unsigned char*);

struct RefusedCase {
    const char* name;
    // Held per case, so that one test body serves all three converters.
    Converter converter;
    int32_t srcFormat;
    // Unsigned and 64 bits wide, so the negative cases are large positive values here and turn
    // negative only when their low 32 bits are read as signed.
    uint64_t width, height, cropWidth, cropHeight;  // the source record's
    int32_t dstFormat;
    // Only the cases converting from SP128M set these; the other two converters take their sizes
    // from the source record, and their cases leave these at 0.
    uint64_t dstWidth, dstHeight;
    int32_t planeAlignment;  // the destination record's
};

// Prints the case by name in failure messages; without it googletest would dump the struct's
// bytes.
void PrintTo(const RefusedCase& c, std::ostream* os) { *os << c.name; }

class RepackRefusedTest : public testing::TestWithParam<RefusedCase> {};

TEST_P(RepackRefusedTest, WritesNothing) {
    const RefusedCase& c = GetParam();
    // Large enough for the small requests had they been accepted: an 8 x 8 SP128M frame is 48 rows
    // of 128, or 6144 bytes. A request let through by mistake then shows as changed bytes instead
    // of a fault.
    const std::vector<uint8_t> sourceBytes = qtest::randomBytes(8192, 21);
    GuardedBuffer source(sourceBytes);
    GuardedBuffer dst(8192, kUntouched);
    const ColorConvertParams s =
        record(c.srcFormat, c.width, c.height, c.cropWidth, c.cropHeight, source.data());
    // The destination's crop is always zero, because the region to convert is named by the source
    // record in both directions.
    const ColorConvertParams d =
        record(c.dstFormat, c.dstWidth, c.dstHeight, 0, 0, dst.data(), c.planeAlignment);
    // Called directly, not through convert, so the refusal has to come from the converter itself.
    // These checks are EXPECTs, so a wrong status still lets the buffers be compared.
    EXPECT_EQ(c.converter(s, d, nullptr), -1);
    EXPECT_EQ(dst.bytes(), std::vector<uint8_t>(8192, kUntouched));
    EXPECT_EQ(source.bytes(), sourceBytes);
}

constexpr uint64_t kMinus16 = 0xFFFFFFF0u;  // low 32 bits read as -16
// The low 32 bits read as -2147483648, the one value that stays negative when negated in 32 bits.
constexpr uint64_t kMostNegative = 0x80000000u;

INSTANTIATE_TEST_SUITE_P(
    Requests, RepackRefusedTest,
    testing::Values(
        // Planar to SP128M: only a planar source has a layout to read.
        RefusedCase{"ToSp128mFromSp", convertPtoSP128M, SP, 8, 8, 8, 8, SP128M, 0, 0, 1},
        RefusedCase{"ToSp128mFromYt", convertPtoSP128M, YT, 8, 8, 8, 8, SP128M, 0, 0, 1},
        RefusedCase{"ToSp128mFromUnknownCode", convertPtoSP128M, 0, 8, 8, 8, 8, SP128M, 0, 0, 1},
        RefusedCase{"ToSp128mNegativeWidth", convertPtoSP128M, YUV420P, kMinus16, 8, 8, 8, SP128M,
                    0, 0, 1},
        RefusedCase{"ToSp128mNegativeHeight", convertPtoSP128M, YUV420P, 8, kMostNegative, 8, 8,
                    SP128M, 0, 0, 1},
        RefusedCase{"ToSp128mNegativeCropWidth", convertPtoSP128M, YVU420P, 8, 8, kMinus16, 8,
                    SP128M, 0, 0, 1},
        RefusedCase{"ToSp128mNegativeCropHeight", convertPtoSP128M, YVU420P, 8, 8, 8, kMostNegative,
                    SP128M, 0, 0, 1},
        RefusedCase{"ToSp128mCropWiderThanPicture", convertPtoSP128M, YUV420P, 8, 8, 10, 8, SP128M,
                    0, 0, 1},
        RefusedCase{"ToSp128mCropTallerThanPicture", convertPtoSP128M, YUV420P, 8, 8, 8, 10, SP128M,
                    0, 0, 1},
        RefusedCase{"ToSp128mPictureReachesLimit", convertPtoSP128M, YUV420P, 65536, 32768, 2, 2,
                    SP128M, 0, 0, 1},
        // The luma fits; the Cr plane, a quarter of it later, starts past 2^31.
        RefusedCase{"ToSp128mSecondPlaneReachesLimit", convertPtoSP128M, YUV420P, 65536, 27000, 2,
                    2, SP128M, 0, 0, 1},
        // One-byte chroma rows padded to a 16-byte stride: 16 x 2^27.
        RefusedCase{"ToSp128mChromaStrideProductReachesLimit", convertPtoSP128M, YVU420P, 2,
                    1u << 27, 2, 2, SP128M, 0, 0, 1},
        // The source fits, but 256-byte rows make 2^31 + 4096 bytes of frame.
        RefusedCase{"ToSp128mFrameReachesLimit", convertPtoSP128M, YUV420P, 129, 5592416, 129,
                    5592416, SP128M, 0, 0, 1},

        // SP128M to planar: only a planar destination has a layout to write.
        RefusedCase{"FromSp128mToSp", convertSP128MtoP, SP128M, 0, 0, 8, 8, SP, 8, 8, 1},
        RefusedCase{"FromSp128mToSp128m", convertSP128MtoP, SP128M, 0, 0, 8, 8, SP128M, 8, 8, 1},
        RefusedCase{"FromSp128mToYt", convertSP128MtoP, SP128M, 0, 0, 8, 8, YT, 8, 8, 1},
        RefusedCase{"FromSp128mToUnknownCode", convertSP128MtoP, SP128M, 0, 0, 0, 0, 9, 8, 8, 1},
        RefusedCase{"FromSp128mNegativeCropWidth", convertSP128MtoP, SP128M, 0, 0, kMinus16, 8,
                    YUV420P, 8, 8, 1},
        RefusedCase{"FromSp128mNegativeCropHeight", convertSP128MtoP, SP128M, 0, 0, 8,
                    kMostNegative, YUV420P, 8, 8, 1},
        RefusedCase{"FromSp128mNegativeWidth", convertSP128MtoP, SP128M, 0, 0, 8, 8, YVU420P,
                    kMinus16, 8, 1},
        RefusedCase{"FromSp128mNegativeHeight", convertSP128MtoP, SP128M, 0, 0, 8, 8, YVU420P, 8,
                    kMostNegative, 1},
        RefusedCase{"FromSp128mWiderThanDestination", convertSP128MtoP, SP128M, 0, 0, 10, 8,
                    YUV420P, 8, 8, 1},
        RefusedCase{"FromSp128mTallerThanDestination", convertSP128MtoP, SP128M, 0, 0, 8, 10,
                    YUV420P, 8, 8, 1},
        RefusedCase{"FromSp128mDestinationReachesLimit", convertSP128MtoP, SP128M, 0, 0, 2, 2,
                    YUV420P, 65536, 32768, 1},
        RefusedCase{"FromSp128mSecondPlaneReachesLimit", convertSP128MtoP, SP128M, 0, 0, 2, 2,
                    YVU420P, 65536, 27000, 1},
        // The destination fits, but 256-byte rows make the source reach 2^31.
        RefusedCase{"FromSp128mSourceReachesLimit", convertSP128MtoP, SP128M, 0, 0, 129, 5592416,
                    YUV420P, 129, 5592416, 1},

        // YT to planar.
        RefusedCase{"FromYtNegativeWidth", convertYTtoP, YT, kMinus16, 8, 8, 8, YUV420P, 0, 0, 1},
        RefusedCase{"FromYtNegativeHeight", convertYTtoP, YT, 8, kMostNegative, 8, 8, YUV420P, 0, 0,
                    1},
        RefusedCase{"FromYtNegativeCropWidth", convertYTtoP, YT, 8, 8, kMinus16, 8, YUV420P, 0, 0,
                    1},
        RefusedCase{"FromYtNegativeCropHeight", convertYTtoP, YT, 8, 8, 8, kMostNegative, YUV420P,
                    0, 0, 1},
        RefusedCase{"FromYtCropWiderThanPicture", convertYTtoP, YT, 8, 8, 10, 8, YUV420P, 0, 0, 1},
        RefusedCase{"FromYtCropTallerThanPicture", convertYTtoP, YT, 8, 8, 8, 10, YUV420P, 0, 0, 1},
        RefusedCase{"FromYtZeroAlignment", convertYTtoP, YT, 8, 8, 8, 8, YUV420P, 0, 0, 0},
        RefusedCase{"FromYtAlignmentNotPowerOfTwo", convertYTtoP, YT, 8, 8, 8, 8, YUV420P, 0, 0,
                    12},
        RefusedCase{"FromYtNegativeAlignment", convertYTtoP, YT, 8, 8, 8, 8, YUV420P, 0, 0, -64},
        RefusedCase{"FromYtZeroSizeStillChecksAlignment", convertYTtoP, YT, 8, 8, 0, 0, YUV420P, 0,
                    0, 3},
        RefusedCase{"FromYtPictureReachesLimit", convertYTtoP, YT, 65535, 32769, 2, 2, YUV420P, 0,
                    0, 1},
        // The luma plane ends just below 2^31; rounded up to 4096 it is 2^31.
        RefusedCase{"FromYtChromaOffsetReachesLimit", convertYTtoP, YT, 1, 0x7FFFFFFF, 1, 2,
                    YUV420P, 0, 0, 1},
        // Two-byte rows, 64 apart: the chroma rows run past 2^31 though the
        // destination is small.
        RefusedCase{"FromYtChromaRowsReachLimit", convertYTtoP, YT, 2, 64000000, 2, 64000000,
                    YUV420P, 0, 0, 1},
        // More than 2^30 luma bytes aligned to 2^30 put Cb at 2^31.
        RefusedCase{"FromYtCbPlaneReachesLimit", convertYTtoP, YT, 32768, 32769, 32768, 32769,
                    YUV420P, 0, 0, 1 << 30}),
    [](const testing::TestParamInfo<RefusedCase>& info) { return std::string(info.param.name); });

}  // namespace
