// The exported functions give the right bytes when called before the
// library's initialisers have run.
#include <gtest/gtest.h>

#include "early/early_calls.h"
#include "quillon.h"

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

}  // namespace
