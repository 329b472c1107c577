/*
 * Fills static buffers with the sourceByte pattern, passes them through four library calls, and
 * leaves each status and output in the caller's Results.
 */
#include "early/early_calls.h"

#include "quillon.h"

namespace qearly {

namespace {
// The two rows interleaveByLine merges, and a source for each other call.
uint8_t firstRow[kPairs], secondRow[kPairs];
uint8_t halves[2 * kPairs];
uint8_t pairs[2 * kPairs + 1];
uint8_t planar[kFrame];
}  // namespace

void runCalls(Results& out) {
    for (int i = 0; i < kPairs; ++i) {
        firstRow[i] = sourceByte(i);
        secondRow[i] = sourceByte(i + kPairs);
    }
    for (int i = 0; i < 2 * kPairs; ++i) halves[i] = sourceByte(i);
    for (int i = 0; i < 2 * kPairs + 1; ++i) pairs[i] = sourceByte(i);
    for (int i = 0; i < kFrame; ++i) planar[i] = sourceByte(i);

    out.interleaveStatus = interleave(halves, out.interleaved, 2 * kPairs, YVU420P, 0);
    out.byLineStatus = interleaveByLine(firstRow, secondRow, out.byLine, kPairs);
    // The 407 bytes hold 203 pairs, which fill both outputs; the last byte has no partner.
    out.deinterleaveStatus = deinterleave(pairs, out.first, out.second, 2 * kPairs + 1);

    ColorConvertParams src{}, dst{};
    src.format = YUV420P;
    src.width = src.cropWidth = kWidth;
    src.height = src.cropHeight = kHeight;
    src.buffer = planar;
    dst = src;
    dst.format = SP;
    dst.buffer = out.frame;
    // Alignment 1 puts chroma right behind the luma, at byte 66 * 34 = 2244, where the test reads
    // it.
    dst.planeAlignment = 1;
    out.frameStatus = convertPtoSP(src, dst, nullptr);
    // Set last: static Results start zeroed, so false means the calls did not finish.
    out.ran = true;
}

}  // namespace qearly
