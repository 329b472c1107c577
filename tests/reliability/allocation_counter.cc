// The program's allocation functions, counting every call while counting is
// on and handing the work to the C library's own allocator. Linked only into
// the allocation test, and only in builds without a sanitizer, whose runtime
// owns these functions itself.
#include "reliability/allocation_counter.h"

#include <stddef.h>

#include <atomic>
#include <new>

extern "C" {
void* __libc_malloc(size_t);
void* __libc_calloc(size_t, size_t);
void* __libc_realloc(void*, size_t);
void __libc_free(void*);
}

namespace {
std::atomic<bool> counting{false};
std::atomic<long> calls{0};

void count() {
    if (counting.load(std::memory_order_relaxed)) calls.fetch_add(1, std::memory_order_relaxed);
}
}  // namespace

namespace qtest {
void startCountingAllocations() {
    calls.store(0);
    counting.store(true);
}
long stopCountingAllocations() {
    counting.store(false);
    return calls.load();
}
}  // namespace qtest

extern "C" void* malloc(size_t n) {
    count();
    return __libc_malloc(n);
}
extern "C" void* calloc(size_t n, size_t size) {
    count();
    return __libc_calloc(n, size);
}
extern "C" void* realloc(void* p, size_t n) {
    count();
    return __libc_realloc(p, n);
}
extern "C" void free(void* p) {
    count();
    __libc_free(p);
}

void* operator new(size_t n) {
    count();
    if (void* p = __libc_malloc(n == 0 ? 1 : n)) return p;
    throw std::bad_alloc();
}
void* operator new[](size_t n) { return operator new(n); }
void operator delete(void* p) noexcept {
    count();
    __libc_free(p);
}
void operator delete[](void* p) noexcept { operator delete(p); }
void operator delete(void* p, size_t) noexcept { operator delete(p); }
void operator delete[](void* p, size_t) noexcept { operator delete(p); }
