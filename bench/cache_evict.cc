/*
 * Writes the cache lines of buffers back to memory and drops them, with one implementation picked
 * at compile time for x86-64, one for AArch64 and an empty one elsewhere. Each real one reads the
 * line size from the processor once, walks every span line by line and ends in a barrier. Both
 * public overloads forward to evictLines, and kWorks says whether a real one was built in.
 */
#include "cache_evict.h"

#include <stdint.h>

#if defined(__x86_64__)
#include <cpuid.h>
#include <immintrin.h>
#endif

namespace qbench {

namespace {

#if defined(__x86_64__)

struct Flusher {
    size_t line = 64;
    bool optimised = false;  // clflushopt: the same eviction, without serialising each line
};

Flusher probe() {
    Flusher f;
    unsigned a, b, c, d;
    // CPUID counts the line in units of 8 bytes, so a field of 8 means 64; a zero field keeps the
    // default.
    if (__get_cpuid(1, &a, &b, &c, &d) && ((b >> 8) & 0xff) != 0) f.line = ((b >> 8) & 0xff) * 8;
    if (__get_cpuid_count(7, 0, &a, &b, &c, &d)) f.optimised = (b >> 23) & 1;
    return f;
}

// The attribute enables clflushopt for this function alone, so callers must check optimised first.
__attribute__((target("clflushopt"))) void flushOpt(uintptr_t at, uintptr_t end, size_t line) {
    for (; at < end; at += line) _mm_clflushopt(reinterpret_cast<void*>(at));
}

void flushPlain(uintptr_t at, uintptr_t end, size_t line) {
    for (; at < end; at += line) _mm_clflush(reinterpret_cast<void*>(at));
}

const Flusher& flusher() {
    static const Flusher f = probe();
    return f;
}

void evictLines(const Span* spans, size_t count) {
    const Flusher& f = flusher();
    for (size_t i = 0; i < count; ++i) {
        // An empty span inside a line would otherwise flush it, since start is rounded down below
        // end.
        if (spans[i].size == 0) continue;
        // With 64-byte lines, 0x20 bytes at 0x1030 run from 0x1000 to 0x1050: two lines.
        const uintptr_t start = reinterpret_cast<uintptr_t>(spans[i].data) & ~uintptr_t(f.line - 1);
        const uintptr_t end = reinterpret_cast<uintptr_t>(spans[i].data) + spans[i].size;
        if (f.optimised) {
            flushOpt(start, end, f.line);
        } else {
            flushPlain(start, end, f.line);
        }
    }
    // clflushopt is ordered only by a fence; without it the timed call could
    // start while lines are still being written back.
    _mm_mfence();
}

constexpr bool kWorks = true;

#elif defined(__aarch64__)

size_t dataLine() {
    uint64_t ctr;
    asm volatile("mrs %0, ctr_el0" : "=r"(ctr));
    // A field of 4 gives 4 << 4 = 64 bytes.
    return size_t(4) << ((ctr >> 16) & 0xf);  // DminLine: log2 of the words in a line
}

void evictLines(const Span* spans, size_t count) {
    static const size_t line = dataLine();
    for (size_t i = 0; i < count; ++i) {
        if (spans[i].size == 0) continue;
        uintptr_t at = reinterpret_cast<uintptr_t>(spans[i].data) & ~uintptr_t(line - 1);
        const uintptr_t end = reinterpret_cast<uintptr_t>(spans[i].data) + spans[i].size;
        for (; at < end; at += line) asm volatile("dc civac, %0" : : "r"(at) : "memory");
    }
    asm volatile("dsb ish" : : : "memory");
}

constexpr bool kWorks = true;

#else

void evictLines(const Span*, size_t) {}

constexpr bool kWorks = false;

#endif

}  // namespace

void evictFromCaches(std::initializer_list<Span> spans) { evictLines(spans.begin(), spans.size()); }

void evictFromCaches(const Span* spans, size_t count) { evictLines(spans, count); }

bool evictionWorks() { return kWorks; }

}  // namespace qbench
