// Recognising the standard clamp table, which lets vector kernels compute the
// clamp: any other table must be looked up.
#include "rgb/standard_table.h"

#include <gtest/gtest.h>

#include <vector>

#include "rgb/clamp_table.h"

namespace {

using qtest::GuardedTable;

TEST(StandardTable, RecognisedAgainstGuardsOnEitherSide) {
    // Faults if the check reads one entry before -277 or after 534.
    for (const GuardedTable::Guard guard : {GuardedTable::kBefore, GuardedTable::kAfter}) {
        GuardedTable table(qtest::clampEntries(), guard);
        EXPECT_TRUE(quillon::isStandardClampTable(table.entry0()));
    }
}

TEST(StandardTable, AnyOneEntryChangedIsNotStandard) {
    const std::vector<uint8_t> clamp = qtest::clampEntries();
    for (int i = qtest::kTableLow; i <= qtest::kTableHigh; ++i) {
        std::vector<uint8_t> entries = clamp;
        entries[i - qtest::kTableLow] ^= (i % 2 == 0) ? 0x01 : 0x80;
        GuardedTable table(entries, i < 0 ? GuardedTable::kBefore : GuardedTable::kAfter);
        EXPECT_FALSE(quillon::isStandardClampTable(table.entry0())) << "entry " << i;
    }
}

}  // namespace
