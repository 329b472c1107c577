#if defined(__x86_64__)

#include <immintrin.h>

#include "rgb/rgb565_rows_x86.h"

// AVX-512 with BW and VBMI, chosen at run time. The standard table goes
// through the shared clamp kernel on 32 lanes. Any other table is held whole
// in thirteen registers, and each component byte is fetched by byte permutes
// instead of gathers.

namespace quillon {

namespace {

struct Avx512 {
    using T = __m512i;
    static constexpr size_t kLanes = 32;
    static T load(const uint8_t* p) { return _mm512_loadu_si512(p); }
    static T set(int16_t v) { return _mm512_set1_epi16(v); }
    static T add(T a, T b) { return _mm512_add_epi16(a, b); }
    static T sub(T a, T b) { return _mm512_sub_epi16(a, b); }
    static T mul(T a, T b) { return _mm512_mullo_epi16(a, b); }
    static T shr(T a, int n) { return _mm512_srli_epi16(a, static_cast<unsigned>(n)); }
    static T sra(T a, int n) { return _mm512_srai_epi16(a, static_cast<unsigned>(n)); }
    static T shl(T a, int n) { return _mm512_slli_epi16(a, static_cast<unsigned>(n)); }
    // As in AVX2: no product sum here comes near the saturation bound.
    template <typename Pairs>
    static T weigh(const Pairs& p, int8_t a, int8_t b) {
        const int16_t weights =
            static_cast<int16_t>(static_cast<uint8_t>(b) << 8 | static_cast<uint8_t>(a));
        return _mm512_maddubs_epi16(p.raw, _mm512_set1_epi16(weights));
    }
    // Both work within each 128-bit quarter, and undo each other's order.
    static T packBytes(T a, T b) { return _mm512_packus_epi16(a, b); }
    static T pairBytesLow(T low, T high) { return _mm512_unpacklo_epi8(low, high); }
    static T pairBytesHigh(T low, T high) { return _mm512_unpackhi_epi8(low, high); }
    static T bitAnd(T a, T b) { return _mm512_and_si512(a, b); }
    static T bitOr(T a, T b) { return _mm512_or_si512(a, b); }
    // Even and odd pixels back in order. The unpacks work within each
    // quarter: quarter i of lo holds pixels 16i..16i+7, of hi 16i+8..16i+15.
    template <bool kStream>
    static void storeInterleaved(uint8_t* dst, T even, T odd) {
        const T lo = _mm512_unpacklo_epi16(even, odd);
        const T hi = _mm512_unpackhi_epi16(even, odd);
        store<kStream>(
            dst, _mm512_permutex2var_epi64(lo, _mm512_set_epi64(11, 10, 3, 2, 9, 8, 1, 0), hi));
        store<kStream>(dst + 64, _mm512_permutex2var_epi64(
                                     lo, _mm512_set_epi64(15, 14, 7, 6, 13, 12, 5, 4), hi));
    }
    template <bool kStream>
    static void store(uint8_t* dst, T v) {
        if (kStream) {
            _mm512_stream_si512(reinterpret_cast<T*>(dst), v);
        } else {
            _mm512_storeu_si512(dst, v);
        }
    }
};

using x86rgb::BytePairs;
using x86rgb::PairTerms;
using x86rgb::Term;

// Table indices are offset by 277, so that entry -277 is byte 0 of the first
// register and entry 534 byte 43 of the last.
constexpr int kOffset = 277;
constexpr int kEntries = 812;
constexpr int kParts = (kEntries + 63) / 64;

template <typename F>
__m512i bytesOf(F f) {
    alignas(64) uint8_t b[64];
    for (int j = 0; j < 64; ++j) b[j] = static_cast<uint8_t>(f(j));
    return _mm512_load_si512(b);
}

struct Lookup {
    __m512i part[kParts];
    // Bytes in pixel order from the even pixels' and the odd pixels' 16-bit
    // lanes: the low bytes of both, and the high bytes.
    __m512i lowBytes, highBytes;
    // Pixel bytes in order from the 64 low and 64 high bytes of pixels.
    __m512i firstHalf, secondHalf;

    explicit Lookup(const uint8_t* clipTable) {
        const uint8_t* first = clipTable - kOffset;
        for (int i = 0; i + 1 < kParts; ++i) part[i] = _mm512_loadu_si512(first + 64 * i);
        // Masked off bytes are not read, so nothing past entry 534 is touched.
        const int rest = kEntries - 64 * (kParts - 1);
        part[kParts - 1] =
            _mm512_maskz_loadu_epi8((uint64_t{1} << rest) - 1, first + 64 * (kParts - 1));
        lowBytes = bytesOf([](int j) { return (j & ~1) + 64 * (j & 1); });
        highBytes = bytesOf([](int j) { return (j & ~1) + 64 * (j & 1) + 1; });
        firstHalf = bytesOf([](int j) { return j / 2 + 64 * (j & 1); });
        secondHalf = bytesOf([](int j) { return 32 + j / 2 + 64 * (j & 1); });
    }

    // Entries of 64 offset indices, given as their low bytes and their high
    // bytes (0..3). Every 128 entries take one two-register permute on the
    // low seven bits; bit 7 picks within a run of 256, the high byte among
    // the runs. kRuns is 3 for the components that stay below offset index
    // 768, 4 for blue.
    template <int kRuns>
    QUILLON_X86_INLINE __m512i entries(__m512i low, __m512i high) const {
        const __mmask64 upper = _mm512_movepi8_mask(low);
        const __mmask64 odd = _mm512_test_epi8_mask(high, _mm512_set1_epi8(1));
        const __mmask64 late = _mm512_test_epi8_mask(high, _mm512_set1_epi8(2));
        const auto run = [&](int k) {
            return _mm512_mask_blend_epi8(
                upper, _mm512_permutex2var_epi8(part[4 * k], low, part[4 * k + 1]),
                _mm512_permutex2var_epi8(part[4 * k + 2], low, part[4 * k + 3]));
        };
        const __m512i early = _mm512_mask_blend_epi8(odd, run(0), run(1));
        // Offset indices 768..811 have low bytes 0..43: bit 6 is clear, so
        // only the last register is read.
        const __m512i last =
            kRuns == 4 ? _mm512_mask_blend_epi8(odd, run(2),
                                                _mm512_permutex2var_epi8(part[12], low, part[12]))
                       : run(2);
        return _mm512_mask_blend_epi8(late, early, last);
    }
};

static_assert(kParts == 13, "the blue lookup's last run is the last register");

// The offset table index of one component in 16-bit lanes: the sum divided by
// 256 truncating toward zero, plus 277 (folded into the term's base). The
// split gives the floor; a negative sum that is not a multiple of 256
// truncates one above it.
QUILLON_X86_INLINE __m512i offsetIndex(__m512i y, __m512i y42, const Term<Avx512>& t) {
    const __m512i rest = _mm512_add_epi16(y42, t.add);
    const __m512i floor = _mm512_add_epi16(_mm512_add_epi16(t.base, y), _mm512_srai_epi16(rest, 8));
    const __mmask32 inexact = _mm512_test_epi16_mask(rest, _mm512_set1_epi16(0xFF));
    const __mmask32 up = _mm512_mask_cmplt_epi16_mask(inexact, floor, _mm512_set1_epi16(kOffset));
    return _mm512_mask_add_epi16(floor, up, floor, _mm512_set1_epi16(1));
}

// One component of 64 pixels, even and odd lanes merged into pixel order.
template <int kRuns>
QUILLON_X86_INLINE __m512i component(const Lookup& l, const __m512i y[2], const __m512i y42[2],
                                     const Term<Avx512>& t) {
    const __m512i even = offsetIndex(y[0], y42[0], t);
    const __m512i odd = offsetIndex(y[1], y42[1], t);
    return l.entries<kRuns>(_mm512_permutex2var_epi8(even, l.lowBytes, odd),
                            _mm512_permutex2var_epi8(even, l.highBytes, odd));
}

// 64 pixels of one row from the terms of their 32 pairs.
template <bool kExchanged>
QUILLON_X86_INLINE void store64(const Lookup& l, uint8_t* dst, const uint8_t* luma,
                                const PairTerms<Avx512>& t) {
    const BytePairs<Avx512> p(luma);
    const __m512i y[2] = {p.low, p.high};
    const __m512i y42[2] = {p.weigh(42, 0), p.weigh(0, 42)};
    const __m512i red = component<3>(l, y, y42, t.red);
    const __m512i green = component<3>(l, y, y42, t.green);
    const __m512i blue = component<4>(l, y, y42, t.blue);
    const __m512i top = kExchanged ? blue : red;
    const __m512i low = kExchanged ? red : blue;
    // 16-bit shifts move each field into place; the selecting masks drop
    // what spills over from the neighbouring byte.
    const __m512i lowBytes =
        _mm512_ternarylogic_epi32(_mm512_set1_epi8(static_cast<char>(0xE0)),
                                  _mm512_slli_epi16(green, 3), _mm512_srli_epi16(low, 3), 0xCA);
    const __m512i highBytes = _mm512_ternarylogic_epi32(_mm512_set1_epi8(static_cast<char>(0xF8)),
                                                        top, _mm512_srli_epi16(green, 5), 0xCA);
    _mm512_storeu_si512(dst, _mm512_permutex2var_epi8(lowBytes, l.firstHalf, highBytes));
    _mm512_storeu_si512(dst + 64, _mm512_permutex2var_epi8(lowBytes, l.secondHalf, highBytes));
}

template <bool kExchanged>
void blockLookup(const uint8_t* luma, ptrdiff_t lumaStride, const uint8_t* pairs,
                 ptrdiff_t pairsStride, uint8_t* dst, ptrdiff_t dstStride, size_t count,
                 size_t rows, const uint8_t* clipTable) {
    const Lookup l(clipTable);
    const size_t whole = count / 64 * 64;
    for (size_t i = 0; i < rows; i += 2) {
        const uint8_t* y0 = luma + static_cast<ptrdiff_t>(i) * lumaStride;
        const uint8_t* c = pairs + static_cast<ptrdiff_t>(i / 2) * pairsStride;
        uint8_t* out0 = dst + static_cast<ptrdiff_t>(i) * dstStride;
        const bool both = i + 1 < rows;
        for (size_t x = 0; x < whole; x += 64) {
            PairTerms<Avx512> t = x86rgb::pairTerms<Avx512, kExchanged>(BytePairs<Avx512>(c + x));
            const __m512i offset = _mm512_set1_epi16(kOffset);
            t.red.base = _mm512_add_epi16(t.red.base, offset);
            t.green.base = _mm512_add_epi16(t.green.base, offset);
            t.blue.base = _mm512_add_epi16(t.blue.base, offset);
            store64<kExchanged>(l, out0 + 2 * x, y0 + x, t);
            if (both) store64<kExchanged>(l, out0 + dstStride + 2 * x, y0 + lumaStride + x, t);
        }
    }
    if (whole == count) return;
    forEachRow(
        [&](const uint8_t* y, const uint8_t* c, uint8_t* out) {
            scalarRest<kExchanged>(y + whole, c + whole, out + 2 * whole, count - whole, clipTable);
        },
        luma, lumaStride, pairs, pairsStride, dst, dstStride, rows);
}

}  // namespace

QUILLON_RGB565_BLOCK(cbCrToRgb565BlockClamp_avx512) {
    x86rgb::blockClamp<Avx512, false>(luma, lumaStride, pairs, pairsStride, dst, dstStride, count,
                                      rows, clipTable);
}

QUILLON_RGB565_BLOCK(crCbToBgr565BlockClamp_avx512) {
    x86rgb::blockClamp<Avx512, true>(luma, lumaStride, pairs, pairsStride, dst, dstStride, count,
                                     rows, clipTable);
}

QUILLON_RGB565_BLOCK(cbCrToRgb565BlockClampStream_avx512) {
    x86rgb::blockClamp<Avx512, false, true>(luma, lumaStride, pairs, pairsStride, dst, dstStride,
                                            count, rows, clipTable);
}

QUILLON_RGB565_BLOCK(crCbToBgr565BlockClampStream_avx512) {
    x86rgb::blockClamp<Avx512, true, true>(luma, lumaStride, pairs, pairsStride, dst, dstStride,
                                           count, rows, clipTable);
}

QUILLON_RGB565_BLOCK_RUN(cbCrToRgb565BlockRunClamp_avx512) {
    x86rgb::blockRunClamp<Avx512, false>(blocks, count, width, lastCount, rows, dst, dstStride,
                                         clipTable);
}

QUILLON_RGB565_BLOCK_RUN(cbCrToRgb565BlockRunClampStream_avx512) {
    x86rgb::blockRunClamp<Avx512, false, true>(blocks, count, width, lastCount, rows, dst,
                                               dstStride, clipTable);
}

QUILLON_RGB565_BLOCK(cbCrToRgb565Block_avx512) {
    blockLookup<false>(luma, lumaStride, pairs, pairsStride, dst, dstStride, count, rows,
                       clipTable);
}

QUILLON_RGB565_BLOCK(crCbToBgr565Block_avx512) {
    blockLookup<true>(luma, lumaStride, pairs, pairsStride, dst, dstStride, count, rows, clipTable);
}

}  // namespace quillon

#endif  // __x86_64__
