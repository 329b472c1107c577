#if defined(__x86_64__)

#include <emmintrin.h>

#include "repack/chroma_rows.h"
#include "repack/row_copy.h"
#include "tile/tile_kernels.h"
#include "tile/tile_lines.h"

namespace quillon {

void copyTile_sse2(const uint8_t* tile, int bytes, int rows, uint8_t* dst, int stride) {
    if (bytes != kTileRowBytes) {
        // Only the right-most tile column of a plane is cut; its rows go
        // through the row kernel.
        for (int i = 0; i < rows; ++i) {
            copyRow_sse2(tile + kTileRowBytes * i, dst + i * stride, bytes);
        }
        return;
    }
    for (int i = 0; i < rows; ++i, tile += kTileRowBytes, dst += stride) {
        // The lines ahead, as in copyTile_avx2.
        __builtin_prefetch(dst + kLinePrefetchAhead + kTileRowBytes - 1, 1);
        __builtin_prefetch(tile + kSourcePrefetchAhead);
        // One whole tile row in four 16-byte lanes.
        const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(tile));
        const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(tile + 16));
        const __m128i c = _mm_loadu_si128(reinterpret_cast<const __m128i*>(tile + 32));
        const __m128i d = _mm_loadu_si128(reinterpret_cast<const __m128i*>(tile + 48));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(dst), a);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + 16), b);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + 32), c);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + 48), d);
    }
}

void splitTile_sse2(const uint8_t* tile, int bytes, int rows, uint8_t* first, uint8_t* second,
                    int stride) {
    // A tile row of 32 pairs is two groups of the row kernel; calling it per
    // row keeps one split rule for every width.
    for (int i = 0; i < rows; ++i) {
        const int d = i * stride / 2;
        __builtin_prefetch(first + d + kLinePrefetchAhead / 2 + kTileRowBytes / 2 - 1, 1);
        __builtin_prefetch(second + d + kLinePrefetchAhead / 2 + kTileRowBytes / 2 - 1, 1);
        __builtin_prefetch(tile + kTileRowBytes * i + kSourcePrefetchAhead);
        splitPairsRow_sse2(tile + kTileRowBytes * i, first + d, second + d, bytes / 2);
    }
}

namespace {

// copyTileLines at this level.
struct Sse2Lines {
    // Rows whose lines start `16 * FromLeft` bytes before them: each line is a
    // 64-byte window into left's row followed by the tile's, at 16-byte steps.
    template <int FromLeft>
    static void streamShiftedRows(const uint8_t* left, const uint8_t* tile, int rows, uint8_t* line,
                                  int stride) {
        for (int i = 0; i < rows;
             ++i, left += kTileRowBytes, tile += kTileRowBytes, line += stride) {
            for (int j = 0; j < 4; ++j) {
                const uint8_t* from =
                    j < FromLeft ? left + 64 - 16 * FromLeft + 16 * j : tile + 16 * (j - FromLeft);
                _mm_stream_si128(reinterpret_cast<__m128i*>(line + 16 * j),
                                 _mm_loadu_si128(reinterpret_cast<const __m128i*>(from)));
            }
        }
    }

    static void copyRow(const uint8_t* src, uint8_t* dst, int n) { copyRow_sse2(src, dst, n); }
};

}  // namespace

void copyTileLines_sse2(const uint8_t* left, const uint8_t* tile, int rows, uint8_t* dst,
                        int stride) {
    copyTileLinesWith<Sse2Lines>(left, tile, rows, dst, stride);
}

}  // namespace quillon

#endif  // __x86_64__
