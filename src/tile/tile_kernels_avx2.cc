#if defined(__x86_64__)

#include <immintrin.h>

#include "repack/chroma_rows.h"
#include "repack/row_copy.h"
#include "tile/tile_kernels.h"

namespace quillon {

void copyTile_avx2(const uint8_t* tile, int bytes, int rows, uint8_t* dst, int stride) {
    if (bytes != kTileRowBytes) {
        // Only the right-most tile column of a plane is cut; its rows go
        // through the row kernel.
        for (int i = 0; i < rows; ++i) {
            copyRow_avx2(tile + kTileRowBytes * i, dst + i * stride, bytes);
        }
        return;
    }
    for (int i = 0; i < rows; ++i, tile += kTileRowBytes, dst += stride) {
        // The same row of the next tile column, which the walk reaches soon:
        // asking for its lines now overlaps their reads from memory, which
        // an ordinary store waits for, with this copy.
        __builtin_prefetch(dst + kLinePrefetchAhead + kTileRowBytes - 1, 1);
        __builtin_prefetch(tile + kSourcePrefetchAhead);
        // One whole tile row in two 32-byte lanes.
        const __m256i a = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(tile));
        const __m256i b = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(tile + 32));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(dst), a);
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(dst + 32), b);
    }
}

void splitTile_avx2(const uint8_t* tile, int bytes, int rows, uint8_t* first, uint8_t* second,
                    int stride) {
    if (bytes != kTileRowBytes) {
        for (int i = 0; i < rows; ++i) {
            const int d = i * stride / 2;
            splitPairsRow_avx2(tile + kTileRowBytes * i, first + d, second + d, bytes / 2);
        }
        return;
    }
    // Within each 128-bit half: the first bytes of its 8 pairs, then the
    // second bytes.
    const __m256i apart = _mm256_setr_epi8(0, 2, 4, 6, 8, 10, 12, 14, 1, 3, 5, 7, 9, 11, 13, 15, 0,
                                           2, 4, 6, 8, 10, 12, 14, 1, 3, 5, 7, 9, 11, 13, 15);
    for (int i = 0; i < rows; ++i, tile += kTileRowBytes) {
        const int d = i * stride / 2;
        __builtin_prefetch(first + d + kLinePrefetchAhead / 2 + kTileRowBytes / 2 - 1, 1);
        __builtin_prefetch(second + d + kLinePrefetchAhead / 2 + kTileRowBytes / 2 - 1, 1);
        __builtin_prefetch(tile + kSourcePrefetchAhead);
        // The 32 pairs of a tile row: each half's first bytes are its low 8
        // bytes, second bytes its high 8; pairing the 64-bit quarters of the
        // two loads and one permute put each component in order.
        const __m256i a =
            _mm256_shuffle_epi8(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(tile)), apart);
        const __m256i b = _mm256_shuffle_epi8(
            _mm256_loadu_si256(reinterpret_cast<const __m256i*>(tile + 32)), apart);
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(first + d),
                            _mm256_permute4x64_epi64(_mm256_unpacklo_epi64(a, b), 0xD8));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(second + d),
                            _mm256_permute4x64_epi64(_mm256_unpackhi_epi64(a, b), 0xD8));
    }
}

namespace {

bool aligned32(uintptr_t bits) { return (bits & 31) == 0; }

}  // namespace

void splitTileStream_avx2(const uint8_t* tile, int bytes, int rows, uint8_t* first, uint8_t* second,
                          int stride) {
    // A split tile row is half a line in each plane; two neighbouring tiles
    // complete it. Row i lands (i * stride) / 2 bytes further on, a multiple
    // of 32 for every row only when the stride is a multiple of 64.
    if (bytes != kTileRowBytes ||
        !aligned32(reinterpret_cast<uintptr_t>(first) | reinterpret_cast<uintptr_t>(second)) ||
        stride % 64 != 0) {
        splitTile_avx2(tile, bytes, rows, first, second, stride);
        return;
    }
    const __m256i apart = _mm256_setr_epi8(0, 2, 4, 6, 8, 10, 12, 14, 1, 3, 5, 7, 9, 11, 13, 15, 0,
                                           2, 4, 6, 8, 10, 12, 14, 1, 3, 5, 7, 9, 11, 13, 15);
    const int half = stride / 2;
    for (int i = 0; i < rows; ++i, tile += kTileRowBytes, first += half, second += half) {
        // As in splitTile_avx2: the 32 first bytes, then the 32 second bytes.
        const __m256i a =
            _mm256_shuffle_epi8(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(tile)), apart);
        const __m256i b = _mm256_shuffle_epi8(
            _mm256_loadu_si256(reinterpret_cast<const __m256i*>(tile + 32)), apart);
        _mm256_stream_si256(reinterpret_cast<__m256i*>(first),
                            _mm256_permute4x64_epi64(_mm256_unpacklo_epi64(a, b), 0xD8));
        _mm256_stream_si256(reinterpret_cast<__m256i*>(second),
                            _mm256_permute4x64_epi64(_mm256_unpackhi_epi64(a, b), 0xD8));
    }
}

}  // namespace quillon

#endif  // __x86_64__
