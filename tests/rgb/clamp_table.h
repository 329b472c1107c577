// Clamp tables as a caller of the RGB565 routes builds them, and the pixel
// rules written out plainly from their description.
#ifndef QUILLON_TESTS_RGB_CLAMP_TABLE_H
#define QUILLON_TESTS_RGB_CLAMP_TABLE_H

#include <stddef.h>
#include <stdint.h>

#include <vector>

namespace qtest {

// Indices -277..534: 812 entries, entry 0 at 277 from the table's start.
constexpr int kTableLow = -277;
constexpr int kTableHigh = 534;
constexpr size_t kTableEntries = kTableHigh - kTableLow + 1;

// Entry i holds i clamped to 0..255.
std::vector<uint8_t> clampEntries();
// Random entries, so that a converter which computes the clamp itself, or
// reads a neighbouring entry, gives other bytes than the table says.
std::vector<uint8_t> randomEntries(uint32_t seed);

// The table in memory that faults on a read just outside it on one side: an
// inaccessible page right before entry -277 or right after entry 534.
// Placing one table both ways is impossible (812 is not a page), so tests
// run with each placement.
class GuardedTable {
public:
    enum Guard { kBefore, kAfter };
    GuardedTable(const std::vector<uint8_t>& entries, Guard guard);
    ~GuardedTable();
    GuardedTable(const GuardedTable&) = delete;
    GuardedTable& operator=(const GuardedTable&) = delete;

    // The pointer a caller passes: the address of entry 0.
    unsigned char* entry0() { return first_ - kTableLow; }
    uint8_t at(int index) const { return first_[index - kTableLow]; }

private:
    uint8_t* base_ = nullptr;
    size_t mapped_ = 0;
    uint8_t* first_ = nullptr;
};

// The table a test runs with.
struct TableChoice {
    const char* name;
    bool random;
    GuardedTable::Guard guard;
};
// A clamp table guarded after its end and a random one guarded before its
// start: between them every input meets both guards and a table that is not
// the clamp.
extern const TableChoice kTableChoices[2];

// Truncating division by 256, done as the description puts it: a negative
// sum has 255 added before the arithmetic shift.
inline int32_t divide256(int32_t sum) { return sum >= 0 ? sum >> 8 : (sum + 255) >> 8; }

inline uint16_t pack565(uint32_t top, uint32_t middle, uint32_t low) {
    return static_cast<uint16_t>((top >> 3) << 11 | (middle >> 2) << 5 | low >> 3);
}

// The rule of tiled frames: P (first byte of the pair) is Cb, Q is Cr.
inline uint16_t tiledPixel(int y, int p, int q, const GuardedTable& t) {
    const int32_t luma = 298 * (y - 16);
    const uint8_t red = t.at(divide256(luma + 409 * (q - 128)));
    const uint8_t green = t.at(divide256(luma - 100 * (p - 128) - 208 * (q - 128)));
    const uint8_t blue = t.at(divide256(luma + 517 * (p - 128)));
    return pack565(red, green, blue);
}

// The rule of SP128M frames: the coefficient pairs of the two bytes swapped.
inline uint16_t sp128mPixel(int y, int p, int q, const GuardedTable& t) {
    const int32_t luma = 298 * (y - 16);
    const uint8_t top = t.at(divide256(luma + 517 * (q - 128)));
    const uint8_t middle = t.at(divide256(luma - 100 * (q - 128) - 208 * (p - 128)));
    const uint8_t low = t.at(divide256(luma + 409 * (p - 128)));
    return pack565(top, middle, low);
}

// Stores a pixel low byte first.
inline void putPixel(std::vector<uint8_t>& out, size_t at, uint16_t pixel) {
    out[at] = static_cast<uint8_t>(pixel & 0xFF);
    out[at + 1] = static_cast<uint8_t>(pixel >> 8);
}

}  // namespace qtest

#endif  // QUILLON_TESTS_RGB_CLAMP_TABLE_H
