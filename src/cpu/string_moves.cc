/*
 * Reads one CPUID feature bit on x86-64.
 */
#include "cpu/string_moves.h"

#if defined(__x86_64__)
#include <cpuid.h>
#endif

namespace quillon {

bool fastStringMovesOfThisProcessor() {
#if defined(__x86_64__)
    unsigned a = 0, b = 0, c = 0, d = 0;
    // Leaf 7 is read only where the processor reports it, since a higher leaf's registers would
    // mean nothing.
    if (__get_cpuid_max(0, nullptr) < 7) return false;
    __cpuid_count(7, 0, a, b, c, d);
    return (b & (1u << 9)) != 0;
#else
    return false;
#endif
}

}  // namespace quillon
