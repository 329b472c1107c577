// The fence after non-temporal stores, shared by every kernel family that
// streams.
#ifndef QUILLON_CPU_STREAM_FENCE_H
#define QUILLON_CPU_STREAM_FENCE_H

namespace quillon {

// Orders the non-temporal stores made so far by this thread before any later
// store, so that a caller who hands the frame to another thread hands over
// all of it. The scalar form does nothing: its kernels make none.
using FinishStreamsFn = void (*)();
void finishStreams_scalar();
// x86-64's streaming stores are weakly ordered; SSE2, which every x86-64
// processor has, holds the fence for every x86 level.
void finishStreams_sse2();

}  // namespace quillon

#endif  // QUILLON_CPU_STREAM_FENCE_H
