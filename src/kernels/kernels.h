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
#include "cpu/shared_cache.h"
#include "cpu/stream_fence.h"
#include "repack/repack_kernel_table.h"
#include "rgb/rgb565_kernel_table.h"
#include "rgb/rgb_kernel_table.h"
#include "tile/tile_kernel_table.h"

namespace quillon {

// From this many bytes written by one call, a frame is taken not to stay in
// the caches and the copying converters (de-tiling and repacking) write it
// through the streaming kernels. RGB565 output larger than its threshold is
// written past the caches when the table is the standard clamp, and RGB
// output (rgb/rgb_rows.h) larger than the same threshold always. Both come
// from the processor's last cache level (streamingThresholdsFor below); the
// constants here are what a table holds before that is known.
//
// On x86-64 these are the rule's figures for a 32 MiB cache shared by 16
// logical processors, a desktop's or a server die's, until the library's
// initialiser has read the processor's own.
//
// On AArch64 nothing tells a program its cache sizes without asking the
// system (the size registers are the kernel's), so the table keeps the rule's
// figures for a phone: a 4 MiB cluster cache shared by eight cores, as many
// phones of recent years have. A 1280 x 720 frame (1.3 MiB) then streams where
// on a desktop only 3840 x 2160 does, since on a phone it cannot stay cached
// beside the decoder's and the display's own working sets. A bigger Arm
// machine streams earlier than it would need to, which costs it some speed
// on warm frames only.
struct StreamingThresholds {
    int64_t copyBytes;
    size_t rgb565Bytes;
};
constexpr SharedCache kDesktopSharedCache{int64_t{32} << 20, 16};
constexpr SharedCache kPhoneSharedCache{int64_t{4} << 20, 8};

// The range of shared caches the rule is sized for. A processor that reports
// none, or one beyond any single cache made (a hypervisor may pass on any
// figure), is taken to have the 32 MiB cache above.
constexpr int64_t kLargestSharedCache = int64_t{1} << 30;
// Neither threshold falls below a megabyte, as much as a core's own cache
// can keep, so that a processor reporting only a small cache (a hypervisor
// may pass on only the L2) or many sharers never streams frames that stay
// in it.
constexpr int64_t kSmallestStreamingThreshold = int64_t{1} << 20;

// Copies stream from a quarter of the shared cache: source and destination
// together then take half of it. On a 32 MiB cache, ordinary stores stopped
// winning on warm frames between 8 and 12 MiB written, and streaming won
// cold frames at every size; recent versions of the GNU C library's memcpy
// start their non-temporal stores at the same fraction. RGB565 rows stream
// from the share of the cache that one logical processor has, the measure
// older versions of that memcpy used: the kernel reads three bytes for every
// four it writes and wants the cache for its source rather than its output,
// and on that 32 MiB cache streaming measured no slower than ordinary stores
// at any size from 0.6 to 28 MiB, warm or cold, so the threshold may sit as
// low as a picture one core's work can claim.
constexpr StreamingThresholds streamingThresholdsFor(SharedCache c) {
    if (c.bytes <= 0 || c.bytes > kLargestSharedCache) c = kDesktopSharedCache;
    const int64_t sharedBy = c.sharedBy < 1 ? 1 : c.sharedBy;
    const int64_t copy = c.bytes / 4;
    const int64_t share = c.bytes / sharedBy;
    return {copy < kSmallestStreamingThreshold ? kSmallestStreamingThreshold : copy,
            static_cast<size_t>(share < kSmallestStreamingThreshold ? kSmallestStreamingThreshold
                                                                    : share)};
}

#if defined(__aarch64__)
constexpr StreamingThresholds kStreamingUntilKnown = streamingThresholdsFor(kPhoneSharedCache);
#else
constexpr StreamingThresholds kStreamingUntilKnown = streamingThresholdsFor(kDesktopSharedCache);
#endif
constexpr int64_t kStreamingBytes = kStreamingUntilKnown.copyBytes;
constexpr size_t kRgb565StreamingBytes = kStreamingUntilKnown.rgb565Bytes;

struct Kernels : RepackKernels, TileKernels, Rgb565Kernels, RgbKernels {
    // Whatever streaming kernels the parts hold, this orders their stores;
    // the parts set it beside every streaming kernel they install.
    FinishStreamsFn finishStreams;
    // Where the converters start to stream, as above. The table carries
    // them so that the processor's own can be put in once they are known,
    // and a test or a fuzzer can send small frames down the streaming
    // paths.
    int64_t streamingBytes;
    size_t rgb565StreamingBytes;
    // The levels of this processor that only CPUID tells (kLevelErms), read
    // by the library's initialiser into the loaded table and carried, as the
    // thresholds are, into every table chosen after it. None before that.
    unsigned loadTimeLevels;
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
    initRgbKernels(k, k.finishStreams, levels);
    k.streamingBytes = kStreamingBytes;
    k.rgb565StreamingBytes = kRgb565StreamingBytes;
    k.loadTimeLevels = 0;
    return k;
}

// The levels built into this library that the processor it runs on has.
unsigned availableLevels();

// kernelsFor the allowed levels that are built and present on this
// processor, with the streaming thresholds and the load-time levels of the
// loaded table (below), so that no call asks the processor for its caches
// or its string moves. The library keeps no state, so every exported call
// may ask and pass the table down.
Kernels chooseKernels(unsigned allowedLevels);

namespace loaded {

// The kernels every processor of the architecture can run, complete when the
// library is compiled (see kernels.cc).
extern const Kernels baseline;

// Whether `bytes` from `at` are whole pages of the running system's size, so
// that protecting them protects nothing else.
constexpr bool ownsWholePages(uintptr_t at, size_t bytes, size_t page) {
    return page > 0 && bytes > 0 && at % page == 0 && bytes % page == 0;
}

// x86-64 has one base page size, 4 KiB; AArch64 kernels run 4, 16 or 64 KiB
// pages (Android's newer devices 16 KiB), which nothing known when compiling
// tells apart.
#if defined(__x86_64__)
constexpr bool kPagesAreAlways4KiB = true;
#else
constexpr bool kPagesAreAlways4KiB = false;
#endif

#if defined(__x86_64__)
// The table for this processor's levels, which only the running program can
// learn, in a page of its own so that it can be made read-only once filled.
// Aligned for 4 KiB pages: on larger ones it would share its page with its
// neighbours, and protecting it would make them read-only too.
constexpr size_t kPage = 4096;
static_assert(kPagesAreAlways4KiB, "the chosen table is laid out for 4 KiB pages alone");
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
    s.swapPairsRow = k.swapPairsRowStream;
    s.splitTile = k.splitTileStream;
    for (int m = 0; m < kTileMoves; ++m) {
        for (int w = 0; w < kGroupWidths; ++w) s.detileGroups[m][w] = k.detileGroupsStream[m][w];
    }
    s.cbCrToRgb565BlockClamp = k.cbCrToRgb565BlockClampStream;
    s.crCbToBgr565BlockClamp = k.crCbToBgr565BlockClampStream;
    s.cbCrToRgb565BlockRunClamp = k.cbCrToRgb565BlockRunClampStream;
    for (int l = 0; l < kRgbLayouts; ++l) s.ycbcrToRgbBlock[l] = k.ycbcrToRgbBlockStream[l];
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
