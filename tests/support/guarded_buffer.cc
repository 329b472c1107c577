/*
 * Places each buffer flush against a PROT_NONE page and fills the space before it with canaries,
 * which canariesIntact() later scans for changes.
 */
#include "support/guarded_buffer.h"

#include <string.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstdlib>

namespace qtest {

namespace {
constexpr uint8_t kCanary = 0xA5;
// At least this many canary bytes precede every buffer.
constexpr size_t kMinLead = 64;
}  // namespace

GuardedBuffer::GuardedBuffer(size_t size, uint8_t fill) : size_(size) {
    const size_t page = static_cast<size_t>(sysconf(_SC_PAGESIZE));
    // Rounding up includes the lead: with 4096-byte pages, a size of 4040 takes two pages, leaving
    // 4152 canary bytes.
    const size_t body = (size + kMinLead + page - 1) / page * page;
    mapped_ = body + page;
    void* p = mmap(nullptr, mapped_, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (p == MAP_FAILED) abort();
    base_ = static_cast<uint8_t*>(p);
    if (mprotect(base_ + body, page, PROT_NONE) != 0) abort();
    data_ = base_ + body - size;
    memset(base_, kCanary, body - size);
    memset(data_, fill, size);
}

GuardedBuffer::GuardedBuffer(const std::vector<uint8_t>& contents)
    : GuardedBuffer(contents.size(), 0) {
    // An empty vector's data() may be null, which memcpy must not be given even for zero bytes.
    if (!contents.empty()) memcpy(data_, contents.data(), contents.size());
}

GuardedBuffer::~GuardedBuffer() { munmap(base_, mapped_); }

bool GuardedBuffer::canariesIntact() const {
    for (const uint8_t* p = base_; p < data_; ++p) {
        if (*p != kCanary) return false;
    }
    return true;
}

}  // namespace qtest
