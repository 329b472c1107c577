#include "core/frame_walks.h"

#include "core/tile_block.h"
#include "rgb/standard_table.h"

namespace quillon {

namespace {

// How far ahead of the conversion the source tiles are fetched: far enough
// to cover a memory access, near enough that they are still cached when
// their turn comes.
constexpr int64_t kPrefetchTiles = 2;

int64_t minInt64(int64_t a, int64_t b) { return a < b ? a : b; }

// A hint only: it reads nothing the walk would not read, and a prefetch of
// memory that is not there does not fault.
void prefetch(const uint8_t* p, int64_t bytes) {
    for (int64_t at = 0; at < bytes; at += 64) __builtin_prefetch(p + at, 0, 3);
}

// Whether a frame of this many bytes goes out through the streaming kernels
// of `k`, by the threshold the table carries.
bool isStreamed(const Kernels& k, int64_t frameBytes) { return frameBytes >= k.streamingBytes; }
bool isStreamedRgb565(const Kernels& k, int64_t frameBytes) {
    return frameBytes > static_cast<int64_t>(k.rgb565StreamingBytes);
}

}  // namespace

void copyPlane(const Kernels& k, const SourceRows& src, const DestRows& dst) {
    const int64_t width = dst.width;
    if (width <= 0 || dst.rows <= 0) return;
    if (src.stride == width && dst.stride == width) {
        k.copyRow(src.data, dst.data, static_cast<int>(width * dst.rows));
        return;
    }
    for (int64_t r = 0; r < dst.rows; ++r) {
        k.copyRow(src.data + r * src.stride, dst.data + r * dst.stride, static_cast<int>(width));
    }
}

void splitPairsPlane(const Kernels& k, const SourceRows& pairs, const DestRows& first,
                     const DestRows& second) {
    const int64_t n = first.width;
    if (n <= 0 || first.rows <= 0) return;
    if (pairs.stride == 2 * n && first.stride == n && second.stride == n) {
        k.splitPairsRow(pairs.data, first.data, second.data, static_cast<int>(n * first.rows));
        return;
    }
    for (int64_t r = 0; r < first.rows; ++r) {
        k.splitPairsRow(pairs.data + r * pairs.stride, first.data + r * first.stride,
                        second.data + r * second.stride, static_cast<int>(n));
    }
}

void mergePairsPlane(const Kernels& k, const SourceRows& first, const SourceRows& second,
                     const DestRows& pairs) {
    const int64_t n = first.width;
    if (n <= 0 || pairs.rows <= 0) return;
    if (pairs.stride == 2 * n && first.stride == n && second.stride == n) {
        k.mergePairsRow(first.data, second.data, pairs.data, static_cast<int>(n * pairs.rows));
        return;
    }
    for (int64_t r = 0; r < pairs.rows; ++r) {
        k.mergePairsRow(first.data + r * first.stride, second.data + r * second.stride,
                        pairs.data + r * pairs.stride, static_cast<int>(n));
    }
}

void detileFrame(const Kernels& k, const DetileJob& luma, const DetileJob& chroma,
                 int64_t frameBytes) {
    const StreamScope streams(k, isStreamed(k, frameBytes));
    const Kernels& use = streams.kernels();
    detileRows(use, luma.src, luma.width, luma.firstRow, luma.rows, luma.to, streams.streams());
    detileRows(use, chroma.src, chroma.width, chroma.firstRow, chroma.rows, chroma.to,
               streams.streams());
}

void semiPlanarToPlanar(const Kernels& k, const SourceRows& luma, const SourceRows& pairs,
                        const DestRows& outLuma, const DestRows& first, const DestRows& second,
                        int64_t frameBytes) {
    const StreamScope streams(k, isStreamed(k, frameBytes));
    const Kernels& use = streams.kernels();
    copyPlane(use, luma, outLuma);
    splitPairsPlane(use, pairs, first, second);
}

void planarToSemiPlanar(const Kernels& k, const SourceRows& luma, const SourceRows& first,
                        const SourceRows& second, const DestRows& outLuma, const DestRows& pairs,
                        int64_t frameBytes) {
    const StreamScope streams(k, isStreamed(k, frameBytes));
    const Kernels& use = streams.kernels();
    copyPlane(use, luma, outLuma);
    mergePairsPlane(use, first, second, pairs);
}

void copyFrame(const Kernels& k, const SourceRows* src, const DestRows* dst, int planes,
               int64_t frameBytes) {
    const StreamScope streams(k, isStreamed(k, frameBytes));
    const Kernels& use = streams.kernels();
    for (int p = 0; p < planes; ++p) copyPlane(use, src[p], dst[p]);
}

void tilesToRgb565(const Kernels& k, const TiledPlane& luma, const TiledPlane& chroma,
                   int64_t width, int64_t firstRow, int64_t rows, uint8_t* out, ptrdiff_t pitch,
                   const uint8_t* clipTable) {
    if (width <= 0 || rows <= 0) return;
    // Ordinary stores, whatever the size: a tile writes 128 bytes to each
    // of 32 rows, and streamed that way 1920 x 1080 took 1.5x as long warm
    // and no less cold.
    const Kernels kt = forClipTable(k, clipTable);
    const int64_t columns = (width + kTileWidth - 1) / kTileWidth;
    const int64_t firstTileRow = firstRow / kTileRows;
    const int64_t endRow = firstRow + rows;
    const int64_t endTileRow = (endRow + kTileRows - 1) / kTileRows;
    const auto lumaAt = [&](int64_t c, int64_t r) {
        return luma.data + kTileBytes * tileNumber(c, r, luma.tilesPerRow, luma.tileRows);
    };
    // An even luma tile row takes the upper half of its chroma tiles.
    const auto chromaAt = [&](int64_t c, int64_t r) {
        return chroma.data +
               kTileBytes * tileNumber(c, r / 2, chroma.tilesPerRow, chroma.tileRows) +
               (r % 2) * (kTileBytes / 2);
    };
    for (int64_t r = firstTileRow; r < endTileRow; ++r) {
        const size_t tileRows = static_cast<size_t>(minInt64(kTileRows, endRow - kTileRows * r));
        for (int64_t c = 0; c < columns; ++c) {
            // The stored order jumps between tile rows every two tiles, which
            // hardware prefetchers do not follow: the tiles a little ahead
            // in this walk are asked for while this one is converted.
            int64_t nc = c + kPrefetchTiles, nr = r;
            while (nc >= columns) {
                nc -= columns;
                ++nr;
            }
            if (nr < endTileRow) {
                prefetch(lumaAt(nc, nr), kTileBytes);
                prefetch(chromaAt(nc, nr), kTileBytes / 2);
            }
            uint8_t* at = out + kTileRows * r * pitch + 2 * kTileWidth * c;
            const size_t n = static_cast<size_t>(minInt64(kTileWidth, width - kTileWidth * c));
            traverseTileBlock(kt, &at, lumaAt(c, r), chromaAt(c, r), n, tileRows,
                              static_cast<size_t>(pitch), clipTable);
        }
    }
}

void semiPlanarToRgb565(const Kernels& k, Rgb565Rule rule, const SourceRows& luma,
                        const SourceRows& pairs, bool oddFirst, const DestRows& out,
                        const uint8_t* clipTable, int64_t frameBytes) {
    if (luma.width <= 0 || luma.rows <= 0) return;
    const StreamScope streams(k, isStreamedRgb565(k, frameBytes));
    const Kernels kt = forClipTable(streams.kernels(), clipTable);
    const Rgb565BlockFn block =
        rule == Rgb565Rule::kCbCr ? kt.cbCrToRgb565Block : kt.crCbToBgr565Block;
    const size_t width = static_cast<size_t>(luma.width);
    // Rows convert in blocks that pair up from an even frame row; an odd
    // first row is converted alone.
    const auto convertRows = [&](int64_t first, int64_t rows, int64_t pairRow) {
        block(luma.data + first * luma.stride, luma.stride, pairs.data + pairRow * pairs.stride,
              pairs.stride, out.data + first * out.stride, out.stride, width,
              static_cast<size_t>(rows), clipTable);
    };
    const int64_t alone = oddFirst ? 1 : 0;
    if (alone) convertRows(0, 1, 0);
    if (luma.rows > alone) convertRows(alone, luma.rows - alone, alone);
}

void planarToRgb565(const Kernels& k, const SourceRows& luma, const SourceRows& cb,
                    const SourceRows& cr, const DestRows& out, const uint8_t* clipTable,
                    int64_t frameBytes) {
    if (luma.width <= 0 || luma.rows <= 0) return;
    const StreamScope streams(k, isStreamedRgb565(k, frameBytes));
    Kernels kt = forClipTable(streams.kernels(), clipTable);
    // The merged pairs stay in a buffer on the stack that is read straight
    // back, so they never take the streaming stores.
    kt.mergePairsRow = k.mergePairsRow;
    // The row kernels take pairs: each chroma row is merged in pieces into a
    // buffer of the call's own, which serves the two luma rows that share it.
    constexpr int64_t kPiecePixels = 2048;
    uint8_t pairs[kPiecePixels];
    for (int64_t row = 0; row < luma.rows; row += 2) {
        const int64_t rows = minInt64(2, luma.rows - row);
        const uint8_t* cbRow = cb.data + row / 2 * cb.stride;
        const uint8_t* crRow = cr.data + row / 2 * cr.stride;
        for (int64_t x = 0; x < luma.width; x += kPiecePixels) {
            const int64_t n = minInt64(kPiecePixels, luma.width - x);
            const int64_t samples = (n + 1) / 2;
            kt.mergePairsRow(cbRow + x / 2, crRow + x / 2, pairs, static_cast<int>(samples));
            kt.cbCrToRgb565Block(luma.data + row * luma.stride + x, luma.stride, pairs, 0,
                                 out.data + row * out.stride + 2 * x, out.stride,
                                 static_cast<size_t>(n), static_cast<size_t>(rows), clipTable);
        }
    }
}

}  // namespace quillon
