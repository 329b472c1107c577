// What every fuzz target shares: reading records and counts from the input,
// the kernel levels to compare, the clamp tables, and stopping with a message
// when the library breaks its contract.
#ifndef QUILLON_FUZZ_FUZZ_SUPPORT_H
#define QUILLON_FUZZ_FUZZ_SUPPORT_H

#include <fuzzer/FuzzedDataProvider.h>
#include <stddef.h>
#include <stdint.h>

#include <vector>

#include "dispatch/converters.h"
#include "kernels/kernels.h"
#include "quillon.h"
#include "support/extents.h"
#include "support/guarded_buffer.h"

namespace qfuzz {

// Larger buffers are not worth a run's time: their geometry is covered by
// smaller frames, and the refusals of huge ones need no memory.
constexpr int64_t kMaxBytes = int64_t{1} << 20;

// Ends the run, so that libFuzzer keeps the input as a crash.
[[noreturn]] void fail(const char* what);

// The tables to run a whole-frame converter with besides the exported call:
// scalar, every SIMD level built and present on this processor alone, and
// all of them together, each as chosen (left out where it is the exported
// call's own table) and again with the streaming thresholds at 0, so that
// frames of any size go out through the streaming kernels and their fence.
std::vector<quillon::Kernels> frameTables();
// The same levels for the row and block kernels, each as chosen and again
// with its streaming kernels in the ordinary ones' place.
std::vector<quillon::Kernels> rowTables();

// A size or offset field: mostly small, sometimes with noise in the high
// half, near 2^31, negative in its low 32 bits, or anything at all.
uint64_t sizeField(FuzzedDataProvider& in, uint64_t smallMax);
// `usual` most of the time unless it is negative, else a code 0..8 or anything.
int32_t formatCode(FuzzedDataProvider& in, int32_t usual);
int32_t alignment(FuzzedDataProvider& in);
// A signed count: mostly 0..smallMax, sometimes negative or anything.
int count(FuzzedDataProvider& in, int smallMax);

// Both records of a whole-frame request, every field read from the input.
// The usual formats are taken most of the time, so that a fixed route's
// target mostly reaches past the format check.
void readRecords(FuzzedDataProvider& in, int32_t usualSource, int32_t usualDestination,
                 ColorConvertParams& src, ColorConvertParams& dst);

// One of the clamp tables, standard or random, guarded before or after.
unsigned char* clampTable(FuzzedDataProvider& in);

// Where a destination starts: with its end against the guard page, so that
// a write one byte past it faults, or `lineOffset` bytes into a cache line
// (often 0, 16, 32 or 48), where streaming kernels take their whole-line
// paths; the bytes around it are then checked instead.
struct Placement {
    int lineOffset;  // -1: against the guard page
};
constexpr Placement kAgainstGuard{-1};
Placement placement(FuzzedDataProvider& in);

// Fills a buffer from the input, repeating it, or from a fixed pattern when
// the input has run out.
void fill(qtest::GuardedBuffer& buffer, const std::vector<uint8_t>& bytes, uint8_t salt);

// A destination reset before each run, with what each run left kept for
// comparing levels.
class Destination {
public:
    Destination(size_t size, uint8_t salt, Placement where = kAgainstGuard);
    uint8_t* data() { return buffer_.data() + lead_; }
    void reset();
    // Checks what a run with `status` left: nothing at all after a refusal,
    // and the same bytes and status as the first run.
    void check(int status);
    // Checks that no run wrote before the destination; the bytes there are
    // never reset, so once after all runs is enough.
    void finish();

private:
    size_t lead_, size_;
    qtest::GuardedBuffer buffer_;
    std::vector<uint8_t> initial_;
    std::vector<uint8_t> first_;
    int firstStatus_ = 0;
    bool haveFirst_ = false;
};

// Runs a whole-frame converter: `route` is fixed for a converter's own
// target, and kNone for convert's, which routes by the formats read.
using FrameWith = int (*)(const quillon::Kernels&, const ColorConvertParams&,
                          const ColorConvertParams&, unsigned char*);
using FrameExported = int (*)(ColorConvertParams, ColorConvertParams, unsigned char*);
int runFrameTarget(const uint8_t* data, size_t size, qtest::Route route, int32_t usualSource,
                   int32_t usualDestination, FrameWith with, FrameExported exported);

}  // namespace qfuzz

#endif  // QUILLON_FUZZ_FUZZ_SUPPORT_H
