#if defined(__x86_64__)

#include <emmintrin.h>

#include "repack/chroma_rows.h"
#include "repack/row_copy.h"
#include "tile/tile_kernels.h"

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
        // The lines of this row two tile columns on, as in copyTile_avx2.
        __builtin_prefetch(dst + kPrefetchAhead, 1);
        __builtin_prefetch(dst + kPrefetchAhead + kTileRowBytes - 1, 1);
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
        __builtin_prefetch(first + d + kPrefetchAhead / 2, 1);
        __builtin_prefetch(second + d + kPrefetchAhead / 2, 1);
        splitPairsRow_sse2(tile + kTileRowBytes * i, first + d, second + d, bytes / 2);
    }
}

void copyTileLines_sse2(const uint8_t* left, const uint8_t* tile, int rows, uint8_t* dst,
                        int stride) {
    for (int i = 0; i < rows; ++i, left += kTileRowBytes, tile += kTileRowBytes) {
        uint8_t* const row = dst + i * stride;
        const int lead = static_cast<int>(reinterpret_cast<uintptr_t>(row) & 63);
        uint8_t* const line = row - lead;
        if (lead % 16 != 0) {
            // A line that 16-byte pieces do not fit: the same bytes, stored
            // the ordinary way.
            copyRow_sse2(left + 64 - lead, line, lead);
            copyRow_sse2(tile, row, 64 - lead);
            continue;
        }
        // Four 16-byte pieces, each from one tile: the first lead / 16 from
        // the end of left's row, the rest from the start of this tile's.
        const int fromLeft = lead / 16;
        for (int j = 0; j < 4; ++j) {
            const uint8_t* from = j < fromLeft ? left + 64 - lead + 16 * j : tile + 16 * j - lead;
            _mm_stream_si128(reinterpret_cast<__m128i*>(line + 16 * j),
                             _mm_loadu_si128(reinterpret_cast<const __m128i*>(from)));
        }
    }
}

}  // namespace quillon

#endif  // __x86_64__
