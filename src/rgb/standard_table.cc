#include "rgb/standard_table.h"

#include <string.h>

namespace quillon {

static_assert(__BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__, "table words are read low byte first");

namespace {

constexpr int kLowest = -277;
constexpr int kHighest = 534;
constexpr uint64_t kEveryByte = 0x0101010101010101ull;
// Bytes 0, 1, ..., 7 of a word, low byte first.
constexpr uint64_t kByteIndex = 0x0706050403020100ull;

uint64_t word(const uint8_t* p) {
    uint64_t w;
    memcpy(&w, p, sizeof w);
    return w;
}

// Bits set where the bytes from..to - 1 (at least 8) differ from `want`,
// `want` giving the expected word at each 8-byte offset. The last word may
// overlap the one before it, so no byte outside the range is read.
template <typename Want>
uint64_t differences(const uint8_t* table, int from, int to, Want want) {
    uint64_t diff = 0;
    int i = from;
    for (; i + 8 <= to; i += 8) diff |= word(table + i) ^ want(i);
    if (i < to) diff |= word(table + to - 8) ^ want(to - 8);
    return diff;
}

}  // namespace

bool isStandardClampTable(const uint8_t* t) {
    // Little-endian words: byte k of the word at i is entry i + k. In 0..255
    // entry i + k is i + k, which never carries out of its byte.
    const auto zero = [](int) { return uint64_t{0}; };
    const auto identity = [](int i) { return kEveryByte * static_cast<uint64_t>(i) + kByteIndex; };
    const auto full = [](int) { return ~uint64_t{0}; };
    uint64_t diff = differences(t, kLowest, 0, zero);
    diff |= differences(t, 0, 256, identity);
    diff |= differences(t, 256, kHighest + 1, full);
    return diff == 0;
}

Kernels forClipTable(Kernels k, const uint8_t* clipTable) {
    if (isStandardClampTable(clipTable)) {
        k.cbCrToRgb565Block = k.cbCrToRgb565BlockClamp;
        k.crCbToBgr565Block = k.crCbToBgr565BlockClamp;
        k.cbCrToRgb565BlockRun = k.cbCrToRgb565BlockRunClamp;
        k.rgb565RunsTiles = k.rgb565RunsTilesClamp;
    }
    return k;
}

}  // namespace quillon
