// The RGB565 block kernels shared by SSE2 and AVX2, for the standard table
// and for any table, written once over a vector type V of 16-bit lanes. Each
// kernel file includes it with its own V, compiled for its own instruction
// set.
//
// With the standard clamp table a component is clamp(floor(sum / 256), 0, 255):
// truncation and flooring differ only for negative sums, which clamp to 0
// either way. Each sum splits exactly into 256 times a small integer plus a
// remainder that fits a signed 16-bit lane (298 = 256 + 42, 409 = 512 - 103,
// 517 = 512 + 5, -208 = -256 + 48), so with P, Q the pair's bytes:
//   red   = Y + 2 Q - 224 + ((42 Y - 103 Q + 224) >> 8)
//   green = Y - Q + 135   + ((42 Y - 100 P + 48 Q + 96) >> 8)
//   blue  = Y + 2 P - 278 + ((42 Y + 5 P + 224) >> 8)
// with an arithmetic shift: the remainders lie within -26041..23046 and the
// results within -326..534. Every coefficient of a remainder fits a signed
// byte, so where the instruction set has a multiply-add of byte pairs one
// instruction weighs a pair's two bytes at once.
#ifndef QUILLON_RGB_RGB565_ROWS_X86_H
#define QUILLON_RGB_RGB565_ROWS_X86_H

#include <stddef.h>
#include <stdint.h>

#include "rgb/rgb565_rows.h"

namespace quillon {
namespace x86rgb {
// Internal to each kernel file, which compiles it for its own instruction
// set: no copy may serve another file's callers.
namespace {

// The steps of a kernel are inlined into its loops whatever the compiler
// thinks of their size: a call in the loop would spill the vector constants
// and, in a tile's short rows, cost as much as the work.
#define QUILLON_X86_INLINE __attribute__((always_inline)) inline

template <typename V>
struct Term {
    typename V::T add;   // joins 42 Y before the shift
    typename V::T base;  // added after it
};

template <typename V>
struct PairTerms {
    Term<V> red, green, blue;
};

// 16-bit lanes seen as byte pairs: `raw` itself, and its low and high bytes
// each widened to a lane. Loaded from luma, low bytes are even pixels and
// high bytes odd ones; loaded from chroma, each lane is one pair. weigh() gives low * a + high * b
// per lane.
template <typename V>
struct BytePairs {
    typename V::T raw, low, high;
    explicit BytePairs(const uint8_t* p)
        : raw(V::load(p)), low(V::bitAnd(raw, V::set(0xFF))), high(V::shr(raw, 8)) {}
    typename V::T weigh(int8_t a, int8_t b) const { return V::weigh(*this, a, b); }
};

// The pair's terms; for the SP128M rule P is the pair's second byte and Q its
// first.
template <typename V, bool kExchanged>
QUILLON_X86_INLINE PairTerms<V> pairTerms(const BytePairs<V>& c) {
    const auto pq = [&c](int8_t p, int8_t q) { return kExchanged ? c.weigh(q, p) : c.weigh(p, q); };
    PairTerms<V> t;
    t.red.add = V::add(pq(0, -103), V::set(224));
    t.red.base = V::add(pq(0, 2), V::set(-224));
    t.green.add = V::add(pq(-100, 48), V::set(96));
    t.green.base = V::add(pq(0, -1), V::set(135));
    t.blue.add = V::add(pq(5, 0), V::set(224));
    t.blue.base = V::add(pq(2, 0), V::set(-278));
    return t;
}

// floor(sum / 256) of one component.
template <typename V>
QUILLON_X86_INLINE typename V::T floorQuotient(typename V::T y, typename V::T y42,
                                               const Term<V>& t) {
    return V::add(V::add(t.base, y), V::sra(V::add(y42, t.add), 8));
}

// One component of the even and the odd pixels, clamped to 0..255 by one
// saturating pack: in each 128-bit half, the even pixels' bytes and then the
// odd pixels'.
template <typename V>
QUILLON_X86_INLINE typename V::T clampedBytes(const typename V::T y[2], const typename V::T y42[2],
                                              const Term<V>& t) {
    return V::packBytes(floorQuotient<V>(y[0], y42[0], t), floorQuotient<V>(y[1], y42[1], t));
}

// The table index of a component for any table: the sum divided by 256
// truncating toward zero. The split gives floor(sum / 256) and, in the low
// byte of the remainder, sum mod 256; a negative sum that is not a multiple
// of 256 truncates one above its floor.
template <typename V>
typename V::T quotient(typename V::T y, typename V::T y42, const Term<V>& t) {
    const typename V::T rest = V::add(y42, t.add);
    const typename V::T floor = V::add(V::add(t.base, y), V::sra(rest, 8));
    const typename V::T negative = V::less(floor, V::set(0));
    const typename V::T exact = V::equal(V::bitAnd(rest, V::set(0xFF)), V::set(0));
    return V::sub(floor, V::andNot(exact, negative));  // a true mask is -1
}

// Components of 0..255 in 16-bit lanes to RGB565. The SP128M rule is the
// tiled rule on the exchanged bytes with its top and low fields exchanged.
template <typename V, bool kExchanged>
typename V::T pack565(typename V::T red, typename V::T green, typename V::T blue) {
    const typename V::T top = kExchanged ? blue : red;
    const typename V::T low = kExchanged ? red : blue;
    return V::bitOr(V::bitOr(V::shl(V::bitAnd(top, V::set(0xF8)), 8),
                             V::shl(V::bitAnd(green, V::set(0xFC)), 3)),
                    V::shr(low, 3));
}

// The pixels of a block from its clamped component bytes. Each field is cut
// out of its byte by 16-bit shifts whose spill into the neighbouring byte the
// masks remove; the low and high bytes of each pixel are then paired.
// Streaming stores need dst on a cache line.
template <typename V, bool kExchanged, bool kStream>
QUILLON_X86_INLINE void storePixels(uint8_t* dst, typename V::T red, typename V::T green,
                                    typename V::T blue) {
    const typename V::T top = kExchanged ? blue : red;
    const typename V::T low = kExchanged ? red : blue;
    const typename V::T highBytes = V::bitOr(V::bitAnd(top, V::set(int16_t(0xF8F8))),
                                             V::bitAnd(V::shr(green, 5), V::set(0x0707)));
    const typename V::T lowBytes = V::bitOr(V::bitAnd(V::shl(green, 3), V::set(int16_t(0xE0E0))),
                                            V::bitAnd(V::shr(low, 3), V::set(0x1F1F)));
    V::template storeInterleaved<kStream>(dst, V::pairBytesLow(lowBytes, highBytes),
                                          V::pairBytesHigh(lowBytes, highBytes));
}

template <typename V, bool kExchanged, bool kStream>
QUILLON_X86_INLINE void storeClamped(uint8_t* dst, const uint8_t* luma, const PairTerms<V>& t) {
    const BytePairs<V> l(luma);
    const typename V::T y[2] = {l.low, l.high};
    const typename V::T y42[2] = {l.weigh(42, 0), l.weigh(0, 42)};
    storePixels<V, kExchanged, kStream>(dst, clampedBytes<V>(y, y42, t.red),
                                        clampedBytes<V>(y, y42, t.green),
                                        clampedBytes<V>(y, y42, t.blue));
}

// The first `count` pixels, a multiple of 2 * kLanes, of two frame rows that
// share their chroma row (luma1 null for a lone row): the pair terms are
// worked out once for both.
// Rows at least kPrefetchRow pixels long are fetched kPrefetchBytes ahead of
// the conversion in all three streams (two luma rows and their chroma row):
// with the hardware prefetchers alone, a frame that is not cached keeps the
// kernel waiting. 8 KiB ahead keeps enough lines in flight to run at the
// memory's speed (1 KiB ahead left a frame of 3840 x 2160 a third slower);
// past a row's end it reaches the rows that follow, which is where a plane's
// next rows lie. Shorter rows, such as a tile's, are fetched by their caller,
// which knows where the next ones lie.
constexpr size_t kPrefetchBytes = 8192;
constexpr size_t kPrefetchRow = 256;

// Inlined into the loop over rows, so that the constants it needs are set
// once per block rather than once per pair of rows: a tile has 16 pairs of
// one or two vector steps each. kBoth: a second row shares the chroma row
// (otherwise luma1 and dst1 are not used). kSteps, unless 0: `count` is that
// many vector steps, as in a tile's rows (one at 32 lanes, two at 16), so no
// loop is left around them; a tile's rows through the loop measured AVX2's
// tiled frames 6 to 7% slower.
template <typename V, bool kExchanged, bool kStream, bool kBoth, size_t kSteps>
QUILLON_X86_INLINE void rowPairClamp(const uint8_t* luma0, const uint8_t* luma1,
                                     const uint8_t* pairs, uint8_t* dst0, uint8_t* dst1,
                                     size_t count, bool prefetch) {
    const size_t end = kSteps != 0 ? kSteps * 2 * V::kLanes : count;
    for (size_t x = 0; x < end; x += 2 * V::kLanes) {
        if (kSteps == 0 && prefetch) {
            __builtin_prefetch(pairs + x + kPrefetchBytes);
            __builtin_prefetch(luma0 + x + kPrefetchBytes);
            if (kBoth) __builtin_prefetch(luma1 + x + kPrefetchBytes);
        }
        const PairTerms<V> t = pairTerms<V, kExchanged>(BytePairs<V>(pairs + x));
        storeClamped<V, kExchanged, kStream>(dst0 + 2 * x, luma0 + x, t);
        if (kBoth) storeClamped<V, kExchanged, kStream>(dst1 + 2 * x, luma1 + x, t);
    }
}

template <typename V, bool kExchanged, bool kStream, size_t kSteps>
void rowsClamp(const uint8_t* luma, ptrdiff_t lumaStride, const uint8_t* pairs,
               ptrdiff_t pairsStride, uint8_t* dst, ptrdiff_t dstStride, size_t whole,
               size_t rows) {
    const bool prefetch = whole >= kPrefetchRow;
    for (size_t i = 0; i + 1 < rows;
         i += 2, luma += 2 * lumaStride, pairs += pairsStride, dst += 2 * dstStride) {
        rowPairClamp<V, kExchanged, kStream, true, kSteps>(luma, luma + lumaStride, pairs, dst,
                                                           dst + dstStride, whole, prefetch);
    }
    if (rows % 2 == 1) {
        rowPairClamp<V, kExchanged, kStream, false, kSteps>(luma, nullptr, pairs, dst, nullptr,
                                                            whole, prefetch);
    }
}

template <typename V, bool kExchanged, bool kStream>
void wholeVectorsClamp(const uint8_t* luma, ptrdiff_t lumaStride, const uint8_t* pairs,
                       ptrdiff_t pairsStride, uint8_t* dst, ptrdiff_t dstStride, size_t whole,
                       size_t rows) {
    if (whole == 0) return;
    if (whole == 2 * V::kLanes) {
        rowsClamp<V, kExchanged, kStream, 1>(luma, lumaStride, pairs, pairsStride, dst, dstStride,
                                             whole, rows);
    } else {
        rowsClamp<V, kExchanged, kStream, 0>(luma, lumaStride, pairs, pairsStride, dst, dstStride,
                                             whole, rows);
    }
}

// Whether every row of a block starts on a cache line: each vector step then
// writes whole lines, which is what lets streaming stores bypass the caches
// without first reading the lines they fill.
inline bool rowsOnCacheLines(const uint8_t* dst, ptrdiff_t dstStride) {
    return ((reinterpret_cast<uintptr_t>(dst) | static_cast<uintptr_t>(dstStride)) & 63) == 0;
}

// kStream: the caller's picture is larger than the caches, so whole lines
// are written past them where the rows allow it, and ordinary stores are
// used where they do not.
template <typename V, bool kExchanged, bool kStream = false>
void blockClamp(const uint8_t* luma, ptrdiff_t lumaStride, const uint8_t* pairs,
                ptrdiff_t pairsStride, uint8_t* dst, ptrdiff_t dstStride, size_t count, size_t rows,
                const uint8_t* clipTable) {
    // Whole vectors of every row first, then the rows' last few pixels: no
    // call inside the first loop, so its constants stay in registers across
    // rows (a call would clobber them).
    const size_t whole = count / (2 * V::kLanes) * (2 * V::kLanes);
    if (kStream && rowsOnCacheLines(dst, dstStride)) {
        // The caller's StreamScope orders these stores when the frame is done.
        wholeVectorsClamp<V, kExchanged, true>(luma, lumaStride, pairs, pairsStride, dst, dstStride,
                                               whole, rows);
    } else {
        wholeVectorsClamp<V, kExchanged, false>(luma, lumaStride, pairs, pairsStride, dst,
                                                dstStride, whole, rows);
    }
    if (whole == count) return;
    forEachRow(
        [&](const uint8_t* y, const uint8_t* c, uint8_t* out) {
            scalarRest<kExchanged>(y + whole, c + whole, out + 2 * whole, count - whole, clipTable);
        },
        luma, lumaStride, pairs, pairsStride, dst, dstStride, rows);
}

// The blocks of a run whose rows are whole vectors, all in one loop, so that
// the constants are set once per run rather than once per block. Each pair
// of rows asks for the lines of the block ahead that it consumes itself,
// which keeps the requests in flight as steady as the conversion: asked for
// all at once at each block's start, as the one-block kernels' caller does,
// the same requests left cold frames 2 to 2.9 times as slow as the linear
// route, and as requests for the second-level cache only, 1.3 to 1.5.
template <typename V, bool kExchanged, bool kStream, size_t kSteps>
void runRowsClamp(const Rgb565RunBlock* blocks, size_t count, size_t width, size_t rows,
                  uint8_t* dst, ptrdiff_t dstStride) {
    // With kSteps the width is a constant, and so is each pair of rows'
    // count of requests, which then unroll: counted in loops, they left
    // AVX-512's tiled 1920 x 1080 about 3% slower warm.
    const size_t w = kSteps != 0 ? kSteps * 2 * V::kLanes : width;
    const ptrdiff_t stride = static_cast<ptrdiff_t>(w);
    for (size_t j = 0; j < count; ++j, dst += 2 * stride) {
        const uint8_t* y = blocks[j].luma;
        const uint8_t* c = blocks[j].pairs;
        const uint8_t* fetchY = blocks[j].fetchLuma;
        const uint8_t* fetchC = blocks[j].fetchPairs;
        const bool fetch = fetchY != nullptr && fetchC != nullptr;
        uint8_t* out = dst;
        size_t i = 0;
        for (; i + 1 < rows; i += 2) {
            if (fetch) {
                fetchSpan(fetchY, 2 * w);
                fetchSpan(fetchC, w);
                fetchY += 2 * stride;
                fetchC += stride;
            }
            rowPairClamp<V, kExchanged, kStream, true, kSteps>(y, y + stride, c, out,
                                                               out + dstStride, w, false);
            y += 2 * stride;
            c += stride;
            out += 2 * dstStride;
        }
        if (i < rows) {
            if (fetch) {
                fetchSpan(fetchY, w);
                fetchSpan(fetchC, w);
            }
            rowPairClamp<V, kExchanged, kStream, false, kSteps>(y, nullptr, c, out, nullptr, w,
                                                                false);
        }
    }
}

template <typename V, bool kExchanged, bool kStream>
void runWholeVectorsClamp(const Rgb565RunBlock* blocks, size_t count, size_t width, size_t rows,
                          uint8_t* dst, ptrdiff_t dstStride) {
    if (width == 2 * V::kLanes) {
        runRowsClamp<V, kExchanged, kStream, 1>(blocks, count, width, rows, dst, dstStride);
    } else if (width == 4 * V::kLanes) {
        runRowsClamp<V, kExchanged, kStream, 2>(blocks, count, width, rows, dst, dstStride);
    } else {
        runRowsClamp<V, kExchanged, kStream, 0>(blocks, count, width, rows, dst, dstStride);
    }
}

// A run of blocks (Rgb565BlockRunFn) with the standard table. A last block
// narrower than the rest, and blocks that are not whole vectors wide, go
// through blockClamp one by one.
template <typename V, bool kExchanged, bool kStream = false>
void blockRunClamp(const Rgb565RunBlock* blocks, size_t count, size_t width, size_t lastCount,
                   size_t rows, uint8_t* dst, ptrdiff_t dstStride, const uint8_t* clipTable) {
    if (count == 0) return;
    const ptrdiff_t blockBytes = 2 * static_cast<ptrdiff_t>(width);
    size_t looped = 0;
    if (width != 0 && width % (2 * V::kLanes) == 0) {
        looped = lastCount == width ? count : count - 1;
        // Every block starts where the one before ends, so when the first
        // is on a cache line all are, if a block is whole lines wide.
        if (kStream && blockBytes % 64 == 0 && rowsOnCacheLines(dst, dstStride)) {
            runWholeVectorsClamp<V, kExchanged, true>(blocks, looped, width, rows, dst, dstStride);
        } else {
            runWholeVectorsClamp<V, kExchanged, false>(blocks, looped, width, rows, dst, dstStride);
        }
    }
    for (size_t j = looped; j < count; ++j) {
        fetchBlockPlane(blocks[j].fetchLuma, width * rows);
        fetchBlockPlane(blocks[j].fetchPairs, width * ((rows + 1) / 2));
        blockClamp<V, kExchanged, kStream>(blocks[j].luma, static_cast<ptrdiff_t>(width),
                                           blocks[j].pairs, static_cast<ptrdiff_t>(width),
                                           dst + blockBytes * static_cast<ptrdiff_t>(j), dstStride,
                                           j + 1 == count ? lastCount : width, rows, clipTable);
    }
}

// Any table: the indices are computed in vectors, the entries fetched by
// V::lookup (which reads no byte outside -277..534), and the pixels packed in
// vectors again.
template <typename V, bool kExchanged>
void rowLookup(const uint8_t* luma, const uint8_t* pairs, uint8_t* dst, size_t count,
               const uint8_t* clipTable) {
    constexpr size_t kStep = 2 * V::kLanes;
    size_t x = 0;
    for (; x + kStep <= count; x += kStep) {
        const PairTerms<V> t = pairTerms<V, kExchanged>(BytePairs<V>(pairs + x));
        const BytePairs<V> l(luma + x);
        typename V::T out[2];
        for (int parity = 0; parity < 2; ++parity) {
            const typename V::T y = parity == 0 ? l.low : l.high;
            const typename V::T y42 = parity == 0 ? l.weigh(42, 0) : l.weigh(0, 42);
            out[parity] = pack565<V, kExchanged>(V::lookup(clipTable, quotient<V>(y, y42, t.red)),
                                                 V::lookup(clipTable, quotient<V>(y, y42, t.green)),
                                                 V::lookup(clipTable, quotient<V>(y, y42, t.blue)));
        }
        V::template storeInterleaved<false>(dst + 2 * x, out[0], out[1]);
    }
    scalarRest<kExchanged>(luma + x, pairs + x, dst + 2 * x, count - x, clipTable);
}

}  // namespace
}  // namespace x86rgb
}  // namespace quillon

#endif  // QUILLON_RGB_RGB565_ROWS_X86_H
