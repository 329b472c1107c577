// The kernel table: the one place that decides which version of each row and
// tile kernel a call uses on this machine. Each kernel family fills its own
// part; this layer only learns the levels of the processor and puts the
// parts together.
#ifndef QUILLON_KERNELS_KERNELS_H
#define QUILLON_KERNELS_KERNELS_H

#include <stddef.h>
#include <stdint.h>

#include <atomic>

#include "cpu/levels.h"
#include "cpu/stream_fence.h"
#include "repack/repack_kernel_table.h"
#include "rgb/rgb565_kernel_table.h"
#include "tile/tile_kernel_table.h"

namespace quillon {

// From this many bytes written by one call, a frame is taken not to stay in
// the caches and the copying converters (de-tiling and repacking) write it
// through the streaming kernels. A 1920 x 1080 frame (3 MiB) stays below, as
// it does in the caches of a desktop processor, where ordinary stores measure
// faster when the frame is reused; 3840 x 2160 (12 MiB) is above.
constexpr int64_t kStreamingBytes = int64_t{8} << 20;

// RGB565 output larger than this is written past the caches when the table
// is the standard clamp: a picture that cannot stay in a core's own caches is
// better not read into them before each line is filled. Written in long
// rows, 1920 x 1080 took 0.71x a memcpy of its bytes cold this way against
// 1.0x with ordinary stores, and the same time warm. That is why this is
// lower than kStreamingBytes, whose warm runs lost.
constexpr size_t kRgb565StreamingBytes = size_t{2} << 20;

struct Kernels : RepackKernels, TileKernels, Rgb565Kernels {
    // Whatever streaming kernels the parts hold, this orders their stores;
    // the parts set it beside every streaming kernel they install.
    FinishStreamsFn finishStreams;
    // Where the converters start to stream, as above. The table carries
    // them so that a test or a fuzzer can send small frames down the
    // streaming paths.
    int64_t streamingBytes;
    size_t rgb565StreamingBytes;
};

// The table for `levels`, whether or not this processor has them: the
// scalar kernels first, then each level's kernels in their place. A
// constant expression, so that a table known when compiling is complete
// before the program runs.
constexpr Kernels kernelsFor(unsigned levels) {
    Kernels k{};
    k.finishStreams = finishStreams_scalar;
    initRepackKernels(k, k.finishStreams, levels);
    initTileKernels(k, k.finishStreams, levels);
    initRgb565Kernels(k, k.finishStreams, levels);
    k.streamingBytes = kStreamingBytes;
    k.rgb565StreamingBytes = kRgb565StreamingBytes;
    return k;
}

// The levels built into this library that the processor it runs on has.
unsigned availableLevels();

// kernelsFor the allowed levels that are built and present on this
// processor. The library keeps no state, so every exported call may ask and
// pass the table down.
Kernels chooseKernels(unsigned allowedLevels);

namespace loaded {

// The kernels every processor of the architecture can run, complete when the
// library is compiled (see kernels.cc).
extern const Kernels baseline;

#if defined(__x86_64__)
// The table for this processor's levels, which only the running program can
// learn, in a page of its own so that it can be made read-only once filled.
constexpr size_t kPage = 4096;
struct alignas(kPage) Chosen {
    // Null, or `best` once it is complete. Written once, by the library's
    // initialiser; a call on another thread at that moment sees either table
    // whole.
    std::atomic<const Kernels*> table;
    Kernels best;
};
static_assert(sizeof(Chosen) == kPage, "the chosen table shares its page with nothing");
extern Chosen chosen;
#endif

}  // namespace loaded

// chooseKernels(kAllLevels) once per process, for the row primitives, whose
// rows can be short enough that filling the whole table would cost more than
// the row. Valid from the process's first instruction, whatever the order
// of initialisers: until the library's initialiser has learnt the
// processor's levels it gives the levels every processor of the
// architecture has. Inline, so that a primitive pays a load and a test for
// it, and no call.
inline const Kernels& loadedKernels() {
#if defined(__x86_64__)
    const Kernels* best = loaded::chosen.table.load(std::memory_order_acquire);
    return best != nullptr ? *best : loaded::baseline;
#else
    return loaded::baseline;
#endif
}

// `k` with its streaming kernels in place of the ordinary ones that share
// their form, so that a converter hands it down unchanged.
inline Kernels streaming(const Kernels& k) {
    Kernels s = k;
    s.copyRow = k.copyRowStream;
    s.splitPairsRow = k.splitPairsRowStream;
    s.mergePairsRow = k.mergePairsRowStream;
    s.splitTile = k.splitTileStream;
    s.cbCrToRgb565BlockClamp = k.cbCrToRgb565BlockClampStream;
    s.crCbToBgr565BlockClamp = k.crCbToBgr565BlockClampStream;
    return s;
}

// The kernels of one converter call, streaming or not, and the end of its
// streams. Streaming stores are weakly ordered, so a call that made any must
// fence before it returns, or a caller handing the frame to another thread
// could hand over stale lines; the fence is the one of the table that did
// the streaming, called when the scope ends, so no return path can miss it.
// This is the only rule: no streaming kernel fences itself.
class StreamScope {
public:
    StreamScope(const Kernels& k, bool stream) : stream_(stream), use_(stream ? streaming(k) : k) {}
    ~StreamScope() {
        if (stream_) use_.finishStreams();
    }
    StreamScope(const StreamScope&) = delete;
    StreamScope& operator=(const StreamScope&) = delete;

    const Kernels& kernels() const { return use_; }
    bool streams() const { return stream_; }

private:
    bool stream_;
    Kernels use_;
};

}  // namespace quillon

#endif  // QUILLON_KERNELS_KERNELS_H
