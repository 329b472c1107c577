// The RGB block kernels shared by SSE2 and AVX2, written once over a vector
// type V whose kernel file compiles this for its own instruction set. They
// compute the rule of rgb_rows.h exactly, in the forms it was built for:
//   Yq: the luma byte paired with itself is Y * 257 in a 16-bit lane, and
//       the unsigned high product by yGain is Yq;
//   Cq: each pair widened to two 16-bit lanes, one multiply-add by the
//       component's (cb, cr) sums both products in a 32-bit lane, then the
//       bias and an arithmetic shift by 7;
//   the component: Yq + Cq with signed saturation, an arithmetic shift by 6
//       and the unsigned saturating pack, which is the clamp.
// Saturation changes nothing: a sum past 32767 is past 255 * 64, one below
// -32768 below 0. Each pair's Cq is worked out once and serves its two
// pixels in both rows that share the chroma row.
//
// V supplies the instructions and, per layout, the order in which a step's
// bytes are loaded (both the luma and the chroma bytes, so that pixel and
// pair still meet) and the stores of its byte order.
#ifndef QUILLON_RGB_RGB_ROWS_X86_H
#define QUILLON_RGB_RGB_ROWS_X86_H

#include <stddef.h>
#include <stdint.h>

#include "rgb/rgb_rows.h"

namespace quillon {
namespace x86ycc {
// Internal to each kernel file: no copy built for one instruction set may
// serve another file's callers.
namespace {

// Inlined into the loops whatever the compiler thinks of their size, so that
// the constants stay in registers.
#define QUILLON_RGB_X86_INLINE __attribute__((always_inline)) inline

// Which component sits at byte i of a pixel of a 3- or 4-byte layout: 0, 1
// and 2 for R, G and B, kOpaqueByte for the x or A byte.
constexpr int kOpaqueByte = 3;
constexpr int componentAt(RgbLayout l, int i) {
    switch (l) {
        case RgbLayout::kRGBx:
        case RgbLayout::kRGBA:
        case RgbLayout::kRGB:
            return i;
        case RgbLayout::kBGRx:
        case RgbLayout::kBGRA:
        case RgbLayout::kBGR:
            return i == 3 ? kOpaqueByte : 2 - i;
        case RgbLayout::kxRGB:
        case RgbLayout::kARGB:
            return i == 0 ? kOpaqueByte : i - 1;
        case RgbLayout::kxBGR:
        case RgbLayout::kABGR:
            return i == 0 ? kOpaqueByte : 3 - i;
        default:
            return kOpaqueByte;
    }
}

// The rule's constants in vectors, set once per block.
template <typename V>
struct Weights {
    typename V::T gain;     // yGain in every 16-bit lane
    typename V::T pair[3];  // per component, (cb, cr) in every 32-bit lane
    typename V::T bias[3];  // per component, in every 32-bit lane
    explicit Weights(const RgbCoefficients& c) : gain(V::set16(static_cast<int16_t>(c.yGain))) {
        for (int i = 0; i < 3; ++i) {
            pair[i] = V::set32(static_cast<int32_t>(static_cast<uint32_t>(c.cr[i]) << 16 |
                                                    (static_cast<uint32_t>(c.cb[i]) & 0xFFFF)));
            bias[i] = V::set32(c.bias[i]);
        }
    }
};

// The chroma parts of one step's pairs, each repeated for its two pixels:
// `low` meets the luma step's low bytes paired (V::pairLow), `high` its
// high bytes.
template <typename V>
struct ChromaParts {
    typename V::T low[3], high[3];
};

template <typename V>
QUILLON_RGB_X86_INLINE ChromaParts<V> chromaParts(typename V::T pairs, const Weights<V>& w) {
    const typename V::T zero = V::zero();
    const typename V::T first = V::pairLow(pairs, zero);
    const typename V::T second = V::pairHigh(pairs, zero);
    ChromaParts<V> p;
    for (int i = 0; i < 3; ++i) {
        const typename V::T a = V::sra32(V::add32(V::madd(first, w.pair[i]), w.bias[i]), 7);
        const typename V::T b = V::sra32(V::add32(V::madd(second, w.pair[i]), w.bias[i]), 7);
        V::repeatPerPixel(a, b, &p.low[i], &p.high[i]);
    }
    return p;
}

// R, G and B bytes of one step's pixels, in the step's load order.
template <typename V>
struct Components {
    typename V::T c[3];
};

template <typename V>
QUILLON_RGB_X86_INLINE Components<V> components(typename V::T y, const ChromaParts<V>& p,
                                                const Weights<V>& w) {
    const typename V::T yLow = V::mulhiU16(V::pairLow(y, y), w.gain);
    const typename V::T yHigh = V::mulhiU16(V::pairHigh(y, y), w.gain);
    Components<V> out;
    for (int i = 0; i < 3; ++i) {
        out.c[i] = V::packU8(V::sra16(V::adds16(yLow, p.low[i]), 6),
                             V::sra16(V::adds16(yHigh, p.high[i]), 6));
    }
    return out;
}

// Rows of at least this many pixels fetch their three streams this far
// ahead, as the RGB565 kernels do (rgb565_rows_x86.h); a tile's short rows
// are fetched by the tile walk.
constexpr size_t kPrefetchBytes = 8192;
constexpr size_t kPrefetchRow = 256;

// The first `whole` pixels (a multiple of V::kPixels) of one or two rows
// that share a chroma row: the chroma parts are worked out once for both.
template <typename V, RgbLayout kLayout, bool kStream, bool kBoth, bool kPrefetch>
QUILLON_RGB_X86_INLINE void rowPair(const uint8_t* luma0, const uint8_t* luma1,
                                    const uint8_t* pairs, uint8_t* dst0, uint8_t* dst1,
                                    size_t whole, const Weights<V>& w) {
    constexpr size_t kBytes = bytesPerPixelOf(kLayout);
    for (size_t x = 0; x < whole; x += V::kPixels) {
        if (kPrefetch) {
            __builtin_prefetch(pairs + x + kPrefetchBytes);
            __builtin_prefetch(luma0 + x + kPrefetchBytes);
            if (kBoth) __builtin_prefetch(luma1 + x + kPrefetchBytes);
        }
        const ChromaParts<V> p = chromaParts<V>(V::template load<kLayout>(pairs + x), w);
        V::template store<kLayout, kStream>(
            dst0 + kBytes * x, components<V>(V::template load<kLayout>(luma0 + x), p, w));
        if (kBoth) {
            V::template store<kLayout, kStream>(
                dst1 + kBytes * x, components<V>(V::template load<kLayout>(luma1 + x), p, w));
        }
    }
}

template <typename V, RgbLayout kLayout, bool kStream, bool kPrefetch>
void wholeRows(const uint8_t* luma, ptrdiff_t lumaStride, const uint8_t* pairs,
               ptrdiff_t pairsStride, uint8_t* dst, ptrdiff_t dstStride, size_t whole, size_t rows,
               const Weights<V>& w) {
    size_t i = 0;
    for (; i + 1 < rows;
         i += 2, luma += 2 * lumaStride, pairs += pairsStride, dst += 2 * dstStride) {
        rowPair<V, kLayout, kStream, true, kPrefetch>(luma, luma + lumaStride, pairs, dst,
                                                      dst + dstStride, whole, w);
    }
    if (i < rows) {
        rowPair<V, kLayout, kStream, false, kPrefetch>(luma, nullptr, pairs, dst, nullptr, whole,
                                                       w);
    }
}

template <typename V, RgbLayout kLayout, bool kStream>
void wholeRowsFetching(const uint8_t* luma, ptrdiff_t lumaStride, const uint8_t* pairs,
                       ptrdiff_t pairsStride, uint8_t* dst, ptrdiff_t dstStride, size_t whole,
                       size_t rows, const Weights<V>& w) {
    if (whole >= kPrefetchRow) {
        wholeRows<V, kLayout, kStream, true>(luma, lumaStride, pairs, pairsStride, dst, dstStride,
                                             whole, rows, w);
    } else {
        wholeRows<V, kLayout, kStream, false>(luma, lumaStride, pairs, pairsStride, dst, dstStride,
                                              whole, rows, w);
    }
}

// Whether every row starts on a cache line, so that streaming stores fill
// whole lines (and meet the alignment they need).
inline bool rowsOnCacheLines(const uint8_t* dst, ptrdiff_t dstStride) {
    return ((reinterpret_cast<uintptr_t>(dst) | static_cast<uintptr_t>(dstStride)) & 63) == 0;
}

// An RgbBlockFn: whole vector steps of every row, then the last pixels of
// each row, fewer than a step, by the scalar kernel from the same offsets.
// A step reads exactly its own luma and pair bytes, so nothing past the
// count is read or written. kStream: streaming stores where every row
// starts on a cache line, ordinary ones elsewhere; the caller's StreamScope
// orders them.
template <typename V, RgbLayout kLayout, bool kStream = false>
void block(const uint8_t* luma, ptrdiff_t lumaStride, const uint8_t* pairs, ptrdiff_t pairsStride,
           uint8_t* dst, ptrdiff_t dstStride, size_t count, size_t rows, const RgbCoefficients& c) {
    const size_t whole = count / V::kPixels * V::kPixels;
    if (whole != 0) {
        const Weights<V> w(c);
        bool streamed = false;
        if constexpr (kStream) {
            streamed = rowsOnCacheLines(dst, dstStride);
            if (streamed) {
                wholeRowsFetching<V, kLayout, true>(luma, lumaStride, pairs, pairsStride, dst,
                                                    dstStride, whole, rows, w);
            }
        }
        if (!streamed) {
            wholeRowsFetching<V, kLayout, false>(luma, lumaStride, pairs, pairsStride, dst,
                                                 dstStride, whole, rows, w);
        }
    }
    if (whole == count) return;
    constexpr size_t kBytes = bytesPerPixelOf(kLayout);
    ycbcrToRgbBlock_scalar<kLayout>(luma + whole, lumaStride, pairs + whole, pairsStride,
                                    dst + kBytes * whole, dstStride, count - whole, rows, c);
}

}  // namespace
}  // namespace x86ycc
}  // namespace quillon

#endif  // QUILLON_RGB_RGB_ROWS_X86_H
