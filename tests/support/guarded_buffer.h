// A buffer of exactly the requested size whose last byte is followed by an
// inaccessible page, so that a write or read one byte past the end faults.
// The bytes between the page start and the buffer are canaries, so that a
// write just before the buffer is caught by canariesIntact().
#ifndef QUILLON_TESTS_SUPPORT_GUARDED_BUFFER_H
#define QUILLON_TESTS_SUPPORT_GUARDED_BUFFER_H

#include <stddef.h>
#include <stdint.h>

#include <vector>

namespace qtest {

// What tests fill destinations with, so that bytes a call must not write can
// be told from bytes it wrote.
constexpr uint8_t kUntouched = 0xEE;

// v rounded up to a multiple of p.
inline size_t roundUp(size_t v, size_t p) { return (v + p - 1) / p * p; }

class GuardedBuffer {
public:
    // `size` bytes, each set to `fill`. The start's alignment follows from
    // the size, since the end is pinned to the guard page.
    GuardedBuffer(size_t size, uint8_t fill);
    explicit GuardedBuffer(const std::vector<uint8_t>& contents);
    ~GuardedBuffer();
    GuardedBuffer(const GuardedBuffer&) = delete;
    GuardedBuffer& operator=(const GuardedBuffer&) = delete;

    uint8_t* data() { return data_; }
    const uint8_t* data() const { return data_; }
    size_t size() const { return size_; }
    std::vector<uint8_t> bytes() const { return std::vector<uint8_t>(data_, data_ + size_); }
    bool canariesIntact() const;

private:
    uint8_t* base_ = nullptr;
    size_t mapped_ = 0;
    uint8_t* data_ = nullptr;
    size_t size_ = 0;
};

}  // namespace qtest

#endif  // QUILLON_TESTS_SUPPORT_GUARDED_BUFFER_H
