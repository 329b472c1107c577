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
    const __m256i lowBytes = _mm256_set1_epi16(0x00FF);
    for (int i = 0; i < rows; ++i, tile += kTileRowBytes) {
        const int d = i * stride / 2;
        // The 32 pairs of a tile row as 16-bit lanes, split by masking and
        // shifting, packed per 128-bit half and put back in order by one
        // permute.
        const __m256i a = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(tile));
        const __m256i b = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(tile + 32));
        const __m256i firsts =
            _mm256_packus_epi16(_mm256_and_si256(a, lowBytes), _mm256_and_si256(b, lowBytes));
        const __m256i seconds =
            _mm256_packus_epi16(_mm256_srli_epi16(a, 8), _mm256_srli_epi16(b, 8));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(first + d),
                            _mm256_permute4x64_epi64(firsts, 0xD8));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(second + d),
                            _mm256_permute4x64_epi64(seconds, 0xD8));
    }
}

}  // namespace quillon

#endif  // __x86_64__
