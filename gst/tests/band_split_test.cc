// How the element cuts a frame's rows into bands for its threads: the bands
// cover every row once, in whole units of the input's band rows, for any height up to
// INT_MAX, and a band that holds no rows is refused rather than skipped.
#include <gtest/gtest.h>
#include <stdint.h>

#include <algorithm>
#include <climits>
#include <vector>

#include "conversion.h"

namespace {

// Pairs of 64 x 32 tile rows, the rows of tiles' heights, chroma rows.
constexpr int kUnits[] = {64, 128, 32, 4, 2};

TEST(BandSplitTest, BandsCoverEveryRowOnce) {
    for (int unit : kUnits)
        for (int height :
             {1, 63, 64, 65, 320, 1080, 2160, 1 << 30, INT_MAX - 63, INT_MAX - 1, INT_MAX})
            for (int threads : {1, 3, 4, 8, 64}) {
                SCOPED_TRACE(std::to_string(height) + " rows, " + std::to_string(threads) +
                             " threads, units of " + std::to_string(unit));
                const qgst::BandSplit split = qgst::splitBands(height, threads, unit);
                ASSERT_GE(split.bands, 1);
                ASSERT_LE(split.bands, threads);
                int64_t next = 0;
                for (int b = 0; b < split.bands; ++b) {
                    int first = -1, rows = -1;
                    ASSERT_TRUE(qgst::bandOf(split, height, b, &first, &rows)) << "band " << b;
                    EXPECT_EQ(first, next);
                    EXPECT_EQ(first % unit, 0);
                    ASSERT_GT(rows, 0);
                    if (int64_t(first) + rows < height) {
                        EXPECT_EQ(rows % unit, 0);
                    }
                    next = int64_t(first) + rows;
                }
                EXPECT_EQ(next, height);
                int first = -1, rows = -1;
                EXPECT_FALSE(qgst::bandOf(split, height, split.bands, &first, &rows));
                EXPECT_FALSE(qgst::bandOf(split, height, -1, &first, &rows));
                EXPECT_EQ(first, -1);
                EXPECT_EQ(rows, -1);
            }
}

// As many bands as make the longest shortest, and no more (pairs of 64 x 32
// tile rows).
TEST(BandSplitTest, CountAndLengthOfTheBands) {
    struct Case {
        int height, threads, bands;
        int64_t bandRows;
    } cases[] = {
        {1080, 1, 1, 1088},
        {1080, 4, 4, 320},
        {320, 4, 3, 128},  // five pairs of tile rows: two, two and one
        {64, 8, 1, 64},
        {2160, 0, 1, 2176},  // no threads counts as one
        {INT_MAX, 1, 1, int64_t(1) << 31},
        {INT_MAX, 64, 64, int64_t(1) << 25},
        {0, 4, 0, 0},
        {-64, 4, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.height) + " rows, " + std::to_string(c.threads) + " threads");
        const qgst::BandSplit split = qgst::splitBands(c.height, c.threads, 64);
        EXPECT_EQ(split.bands, c.bands);
        EXPECT_EQ(split.bandRows, c.bandRows);
    }
    int first, rows;
    EXPECT_FALSE(qgst::bandOf(qgst::splitBands(0, 4, 64), 0, 0, &first, &rows));
    // A split made for more rows than the picture's has no band past them.
    EXPECT_FALSE(qgst::bandOf(qgst::splitBands(1080, 4, 64), 640, 2, &first, &rows));
}

// n-threads=0: at least one thread and never more than the processors or
// the cap, more for larger frames, and as many for RGB as for YCbCr of the
// same bytes or more; none past a machine's count of processors.
TEST(BandSplitTest, AutomaticThreadsStayWithinBounds) {
    const qgst::Format formats[] = {qgst::Format::NV12, qgst::Format::I420, qgst::Format::BGRx,
                                    qgst::Format::RGB16};
    for (qgst::Format to : formats)
        for (int processors : {0, 1, 2, 4, 15, 64}) {
            SCOPED_TRACE(std::to_string(int(to)) + ", " + std::to_string(processors) +
                         " processors");
            int last = 0;
            for (size_t bytes : {size_t(0), size_t(1), size_t(6144), size_t(460800), size_t(1382400),
                                 size_t(3110400), size_t(12441600), size_t(33177600),
                                 size_t(1) << 40}) {
                const int t = qgst::automaticThreads(to, bytes, processors);
                EXPECT_GE(t, 1) << bytes;
                EXPECT_LE(t, std::max(1, std::min(processors, qgst::kAutomaticThreads))) << bytes;
                EXPECT_GE(t, last) << bytes;
                EXPECT_GE(qgst::automaticThreads(qgst::Format::BGRx, bytes, processors),
                          qgst::automaticThreads(qgst::Format::NV12, bytes, processors));
                last = t;
            }
            // Large frames take every thread the cap and the machine allow.
            EXPECT_EQ(last, std::max(1, std::min(processors, qgst::kAutomaticThreads)));
        }
    // A small frame is not worth waking a thread for.
    EXPECT_EQ(qgst::automaticThreads(qgst::Format::NV12, 6144, 15), 1);
}

qgst::Plane planeOf(std::vector<uint8_t>& bytes, size_t stride, size_t rowBytes, size_t rows) {
    qgst::Plane p;
    p.data = bytes.data();
    p.stride = stride;
    p.rowBytes = rowBytes;
    p.rows = rows;
    p.available = bytes.size();
    return p;
}

// A band is converted where it lies in the picture; a band that holds none
// of its rows, as a split gone wrong gives, fails and writes nothing.
TEST(BandSplitTest, ABandWithoutRowsFails) {
    const int width = 16, height = 64;
    std::vector<uint8_t> luma(size_t(width) * height), pairs(size_t(width) * height / 2);
    for (size_t i = 0; i < luma.size(); ++i) luma[i] = uint8_t(i * 7);
    for (size_t i = 0; i < pairs.size(); ++i) pairs[i] = uint8_t(i * 5 + 1);
    std::vector<uint8_t> y(luma.size(), 0xEE), cb(pairs.size() / 2, 0xEE),
        cr(pairs.size() / 2, 0xEE);
    qgst::FramePlanes in, out;
    in.format = qgst::Format::NV12;
    out.format = qgst::Format::I420;
    in.width = out.width = width;
    in.height = out.height = height;
    in.count = 2;
    in.plane[0] = planeOf(luma, width, width, height);
    in.plane[1] = planeOf(pairs, width, width, height / 2);
    out.count = 3;
    out.plane[0] = planeOf(y, width, width, height);
    out.plane[1] = planeOf(cb, width / 2, width / 2, height / 2);
    out.plane[2] = planeOf(cr, width / 2, width / 2, height / 2);

    const qgst::BandSplit taller = qgst::splitBands(2 * height, 2, 64);
    EXPECT_FALSE(qgst::convertBand(in, out, taller, 1));
    EXPECT_EQ(y, std::vector<uint8_t>(y.size(), 0xEE));
    EXPECT_EQ(cb, std::vector<uint8_t>(cb.size(), 0xEE));
    EXPECT_EQ(cr, std::vector<uint8_t>(cr.size(), 0xEE));
    EXPECT_TRUE(qgst::convertBand(in, out, taller, 0));
    EXPECT_EQ(y, luma);
    for (size_t i = 0; i < cb.size(); ++i) {
        ASSERT_EQ(cb[i], pairs[2 * i]) << i;
        ASSERT_EQ(cr[i], pairs[2 * i + 1]) << i;
    }
}

}  // namespace
