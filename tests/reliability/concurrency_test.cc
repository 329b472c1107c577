// Many threads at once on every route, each with its own frames and one
// clamp table shared by all, must give what a single thread gives. Run under
// ThreadSanitizer (the clang-tsan preset) it also shows that the calls share
// no written state.
#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "reliability/route_calls.h"
#include "rgb/clamp_table.h"

namespace {

constexpr int kThreads = 8;
constexpr int kRounds = 3;

class ConcurrencyTest : public testing::TestWithParam<qtest::TableChoice> {};

TEST_P(ConcurrencyTest, EveryRouteGivesTheSingleThreadedBytes) {
    const qtest::TableChoice& choice = GetParam();
    qtest::GuardedTable table(choice.random ? qtest::randomEntries(31) : qtest::clampEntries(),
                              choice.guard);
    const std::vector<qtest::RouteCall> calls = qtest::everyRouteCall(77);

    std::vector<std::vector<uint8_t>> expected;
    for (const qtest::RouteCall& c : calls) {
        std::vector<uint8_t> out(c.destinationBytes, 0x5A);
        ASSERT_EQ(c.run(c.source.data(), out.data(), table.entry0()), 0) << c.name;
        expected.push_back(out);
    }

    // Each thread records the calls that gave other bytes or another status;
    // the checks run on the main thread.
    std::vector<std::vector<std::string>> wrong(kThreads);
    std::atomic<int> ready{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&, t] {
            std::vector<std::vector<uint8_t>> sources;
            for (const qtest::RouteCall& c : calls) sources.push_back(c.source);
            // Start together, so that the calls overlap.
            ready.fetch_add(1);
            while (ready.load() < kThreads) std::this_thread::yield();
            for (int round = 0; round < kRounds; ++round) {
                for (size_t i = 0; i < calls.size(); ++i) {
                    std::vector<uint8_t> out(calls[i].destinationBytes, 0x5A);
                    const int status = calls[i].run(sources[i].data(), out.data(), table.entry0());
                    if (status != 0 || out != expected[i]) wrong[t].push_back(calls[i].name);
                }
            }
        });
    }
    for (std::thread& th : threads) th.join();
    for (int t = 0; t < kThreads; ++t) {
        EXPECT_TRUE(wrong[t].empty()) << "thread " << t << ", first wrong call: " << wrong[t][0];
    }
}

INSTANTIATE_TEST_SUITE_P(Tables, ConcurrencyTest, testing::ValuesIn(qtest::kTableChoices),
                         [](const testing::TestParamInfo<qtest::TableChoice>& info) {
                             return std::string(info.param.name);
                         });

}  // namespace
