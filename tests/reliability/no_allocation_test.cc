// No call of any exported function allocates: the allocation functions of
// this program count their calls, and every route is run between a start
// and a stop. Checked for the counter itself first, so that a counter that
// missed calls cannot pass the test.
#include <gtest/gtest.h>

#include <stdlib.h>

#include <string>
#include <vector>

#include "reliability/allocation_counter.h"
#include "reliability/route_calls.h"
#include "rgb/clamp_table.h"

namespace {

// Keeps the compiler from removing an allocation that is freed unused.
void* volatile sink;

TEST(AllocationCounter, SeesEveryKindOfCall) {
    qtest::startCountingAllocations();
    void* p = malloc(16);
    sink = p;
    p = realloc(p, 32);
    free(p);
    sink = calloc(2, 8);
    free(sink);
    int* q = new int(3);
    sink = q;
    delete q;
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

INSTANTIATE_TEST_SUITE_P(Tables, NoAllocationTest, testing::ValuesIn(qtest::kTableChoices),
                         [](const testing::TestParamInfo<qtest::TableChoice>& info) {
                             return std::string(info.param.name);
                         });

}  // namespace
