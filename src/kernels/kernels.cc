#include "kernels/kernels.h"

#if defined(__x86_64__)
#include <sys/mman.h>

#include <atomic>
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
    const bool avx512 = __builtin_cpu_supports("avx512bw") && __builtin_cpu_supports("avx512vbmi");
    return kLevelSse2 | (__builtin_cpu_supports("avx2") ? kLevelAvx2 : 0u) |
           (avx512 ? kLevelAvx512 : 0u);
#else
    return 0;
#endif
}

Kernels chooseKernels(unsigned allowedLevels) {
    return kernelsFor(allowedLevels & availableLevels());
}

namespace {

// The kernels every processor of the architecture can run, complete when
// the program is compiled: the loader only relocates their addresses, which
// it does before it runs any initialiser of any object, so a call from
// another object's constructor or from an executable's pre-initialisers
// finds working kernels. Read-only once relocated.
constexpr Kernels kBaseline = kernelsFor(kBaselineLevels);

}  // namespace

#if defined(__x86_64__)

namespace {

// The table for this processor's levels, which only the running program can
// learn. It has a page of its own, so that once filled it can be made
// read-only: it is then no writable table of function pointers for a stray
// or hostile write to redirect. Zero until then, so that it costs no bytes
// in the file.
constexpr size_t kPage = 4096;
struct alignas(kPage) Chosen {
    // Null, or `best` once it is complete. Written once, by the initialiser;
    // a call on another thread at that moment sees either table whole.
    std::atomic<const Kernels*> table;
    Kernels best;
};
static_assert(sizeof(Chosen) == kPage, "the chosen table shares its page with nothing");
Chosen chosen;

__attribute__((constructor)) void chooseAtLoad() {
    // The compiler's runtime gathers the processor features in a constructor
    // of its own; asking it again here makes sure of them whatever order the
    // loader runs constructors in. It gathers them only once.
    __builtin_cpu_init();
    chosen.best = chooseKernels(kAllLevels);
    chosen.table.store(&chosen.best, std::memory_order_release);
    // Hardening only: where the system refuses, the table stays writable and
    // is used the same way.
    (void)mprotect(&chosen, kPage, PROT_READ);
}

}  // namespace

const Kernels& loadedKernels() {
    const Kernels* best = chosen.table.load(std::memory_order_acquire);
    return best != nullptr ? *best : kBaseline;
}

#else

// Every level this library has for the architecture is part of its baseline,
// so there is nothing to learn when the program runs.
static_assert(kBaselineLevels == kLevelNeon || kBaselineLevels == kScalarOnly,
              "a level beyond the baseline needs the table to be chosen at load");
const Kernels& loadedKernels() { return kBaseline; }

#endif

}  // namespace quillon
