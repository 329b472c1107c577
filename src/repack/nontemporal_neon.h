// The non-temporal pair store of AArch64 (STNP), which the NEON intrinsics
// do not offer, for the streaming kernels.
#ifndef QUILLON_REPACK_NONTEMPORAL_NEON_H
#define QUILLON_REPACK_NONTEMPORAL_NEON_H

#if defined(__aarch64__)

#include <arm_neon.h>
#include <stdint.h>

namespace quillon {

// Internal to each kernel file, as every helper the kernel files share.
namespace {

// Writes a, then b, to the 32 bytes at p, which need no alignment. The
// memory clobber keeps the compiler from moving other accesses across it.
inline void storeNonTemporal(uint8_t* p, uint8x16_t a, uint8x16_t b) {
    asm volatile("stnp %q0, %q1, [%2]" : : "w"(a), "w"(b), "r"(p) : "memory");
}

}  // namespace

}  // namespace quillon

#endif  // __aarch64__

#endif  // QUILLON_REPACK_NONTEMPORAL_NEON_H
