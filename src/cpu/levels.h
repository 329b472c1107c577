// Instruction-set levels: how the kernel families say which versions of
// their kernels a table may take, and how callers of the chooser say which
// they allow. The scalar kernels need no bit: they are always there.
#ifndef QUILLON_CPU_LEVELS_H
#define QUILLON_CPU_LEVELS_H

namespace quillon {

enum KernelLevel : unsigned {
    kLevelSse2 = 1u << 0,
    kLevelAvx2 = 1u << 1,
    kLevelNeon = 1u << 2,
    // AVX-512 with the byte and word (BW) and byte permute (VBMI) sets.
    kLevelAvx512 = 1u << 3,
    // Fast string moves (x86-64's enhanced REP MOVSB), which change how the
    // vector levels copy long runs rather than adding kernels of their own.
    // Only CPUID tells of them, so a table learns them at load (kernels.h).
    kLevelErms = 1u << 4,
};
constexpr unsigned kScalarOnly = 0;
constexpr unsigned kAllLevels = ~0u;

// The levels that every processor of the architecture has, and so every
// table may take before anything is known of the processor.
#if defined(__aarch64__)
constexpr unsigned kBaselineLevels = kLevelNeon;
#elif defined(__x86_64__)
constexpr unsigned kBaselineLevels = kLevelSse2;
#else
constexpr unsigned kBaselineLevels = kScalarOnly;
#endif

}  // namespace quillon

#endif  // QUILLON_CPU_LEVELS_H
