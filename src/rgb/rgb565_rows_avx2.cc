#if defined(__x86_64__)

#include <immintrin.h>
#include <stddef.h>

#include "rgb/rgb565_rows_x86.h"

namespace quillon {

namespace {

struct Avx2 {
    using T = __m256i;
    static constexpr size_t kLanes = 16;
    static T load(const uint8_t* p) { return _mm256_loadu_si256(reinterpret_cast<const T*>(p)); }
    static T set(int16_t v) { return _mm256_set1_epi16(v); }
    static T add(T a, T b) { return _mm256_add_epi16(a, b); }
    static T sub(T a, T b) { return _mm256_sub_epi16(a, b); }
    static T mul(T a, T b) { return _mm256_mullo_epi16(a, b); }
    static T shr(T a, int n) { return _mm256_srli_epi16(a, n); }
    static T sra(T a, int n) { return _mm256_srai_epi16(a, n); }
    // One multiply-add weighs each lane's two bytes (unsigned) by two signed
    // bytes; no product sum here comes near the saturation bound.
    template <typename Pairs>
    static T weigh(const Pairs& p, int8_t a, int8_t b) {
        const int16_t weights =
            static_cast<int16_t>(static_cast<uint8_t>(b) << 8 | static_cast<uint8_t>(a));
        return _mm256_maddubs_epi16(p.raw, _mm256_set1_epi16(weights));
    }
    static T shl(T a, int n) { return _mm256_slli_epi16(a, n); }
    // Both work within each 128-bit half, and undo each other's order.
    static T packBytes(T a, T b) { return _mm256_packus_epi16(a, b); }
    static T pairBytesLow(T low, T high) { return _mm256_unpacklo_epi8(low, high); }
    static T pairBytesHigh(T low, T high) { return _mm256_unpackhi_epi8(low, high); }
    static T bitAnd(T a, T b) { return _mm256_and_si256(a, b); }
    static T bitOr(T a, T b) { return _mm256_or_si256(a, b); }
    static T less(T a, T b) { return _mm256_cmpgt_epi16(b, a); }
    static T equal(T a, T b) { return _mm256_cmpeq_epi16(a, b); }
    static T andNot(T a, T b) { return _mm256_andnot_si256(a, b); }
    // Even and odd pixels back in order. The unpacks work within each
    // 128-bit half: lo holds pixels 0-7 and 16-23, hi 8-15 and 24-31.
    template <bool kStream>
    static void storeInterleaved(uint8_t* dst, T even, T odd) {
        const T lo = _mm256_unpacklo_epi16(even, odd);
        const T hi = _mm256_unpackhi_epi16(even, odd);
        store<kStream>(dst, _mm256_permute2x128_si256(lo, hi, 0x20));
        store<kStream>(dst + 32, _mm256_permute2x128_si256(lo, hi, 0x31));
    }
    template <bool kStream>
    static void store(uint8_t* dst, T v) {
        if (kStream) {
            _mm256_stream_si256(reinterpret_cast<T*>(dst), v);
        } else {
            _mm256_storeu_si256(reinterpret_cast<T*>(dst), v);
        }
    }
};

// Any other table. AVX2's gathers cost more than plain loads on the
// machines measured, so the entries are read one by one, through tables
// that already hold each entry's share of a pixel: a 16-bit value per field,
// entry e giving (e >> 3) << 11 at the top, (e >> 2) << 5 in the middle and
// e >> 3 at the bottom. A pixel is then three loads and two ORs. The tables
// are filled on the stack once per call, from the 812 entries and no other
// byte; the indices are computed in vectors.
struct FieldTables {
    uint16_t top[812], middle[812], low[812];
};
// The lookups below address the three as one array of 3 * 812 entries.
static_assert(sizeof(FieldTables) == 3 * 812 * sizeof(uint16_t), "field tables are contiguous");

void fillFieldTables(FieldTables& f, const uint8_t* clipTable) {
    const uint8_t* const first = clipTable - 277;
    for (size_t j = 0; j < 812; j += 16) {
        // The last 16 entries end the table: the step overlaps the one before.
        const size_t at = j + 16 <= 812 ? j : 812 - 16;
        const __m256i e =
            _mm256_cvtepu8_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(first + at)));
        const auto put = [at](uint16_t* out, __m256i v) {
            _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + at), v);
        };
        put(f.top, _mm256_slli_epi16(_mm256_and_si256(e, _mm256_set1_epi16(0xF8)), 8));
        put(f.middle, _mm256_slli_epi16(_mm256_and_si256(e, _mm256_set1_epi16(0xFC)), 3));
        put(f.low, _mm256_srli_epi16(e, 3));
    }
}

// Where one parity's 16 pixels find their fields: the entry numbers in f,
// as the vectors that compute them leave them.
struct FieldEntries {
    uint16_t top[16];
    uint16_t middle[16];
    uint16_t low[16];
};
static_assert(offsetof(FieldEntries, middle) == 32 && offsetof(FieldEntries, low) == 64,
              "the lookups' displacements");

// Two neighbouring pixels of a parity: their entries, two to a 32-bit load,
// at byte `top` of the entries and 32 and 64 bytes on (middle and low), and
// their values stored at bytes `out0` and `out1` of dst. Byte offsets, as
// the instructions take them.
#define QUILLON_TWO_PIXELS(top, middle, low, out0, out1)   \
    "movl " top "(%[i]), %%r8d\n\t"                        \
    "movl " middle "(%[i]), %%r9d\n\t"                     \
    "movl " low "(%[i]), %%r10d\n\t"                       \
    "movzwl %%r8w, %%eax\n\t"                              \
    "movzwl %%r9w, %%ecx\n\t"                              \
    "movzwl %%r10w, %%edx\n\t"                             \
    "movzwl (%[f],%%rax,2), %%eax\n\t"                     \
    "orw (%[f],%%rcx,2), %%ax\n\t"                         \
    "orw (%[f],%%rdx,2), %%ax\n\t"                         \
    "movw %%ax, " out0 "(%[d])\n\t"                        \
    "shrl $16, %%r8d\n\t"                                  \
    "shrl $16, %%r9d\n\t"                                  \
    "shrl $16, %%r10d\n\t"                                 \
    "movzwl (%[f],%%r8,2), %%eax\n\t"                      \
    "orw (%[f],%%r9,2), %%ax\n\t"                          \
    "orw (%[f],%%r10,2), %%ax\n\t"                         \
    "movw %%ax, " out1 "(%[d])\n\t"

// The even or the odd pixels of 16 pairs, every other pixel from dst on:
// each pixel ORs the three field values its entries name. Loads are what
// the step waits for, so the entries come two at a time, split by shifts
// (the low ones loaded singly measured 3% slower). As instructions, since
// the compiler turned the loop into vector inserts and extracts that cost
// more than the loads. Entries of 16 bits measured 5 to 8% faster than
// 32-bit ones: the vectors need not widen them.
QUILLON_X86_INLINE void sixteenPixels(uint8_t* dst, const FieldEntries& e, const FieldTables& f) {
    asm volatile(
        QUILLON_TWO_PIXELS("0", "32", "64", "0", "4")
        QUILLON_TWO_PIXELS("4", "36", "68", "8", "12")
        QUILLON_TWO_PIXELS("8", "40", "72", "16", "20")
        QUILLON_TWO_PIXELS("12", "44", "76", "24", "28")
        QUILLON_TWO_PIXELS("16", "48", "80", "32", "36")
        QUILLON_TWO_PIXELS("20", "52", "84", "40", "44")
        QUILLON_TWO_PIXELS("24", "56", "88", "48", "52")
        QUILLON_TWO_PIXELS("28", "60", "92", "56", "60")
        :
        : [i] "r"(&e), [f] "r"(&f), [d] "r"(dst)
        : "rax", "rcx", "rdx", "r8", "r9", "r10", "memory");
}

#undef QUILLON_TWO_PIXELS

// A field's entry number in f for each lane: the table index plus the
// field's place in f and the 277 entries below 0, truncating toward zero as
// quotient() does, with the place folded into the base.
QUILLON_X86_INLINE __m256i fieldEntry(__m256i y, __m256i y42, const x86rgb::Term<Avx2>& t,
                                      int16_t place) {
    using V = Avx2;
    const __m256i shifted = V::set(static_cast<int16_t>(277 + place));
    const __m256i rest = V::add(y42, t.add);
    const __m256i floor = V::add(V::add(V::add(t.base, shifted), y), V::sra(rest, 8));
    const __m256i negative = V::less(floor, shifted);
    const __m256i exact = V::equal(V::bitAnd(rest, V::set(0xFF)), V::set(0));
    return V::sub(floor, V::andNot(exact, negative));  // a true mask is -1
}

// The entries of the 32 pixels of a step, both parities.
template <bool kExchanged>
QUILLON_X86_INLINE void stepEntries(const uint8_t* luma, const uint8_t* pairs,
                                    FieldEntries entries[2]) {
    using V = Avx2;
    const x86rgb::PairTerms<V> t = x86rgb::pairTerms<V, kExchanged>(x86rgb::BytePairs<V>(pairs));
    const x86rgb::BytePairs<V> l(luma);
    for (int parity = 0; parity < 2; ++parity) {
        const V::T y = parity == 0 ? l.low : l.high;
        const V::T y42 = parity == 0 ? l.weigh(42, 0) : l.weigh(0, 42);
        const auto put = [](uint16_t* out, __m256i v) {
            _mm256_store_si256(reinterpret_cast<__m256i*>(out), v);
        };
        FieldEntries& e = entries[parity];
        put(e.top, fieldEntry(y, y42, kExchanged ? t.blue : t.red, 0));
        put(e.middle, fieldEntry(y, y42, t.green, 812));
        put(e.low, fieldEntry(y, y42, kExchanged ? t.red : t.blue, 2 * 812));
    }
}

// The vectors work out the entries of the step after the one whose lookups
// follow, so that the lookups never wait for the entries they read and the
// vector work fills the gaps between them: a step at a time, rows took 6 to
// 8% longer. (Both rows of a tile's pair as one run of steps, to carry this
// across their ends, measured no faster.)
// prefetch: the row is long enough to fetch its sources ahead, as the
// standard table's kernels do (see x86rgb::kPrefetchBytes); a tile's rows
// are fetched by their caller.
template <bool kExchanged>
QUILLON_X86_INLINE void rowFields(const uint8_t* luma, const uint8_t* pairs, uint8_t* dst,
                                  size_t count, const FieldTables& f, const uint8_t* clipTable,
                                  bool prefetch) {
    constexpr size_t kStep = 2 * Avx2::kLanes;
    alignas(32) FieldEntries entries[2][2];
    if (kStep <= count) stepEntries<kExchanged>(luma, pairs, entries[0]);
    size_t x = 0;
    for (size_t k = 0; x + kStep <= count; x += kStep, k ^= 1) {
        if (prefetch) {
            __builtin_prefetch(pairs + x + x86rgb::kPrefetchBytes);
            __builtin_prefetch(luma + x + x86rgb::kPrefetchBytes);
        }
        const size_t next = x + kStep;
        if (next + kStep <= count) {
            stepEntries<kExchanged>(luma + next, pairs + next, entries[k ^ 1]);
        }
        sixteenPixels(dst + 2 * x, entries[k][0], f);
        sixteenPixels(dst + 2 * x + 2, entries[k][1], f);
    }
    scalarRest<kExchanged>(luma + x, pairs + x, dst + 2 * x, count - x, clipTable);
}

template <bool kExchanged>
void blockFields(const uint8_t* luma, ptrdiff_t lumaStride, const uint8_t* pairs,
                 ptrdiff_t pairsStride, uint8_t* dst, ptrdiff_t dstStride, size_t count,
                 size_t rows, const uint8_t* clipTable) {
    FieldTables f;
    fillFieldTables(f, clipTable);
    const bool prefetch = count >= x86rgb::kPrefetchRow;
    forEachRow(
        [&](const uint8_t* y, const uint8_t* c, uint8_t* out) {
            rowFields<kExchanged>(y, c, out, count, f, clipTable, prefetch);
        },
        luma, lumaStride, pairs, pairsStride, dst, dstStride, rows);
}

// A run of tiles through one filling of the field tables, which in a
// tile's 2048 pixels costs about a tenth of their conversion. As in the
// standard table's runs (x86rgb::runRowsClamp), each pair of rows asks for
// the lines of the block ahead that it consumes itself.
void blockRunFields(const Rgb565RunBlock* blocks, size_t count, size_t width, size_t lastCount,
                    size_t rows, uint8_t* dst, ptrdiff_t dstStride, const uint8_t* clipTable) {
    if (count == 0) return;
    FieldTables f;
    fillFieldTables(f, clipTable);
    const ptrdiff_t stride = static_cast<ptrdiff_t>(width);
    for (size_t j = 0; j < count; ++j, dst += 2 * stride) {
        const size_t n = j + 1 == count ? lastCount : width;
        const uint8_t* y = blocks[j].luma;
        const uint8_t* c = blocks[j].pairs;
        const uint8_t* fetchY = blocks[j].fetchLuma;
        const uint8_t* fetchC = blocks[j].fetchPairs;
        const bool fetch = fetchY != nullptr && fetchC != nullptr;
        uint8_t* out = dst;
        for (size_t i = 0; i < rows; i += 2) {
            if (fetch) {
                const size_t lumaBytes = (i + 1 < rows ? 2 : 1) * width;
                fetchSpan(fetchY, lumaBytes);
                fetchSpan(fetchC, width);
                fetchY += 2 * stride;
                fetchC += stride;
            }
            rowFields<false>(y, c, out, n, f, clipTable, false);
            if (i + 1 < rows) {
                rowFields<false>(y + stride, c, out + dstStride, n, f, clipTable, false);
            }
            y += 2 * stride;
            c += stride;
            out += 2 * dstStride;
        }
    }
}

}  // namespace

QUILLON_RGB565_BLOCK(cbCrToRgb565BlockClamp_avx2) {
    x86rgb::blockClamp<Avx2, false>(luma, lumaStride, pairs, pairsStride, dst, dstStride, count,
                                    rows, clipTable);
}

QUILLON_RGB565_BLOCK(crCbToBgr565BlockClamp_avx2) {
    x86rgb::blockClamp<Avx2, true>(luma, lumaStride, pairs, pairsStride, dst, dstStride, count,
                                   rows, clipTable);
}

QUILLON_RGB565_BLOCK(cbCrToRgb565BlockClampStream_avx2) {
    x86rgb::blockClamp<Avx2, false, true>(luma, lumaStride, pairs, pairsStride, dst, dstStride,
                                          count, rows, clipTable);
}

QUILLON_RGB565_BLOCK(crCbToBgr565BlockClampStream_avx2) {
    x86rgb::blockClamp<Avx2, true, true>(luma, lumaStride, pairs, pairsStride, dst, dstStride,
                                         count, rows, clipTable);
}

QUILLON_RGB565_BLOCK_RUN(cbCrToRgb565BlockRunClamp_avx2) {
    x86rgb::blockRunClamp<Avx2, false>(blocks, count, width, lastCount, rows, dst, dstStride,
                                       clipTable);
}

QUILLON_RGB565_BLOCK_RUN(cbCrToRgb565BlockRunClampStream_avx2) {
    x86rgb::blockRunClamp<Avx2, false, true>(blocks, count, width, lastCount, rows, dst, dstStride,
                                             clipTable);
}

QUILLON_RGB565_BLOCK(cbCrToRgb565Block_avx2) {
    blockFields<false>(luma, lumaStride, pairs, pairsStride, dst, dstStride, count, rows,
                       clipTable);
}

QUILLON_RGB565_BLOCK(crCbToBgr565Block_avx2) {
    blockFields<true>(luma, lumaStride, pairs, pairsStride, dst, dstStride, count, rows, clipTable);
}

QUILLON_RGB565_BLOCK_RUN(cbCrToRgb565BlockRun_avx2) {
    blockRunFields(blocks, count, width, lastCount, rows, dst, dstStride, clipTable);
}

}  // namespace quillon

#endif  // __x86_64__
