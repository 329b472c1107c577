// Writing back and evicting the cache lines of a call's buffers, so that the
// call that follows finds its data only in memory, as it does when a decoder
// has just written the frame by DMA.
#ifndef QUILLON_BENCH_CACHE_EVICT_H
#define QUILLON_BENCH_CACHE_EVICT_H

#include <stddef.h>

#include <initializer_list>

namespace qbench {

struct Span {
    const void* data;
    size_t size;
};

// Every line that overlaps one of the spans is written back and dropped from
// every cache level; returns once the evictions are complete. Where the
// processor has no such instruction it returns without doing anything, and
// evictionWorks() says so.
void evictFromCaches(std::initializer_list<Span> spans);
void evictFromCaches(const Span* spans, size_t count);
bool evictionWorks();

}  // namespace qbench

#endif  // QUILLON_BENCH_CACHE_EVICT_H
