#include "kernels/kernels.h"

#include "cpu/string_moves.h"

#if defined(__x86_64__)
#include <sys/mman.h>
#include <unistd.h>
#endif

namespace quillon {

unsigned availableLevels() {
#if defined(__aarch64__)
    // Advanced SIMD is part of every AArch64 core.
    return kLevelNeon;
#elif defined(__x86_64__)
    // SSE2 is part of x86-64. The AVX2 test reads the processor features
    // that the compiler's runtime gathered once when the program started (a
    // load and a bit test), so asking on every call costs next to nothing.
    // Asked before that runtime's initialiser has run, the record is still
    // empty and the answer is SSE2 alone, which is correct, only slower.
    // The AVX-512 test also covers the operating system: the runtime sets
    // these features only when the processor's extended state, the mask and
    // the upper vector registers among it, is saved across context switches.
    // Fast string moves, which that runtime does not gather, come from the
    // loaded table: none until the library's initialiser has asked CPUID.
    const bool avx512 = __builtin_cpu_supports("avx512bw") && __builtin_cpu_supports("avx512vbmi");
    return kLevelSse2 | (__builtin_cpu_supports("avx2") ? kLevelAvx2 : 0u) |
           (avx512 ? kLevelAvx512 : 0u) | loadedKernels().loadTimeLevels;
#else
    return 0;
#endif
}

Kernels chooseKernels(unsigned allowedLevels) {
    Kernels k = kernelsFor(allowedLevels & availableLevels());
    // The processor's thresholds were read once, into the loaded table;
    // before that, it holds the constants kernelsFor gives.
    const Kernels& loaded = loadedKernels();
    k.streamingBytes = loaded.streamingBytes;
    k.rgb565StreamingBytes = loaded.rgb565StreamingBytes;
    k.loadTimeLevels = loaded.loadTimeLevels;
    return k;
}

namespace loaded {

// A constant expression: the loader only relocates the kernels' addresses,
// which it does before it runs any initialiser of any object, so a call from
// another object's constructor or from an executable's pre-initialisers
// finds working kernels. Read-only once relocated.
constexpr Kernels baseline = kernelsFor(kBaselineLevels);

#if defined(__x86_64__)

// Zero until the initialiser fills it, so that it costs no bytes in the file.
Chosen chosen;

namespace {

__attribute__((constructor)) void chooseAtLoad() {
    // The compiler's runtime gathers the processor features in a constructor
    // of its own; asking it again here makes sure of them whatever order the
    // loader runs constructors in. It gathers them only once.
    __builtin_cpu_init();
    // The one place the caches and the string moves are asked for: CPUID
    // traps under a hypervisor, and every later table copies what this one
    // holds.
    const unsigned learnt = fastStringMovesOfThisProcessor() ? kLevelErms : 0u;
    chosen.best = kernelsFor(availableLevels() | learnt);
    chosen.best.loadTimeLevels = learnt;
    const StreamingThresholds t = streamingThresholdsFor(sharedCacheOfThisProcessor());
    chosen.best.streamingBytes = t.copyBytes;
    chosen.best.rgb565StreamingBytes = t.rgb565Bytes;
    chosen.table.store(&chosen.best, std::memory_order_release);
    // Once filled, the table is no writable set of function pointers for a
    // stray or hostile write to redirect. Hardening only: where the system
    // refuses, or runs pages the table does not fill alone, it stays
    // writable and is used the same way.
    const long page = sysconf(_SC_PAGESIZE);
    if (page > 0 && ownsWholePages(reinterpret_cast<uintptr_t>(&chosen), sizeof chosen,
                                   static_cast<size_t>(page))) {
        (void)mprotect(&chosen, sizeof chosen, PROT_READ);
    }
}

}  // namespace

#else

// Every level this library has for the architecture is part of its baseline,
// so there is nothing to learn when the program runs.
static_assert(kBaselineLevels == kLevelNeon || kBaselineLevels == kScalarOnly,
              "a level beyond the baseline needs the table to be chosen at load");

#endif

}  // namespace loaded

}  // namespace quillon
