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

INSTANTIATE_TEST_SUITE_P(Tables, NoAllocationTest, testing::ValuesIn(qtest::kTableChoices),
                         [](const testing::TestParamInfo<qtest::TableChoice>& info) {
                             return std::string(info.param.name);
                         });

}  // namespace
