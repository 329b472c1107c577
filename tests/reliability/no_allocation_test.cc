// No call of any exported function of either library allocates: the
// allocation functions of this program count their calls, and every route
// is run between a start and a stop. Checked for the counter itself first, so that a counter that
// missed calls cannot pass the test.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <algorithm>
#include <string>
#include <vector>

#include "reliability/allocation_counter.h"
#include "quillon/frame.h"
#include "reliability/route_calls.h"
#include "rgb/clamp_table.h"
#include "support/public_frames.h"

namespace {

// Called through volatile pointers, so that the compiler can neither remove
// a pair of calls nor fold one into another.
void* (*volatile mallocFn)(size_t) = malloc;
void* (*volatile callocFn)(size_t, size_t) = calloc;
void* (*volatile reallocFn)(void*, size_t) = realloc;
void (*volatile freeFn)(void*) = free;
void* (*volatile newFn)(size_t) = ::operator new;
void (*volatile deleteFn)(void*) noexcept = ::operator delete;

TEST(AllocationCounter, SeesEveryKindOfCall) {
    qtest::startCountingAllocations();
    void* p = mallocFn(16);
    p = reallocFn(p, 32);
    freeFn(p);
    freeFn(callocFn(2, 8));
    deleteFn(newFn(sizeof(int)));
    EXPECT_EQ(qtest::stopCountingAllocations(), 7);
}

class NoAllocationTest : public testing::TestWithParam<qtest::TableChoice> {};

TEST_P(NoAllocationTest, NoRouteAllocates) {
    const qtest::TableChoice& choice = GetParam();
    qtest::GuardedTable table(choice.random ? qtest::randomEntries(5) : qtest::clampEntries(),
                              choice.guard);
    for (const qtest::RouteCall& c : qtest::everyRouteCall(91)) {
        std::vector<uint8_t> out(c.destinationBytes);
        qtest::startCountingAllocations();
        const int status = c.run(c.source.data(), out.data(), table.entry0());
        const long allocations = qtest::stopCountingAllocations();
        EXPECT_EQ(status, 0) << c.name;
        EXPECT_EQ(allocations, 0) << c.name;
    }
}

// The frame API through its shared object: every served pair, whole and
// in bands, refusals, and the functions that place and name frames.
TEST(NoAllocation, NoFrameApiCallAllocates) {
    for (int32_t from = qtest::kFirstLayout; from <= qtest::kLastLayout; ++from) {
        for (int32_t to = qtest::kFirstLayout; to <= qtest::kLastLayout; ++to) {
            if (!qtest::isSourceLayout(from) || !qtest::isDestinationLayout(to)) continue;
            QuillonFrame s{}, d{};
            int64_t size = 0;
            ASSERT_EQ(quillon_frame_fill(&s, QuillonLayout(from), 130, 66, nullptr, &size), 0);
            ASSERT_EQ(quillon_frame_fill(&d, QuillonLayout(to), 130, 66, nullptr, &size), 0);
            const qtest::OwnedFrame src = qtest::allocate(s, {}, 3, 0);
            const qtest::OwnedFrame dst = qtest::allocate(d, {}, 0, 0);
            QuillonFrame refused = dst.frame;
            refused.plane[0].stride = -1;
            qtest::startCountingAllocations();
            const int whole = quillon_convert(&src.frame, &dst.frame);
            const int32_t rows = int32_t(std::min<int64_t>(66, qtest::bandStepOf(from)));
            const int band = quillon_convert_rows(&src.frame, &dst.frame, 0, rows);
            const int refusal = quillon_convert(&src.frame, &refused);
            const char* line = quillon_status_string(refusal);
            const long allocations = qtest::stopCountingAllocations();
            EXPECT_EQ(whole, 0) << from << " to " << to;
            EXPECT_EQ(band, 0) << from << " to " << to;
            EXPECT_LT(refusal, 0) << line;
            EXPECT_EQ(allocations, 0) << from << " to " << to;
        }
    }
    QuillonFrame f{};
    int64_t size = 0;
    qtest::startCountingAllocations();
    const int placed = quillon_frame_fill(&f, QUILLON_LAYOUT_NV12_16L32S, 1920, 1080, nullptr, &size);
    const QuillonLayout named = quillon_layout_from_name("nv12_64z32");
    const QuillonLayout v4l2 = quillon_layout_from_v4l2(0x3231564Eu);  // NV12
    const QuillonLayout drm = quillon_layout_from_drm(0x3231564Eu, 0);
    EXPECT_EQ(qtest::stopCountingAllocations(), 0);
    EXPECT_EQ(placed, 0);
    EXPECT_EQ(named, QUILLON_LAYOUT_NV12_64Z32);
    EXPECT_EQ(v4l2, QUILLON_LAYOUT_NV12);
    EXPECT_EQ(drm, QUILLON_LAYOUT_NV12);
}

INSTANTIATE_TEST_SUITE_P(Tables, NoAllocationTest, testing::ValuesIn(qtest::kTableChoices),
                         [](const testing::TestParamInfo<qtest::TableChoice>& info) {
                             return std::string(info.param.name);
                         });

}  // namespace
