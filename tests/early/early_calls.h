// Calls into the library made before its initialisers have run: from an
// executable's pre-initialisers, and from the constructor of another shared
// object that the loader initialises first. Each records what the library
// gave, for the test to check once main() runs.
#ifndef QUILLON_TESTS_EARLY_EARLY_CALLS_H
#define QUILLON_TESTS_EARLY_EARLY_CALLS_H

#include <stdint.h>

namespace qearly {

// Long enough for every kernel's vector loop, and odd so that each has a
// tail too.
constexpr int kPairs = 203;
// A planar frame whose luma plane is one run long enough for the row
// copies' longest path.
constexpr int kWidth = 66;
constexpr int kHeight = 34;
constexpr int kLuma = kWidth * kHeight;
constexpr int kFrame = kLuma + kLuma / 2;

// Byte i of every source.
constexpr uint8_t sourceByte(int i) { return static_cast<uint8_t>(i * 37 + i / 256); }

struct Results {
    bool ran;
    int interleaveStatus, byLineStatus, deinterleaveStatus, frameStatus;
    uint8_t interleaved[2 * kPairs];  // interleave of a YVU420P row
    uint8_t byLine[2 * kPairs];
    uint8_t first[kPairs], second[kPairs];
    uint8_t frame[kFrame];  // convertPtoSP of a YUV420P frame
};

// Calls the three row primitives and one whole-frame route; touches nothing
// but static memory, so that it may run before the C library has set up
// allocation.
void runCalls(Results& out);

}  // namespace qearly

// The results of the calls made by the shared object's constructor.
extern "C" const qearly::Results* qearlyPluginResults();

#endif  // QUILLON_TESTS_EARLY_EARLY_CALLS_H
