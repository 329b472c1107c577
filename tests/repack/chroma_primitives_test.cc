// The exported chroma row primitives against plain byte loops.
#include <gtest/gtest.h>
#include <limits.h>
#include <string.h>

#include <memory>
#include <string>
#include <vector>

#include "quillon.h"
#include "support/guarded_buffer.h"
#include "support/tiler.h"

namespace {

using qtest::kUntouched;

using qtest::GuardedBuffer;

// A primitive seen as runs of bytes: the input runs it may read and the
// output runs it writes, and the byte loop that says what it must write.
struct Primitive {
    const char* name;
    // At most 2 for both counts, because the test keeps the run pointers in two-slot arrays; a
    // primitive with more runs needs those arrays enlarged.
    int inputs;
    int outputs;
    size_t (*inBytes)(int n);   // bytes of each input run that may be read
    size_t (*outBytes)(int n);  // bytes written to each output run
    // The last argument reaches only the entries whose function takes a parameter that must not
    // affect the result; the other entries drop it.
    int (*call)(uint8_t* const* in, uint8_t* const* out, int n, int ignored);
    void (*reference)(const uint8_t* const* in, uint8_t* const* out, int n);
};

// These give run lengths for the table and are called with counts of 0 or more. For n = 7 evenPart
// gives 6 and halfOf gives 3, so the odd last byte belongs to no run.
size_t evenPart(int n) { return static_cast<size_t>(n / 2 * 2); }
size_t halfOf(int n) { return static_cast<size_t>(n / 2); }
size_t all(int n) { return static_cast<size_t>(n); }
// Widened before doubling, so the product is not computed in int.
size_t twice(int n) { return 2 * static_cast<size_t>(n); }

const Primitive kPrimitives[] = {
    {"InterleaveYuv420p", 1, 1, evenPart, evenPart,
     [](uint8_t* const* in, uint8_t* const* out, int n, int ignored) {
         // The varying last argument is passed on while the reference never sees it, so a result
         // that depended on it would fail the comparison.
         return interleave(in[0], out[0], n, YUV420P, ignored);
     },
     [](const uint8_t* const* in, uint8_t* const* out, int n) {
         // The second half starts at n / 2 rounded down, not up: for n = 7 the halves are bytes 0
         // to 2 and 3 to 5, and byte 6 is left out.
         const int h = n / 2;
         for (int i = 0; i < h; ++i) {
             out[0][2 * i] = in[0][i];
             out[0][2 * i + 1] = in[0][h + i];
         }
     }},
    {"InterleaveYvu420p", 1, 1, evenPart, evenPart,
     [](uint8_t* const* in, uint8_t* const* out, int n, int ignored) {
         return interleave(in[0], out[0], n, YVU420P, ignored);
     },
     [](const uint8_t* const* in, uint8_t* const* out, int n) {
         const int h = n / 2;
         for (int i = 0; i < h; ++i) {
             // Same halves as the entry above, but the second one supplies the first byte of each
             // pair.
             out[0][2 * i] = in[0][h + i];
             out[0][2 * i + 1] = in[0][i];
         }
     }},
    {"InterleaveByLine", 2, 1, all, twice,
     [](uint8_t* const* in, uint8_t* const* out, int n, int) {
         // Here n counts pairs rather than source bytes, so an odd n is converted in full and the
         // output is 2 * n bytes.
         return interleaveByLine(in[0], in[1], out[0], n);
     },
     [](const uint8_t* const* in, uint8_t* const* out, int n) {
         for (int i = 0; i < n; ++i) {
             out[0][2 * i] = in[0][i];
             out[0][2 * i + 1] = in[1][i];
         }
     }},
    {"Deinterleave", 1, 2, evenPart, halfOf,
     [](uint8_t* const* in, uint8_t* const* out, int n, int) {
         return deinterleave(in[0], out[0], out[1], n);
     },
     [](const uint8_t* const* in, uint8_t* const* out, int n) {
         // Here n counts interleaved source bytes, so each output gets n / 2 of them and an odd
         // last byte is dropped.
         for (int i = 0; i < n / 2; ++i) {
             out[0][i] = in[0][2 * i];
             out[1][i] = in[0][2 * i + 1];
         }
     }},
};

// Every count up to a few hundred, so that any split of a row into groups of
// up to 32 bytes and a remainder meets every remainder many times, and a few
// longer rows.
std::vector<int> sweepCounts() {
    std::vector<int> counts;
    for (int n = 0; n <= 300; ++n) counts.push_back(n);
    // Modulo 32 these leave 31, 8 and 1, so the long rows also end in remainders of different
    // sizes.
    for (int n : {511, 1000, 4097}) counts.push_back(n);
    return counts;
}

// GoogleTest finds this by argument lookup and prints the name instead of dumping the struct's
// bytes.
void PrintTo(const Primitive& p, std::ostream* os) { *os << p.name; }

class PrimitiveTest : public testing::TestWithParam<Primitive> {};

// Each run ends `slack` (0 to 15) bytes before a guard page, so every start
// alignment is met, a read or write past a run at slack 0 faults (for an odd
// count that includes the last input byte, which must not be read), and at
// any other slack it shows as a changed byte.
TEST_P(PrimitiveTest, MatchesTheByteLoop) {
    const Primitive& p = GetParam();
    for (const int n : sweepCounts()) {
        const size_t inSize = p.inBytes(n);
        const size_t outSize = p.outBytes(n);
        // Unsigned arithmetic, so the product wraps without undefined behaviour. It depends on n
        // alone, which makes a failure repeatable.
        const uint32_t seed = static_cast<uint32_t>(n) * 2654435761u;
        std::vector<std::unique_ptr<GuardedBuffer>> in;
        std::vector<std::vector<uint8_t>> inCopy;
        for (int j = 0; j < p.inputs; ++j) {
            // The 15 extra bytes leave room for all 16 start positions. The seed differs per
            // input, so swapped inputs would show, and the copy stays apart from the buffer the
            // primitive is given.
            inCopy.push_back(qtest::randomBytes(inSize + 15, seed + j));
            in.push_back(std::make_unique<GuardedBuffer>(inCopy.back()));
        }
        std::vector<std::unique_ptr<GuardedBuffer>> out;
        std::vector<std::vector<uint8_t>> expected;
        for (int j = 0; j < p.outputs; ++j) {
            out.push_back(std::make_unique<GuardedBuffer>(outSize + 15, kUntouched));
            // Same size and fill as the real output, so bytes outside the run compare equal only
            // if the primitive left them alone.
            expected.emplace_back(outSize + 15, kUntouched);
        }

        for (int s = 0; s < 16; ++s) {
            for (int d = 0; d < 16; ++d) {
                // A second run of the same call gets another alignment.
                uint8_t* inRuns[2];
                const uint8_t* inConst[2];
                for (int j = 0; j < p.inputs; ++j) {
                    const size_t slack = (s + 7 * j) % 16;
                    // Slack 0 starts at byte 15 and ends the run exactly at the buffer's end;
                    // slack 15 starts at byte 0. For s = 10 the second input gets slack 17 % 16 =
                    // 1.
                    inRuns[j] = in[j]->data() + 15 - slack;
                    inConst[j] = inCopy[j].data() + 15 - slack;
                }
                uint8_t* outRuns[2];
                uint8_t* expectedRuns[2];
                for (int j = 0; j < p.outputs; ++j) {
                    const size_t slack = (d + 9 * j) % 16;
                    outRuns[j] = out[j]->data() + 15 - slack;
                    expectedRuns[j] = expected[j].data() + 15 - slack;
                }
                // The reference reads the private copy, so a primitive that damaged its input
                // could not also alter the expected bytes.
                p.reference(inConst, expectedRuns, n);
                // The largest value, 4097 * 7919 + 15, is about 32 million and fits an int.
                const int status = p.call(inRuns, outRuns, n, n * 7919 + s);

                // A lambda, so the message is built only when an assertion fails and not for each
                // of the 256 alignments of every count.
                const auto where = [&] {
                    return std::string(p.name) + " n " + std::to_string(n) + " seed " +
                           std::to_string(seed) + " input slack " + std::to_string(s) +
                           " output slack " + std::to_string(d) + " input address mod 16 " +
                           std::to_string(reinterpret_cast<uintptr_t>(inRuns[0]) % 16) +
                           " output address mod 16 " +
                           std::to_string(reinterpret_cast<uintptr_t>(outRuns[0]) % 16);
                };
                ASSERT_EQ(status, 0) << where();
                for (int j = 0; j < p.outputs; ++j) {
                    const uint8_t* got = out[j]->data();
                    // Compares the whole buffer, not just the run, which is how a stray write on
                    // either side is caught.
                    if (memcmp(got, expected[j].data(), expected[j].size()) != 0) {
                        size_t b = 0;
                        while (got[b] == expected[j][b]) ++b;
                        // Signed, so a byte before the run gets a negative position: with d = 3
                        // the run starts at 12, and a difference at byte 10 is reported as -2.
                        const long runStart = 15 - static_cast<long>((d + 9 * j) % 16);
                        FAIL() << where() << ": output " << j << " byte "
                               << static_cast<long>(b) - runStart << " from the run's start is "
                               << int(got[b]) << ", want " << int(expected[j][b]);
                    }
                    // Both buffers are refilled before the next alignment. Otherwise bytes left by
                    // an earlier call could match and hide a missing write.
                    memset(out[j]->data(), kUntouched, out[j]->size());
                    memset(expected[j].data(), kUntouched, expected[j].size());
                }
            }
        }
        // Inputs and canaries are checked once per count, after all alignments, so a failure here
        // does not tell which alignment caused it.
        for (int j = 0; j < p.inputs; ++j) {
            ASSERT_EQ(in[j]->bytes(), inCopy[j]) << p.name << " changed input " << j;
        }
        for (int j = 0; j < p.outputs; ++j) {
            ASSERT_TRUE(out[j]->canariesIntact()) << p.name << " n " << n << " output " << j;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Rows, PrimitiveTest, testing::ValuesIn(kPrimitives),
                         [](const testing::TestParamInfo<Primitive>& info) {
                             // GoogleTest needs these names to be unique and made of letters,
                             // digits or underscores.
                             return std::string(info.param.name);
                         });

struct RefusedCase {
    const char* name;
    // Cases that need two runs on one side split the 64 bytes at 32.
    int (*call)(uint8_t* src, uint8_t* dst);  // both 64 bytes
};

class PrimitiveRefusedTest : public testing::TestWithParam<RefusedCase> {};

TEST_P(PrimitiveRefusedTest, WritesNothing) {
    const std::vector<uint8_t> sourceBytes = qtest::randomBytes(64, 5);
    GuardedBuffer source(sourceBytes);
    GuardedBuffer dst(64, kUntouched);
    // EXPECT rather than ASSERT, so the checks for untouched buffers still run when the status is
    // wrong.
    EXPECT_EQ(GetParam().call(source.data(), dst.data()), -1);
    EXPECT_EQ(dst.bytes(), std::vector<uint8_t>(64, kUntouched));
    EXPECT_EQ(source.bytes(), sourceBytes);
}

// The unknown code is refused even with a count of 0, which known codes accept. The null cases use
// counts that make at least one pair, down to 2 bytes, or 1 for interleaveByLine.
INSTANTIATE_TEST_SUITE_P(
    Calls, PrimitiveRefusedTest,
    testing::Values(
        RefusedCase{"InterleaveSemiPlanarCode",
                    [](uint8_t* s, uint8_t* d) { return interleave(s, d, 32, SP, 0); }},
        RefusedCase{"InterleaveYtCode",
                    [](uint8_t* s, uint8_t* d) { return interleave(s, d, 32, YT, 0); }},
        RefusedCase{"InterleaveUnknownCodeZeroCount",
                    [](uint8_t* s, uint8_t* d) { return interleave(s, d, 0, 0, 0); }},
        RefusedCase{"InterleaveNegativeCount",
                    [](uint8_t* s, uint8_t* d) { return interleave(s, d, -2, YUV420P, 0); }},
        RefusedCase{"InterleaveMostNegativeCount",
                    [](uint8_t* s, uint8_t* d) { return interleave(s, d, INT_MIN, YVU420P, 0); }},
        RefusedCase{"InterleaveByLineNegativeCount",
                    [](uint8_t* s, uint8_t* d) { return interleaveByLine(s, s + 32, d, -1); }},
        RefusedCase{"DeinterleaveNegativeCount",
                    [](uint8_t* s, uint8_t* d) { return deinterleave(s, d, d + 32, -3); }},
        RefusedCase{"DeinterleaveMostNegativeCount",
                    [](uint8_t* s, uint8_t* d) { return deinterleave(s, d, d + 32, INT_MIN); }},
        // A null pointer that a pair would be read from or written to.
        RefusedCase{"InterleaveNullSource",
                    [](uint8_t*, uint8_t* d) { return interleave(nullptr, d, 2, YUV420P, 0); }},
        RefusedCase{"InterleaveNullDestination",
                    [](uint8_t* s, uint8_t*) { return interleave(s, nullptr, 64, YVU420P, 0); }},
        RefusedCase{"InterleaveByLineNullFirst",
                    [](uint8_t* s, uint8_t* d) { return interleaveByLine(nullptr, s, d, 1); }},
        RefusedCase{"InterleaveByLineNullSecond",
                    [](uint8_t* s, uint8_t* d) { return interleaveByLine(s, nullptr, d, 32); }},
        RefusedCase{"InterleaveByLineNullDestination",
                    [](uint8_t* s, uint8_t*) { return interleaveByLine(s, s + 32, nullptr, 32); }},
        RefusedCase{"DeinterleaveNullSource",
                    [](uint8_t*, uint8_t* d) { return deinterleave(nullptr, d, d + 32, 64); }},
        RefusedCase{"DeinterleaveNullFirst",
                    [](uint8_t* s, uint8_t* d) { return deinterleave(s, nullptr, d + 32, 64); }},
        RefusedCase{"DeinterleaveNullSecond",
                    [](uint8_t* s, uint8_t* d) { return deinterleave(s, d, nullptr, 2); }}),
    [](const testing::TestParamInfo<RefusedCase>& info) { return std::string(info.param.name); });

// Counts that make no whole pair touch no pointer, which may then be null.
TEST(PrimitiveServedTest, NoPairsNeedNoPointers) {
    EXPECT_EQ(interleave(nullptr, nullptr, 1, YUV420P, 0), 0);
    EXPECT_EQ(interleave(nullptr, nullptr, 0, YVU420P, 0), 0);
    // Only 0 will do here, since a count of 1 already makes a pair for this function.
    EXPECT_EQ(interleaveByLine(nullptr, nullptr, nullptr, 0), 0);
    EXPECT_EQ(deinterleave(nullptr, nullptr, nullptr, 1), 0);
}

}  // namespace
