#include "core/frame_walks.h"

#include "frame/tile_layout.h"
#include "rgb/standard_table.h"
#include "tile/tile_groups.h"

namespace quillon {

namespace {

int64_t minInt64(int64_t a, int64_t b) { return a < b ? a : b; }

// Whether a frame of this many bytes goes out through the streaming kernels
// of `k`, by the threshold the table carries.
bool isStreamed(const Kernels& k, int64_t frameBytes) { return frameBytes >= k.streamingBytes; }
bool isStreamedRgb565(const Kernels& k, int64_t frameBytes) {
    return frameBytes > static_cast<int64_t>(k.rgb565StreamingBytes);
}

// How far ahead of the conversion, in tiles of the walk below, the source is
// fetched. Across a tile row the tiles lie two by two, 8 KiB apart, with the
// other row of their pair in between: a pattern the hardware prefetchers do
// not follow, so every line is asked for in software, and a memory access
// takes several tiles' conversion. Cold, 1920 x 1080 took 2.4x as long with
// no request at all, and 1.6x with one for every other line (no neighbouring
// line comes along), 1.6x with only the first half of each tile asked for
// and the rest left to the hardware; 4 and 12 tiles ahead measured no better
// than 8.
constexpr int64_t kPrefetchTiles = 8;

// Tiles converted per call of the run kernel, which sets itself up once for
// all of them and asks for the tiles ahead while it converts: per tile, the
// call and its setup cost about an eighth of the conversion. A tile row of
// 3840 x 2160 is 60 tiles, so up to 4096 pixels wide a row takes one call;
// against runs of 8, whole rows measured 1 to 2% faster at 1920 x 1080 and
// 3840 x 2160, warm and cold.
constexpr int64_t kRunTiles = 64;

// A hint only: it reads nothing the walk would not read, and a prefetch of
// memory that is not there does not fault. The span is a constant, so that
// the requests unroll: counted per line, the loop cost AArch64 0.07
// instructions a pixel.
template <int64_t kBytes>
void prefetchSpan(const uint8_t* p) {
    for (int64_t at = 0; at < kBytes; at += 64) __builtin_prefetch(p + at, 0, 3);
}

// The pieces an RGB walk de-tiles rows of tiles into, buffers of the walk's
// own that the block kernels then read: as many rows as a tile holds (32 to
// 128), so that each piece reads whole tiles once in stored order, and as
// wide as kPieceBytes allows, so that a block call has long rows. A
// Z-ordered tile is a piece of its own. The buffers are read straight back,
// so they are de-tiled with ordinary stores whatever the output takes.
constexpr int64_t kPieceBytes = 16384;
struct TilePieces {
    const Kernels& k;
    const TiledPlane& luma;
    const TiledPlane& chroma;
    int64_t width, rows;  // of a piece
    alignas(64) uint8_t lumaBytes[kPieceBytes];
    alignas(64) uint8_t pairsBytes[kPieceBytes / 2];

    TilePieces(const Kernels& kernels, const TiledPlane& l, const TiledPlane& c)
        : k(kernels), luma(l), chroma(c) {
        if (l.tile.order == TileOrder::kZ64x32) {
            width = kTileWidth;
            rows = kTileRows;
            return;
        }
        rows = l.tile.rows < 32 ? 32 : l.tile.rows > 128 ? 128 : l.tile.rows;
        width = kPieceBytes / rows;
    }
    TilePieces(const TilePieces&) = delete;
    TilePieces& operator=(const TilePieces&) = delete;

    // De-tiles `n` rows of `w` pixels from stored pixel (x, y), both even,
    // into the buffers, rows `width` bytes apart. Pairs cover two columns
    // each, so an odd width takes its last pair whole.
    void fill(int64_t x, int64_t y, int64_t w, int64_t n) {
        detileRect(k, luma, x, w, y, n, DetileTarget{lumaBytes, nullptr, width, false});
        detileRect(k, chroma, x, (w + 1) / 2 * 2, y / 2, (n + 1) / 2,
                   DetileTarget{pairsBytes, nullptr, width, false});
    }
};

// What tilesToRgb565 converts, as its arguments give it.
struct TileSweep {
    const TiledPlane& luma;
    const TiledPlane& chroma;
    int64_t width, firstRow, rows;
    uint8_t* out;
    ptrdiff_t pitch;
    const uint8_t* clipTable;
};

// Tile rows top to bottom, each swept left to right a whole tile at a time:
// every tile continues the rows its left neighbour began, so that a tile row
// leaves whole lines behind it, which is what streaming stores need to pass
// the caches without reading a line first. Streamed frames once took tile
// rows in two sweeps of 16 rows, to keep fewer rows open at once; with the
// requests spread over each tile's rows, whole tiles measured 5 to 10%
// faster at 1920 x 1080 and 3840 x 2160, warm and cold, and streaming stores
// of whole lines measured as fast in tile order as in row order.
void sweepTileRows(const Kernels& k, const TileSweep& s) {
    const int64_t columns = (s.width + kTileWidth - 1) / kTileWidth;
    const int64_t firstTileRow = s.firstRow / kTileRows;
    const int64_t endRow = s.firstRow + s.rows;
    const int64_t endTileRow = (endRow + kTileRows - 1) / kTileRows;
    const auto lumaAt = [&s](int64_t c, int64_t r) {
        return s.luma.data + kTileBytes * tileNumber(c, r, s.luma.tilesPerRow, s.luma.tileRows);
    };
    // An even luma tile row takes the upper half of its chroma tiles.
    const auto chromaAt = [&s](int64_t c, int64_t r) {
        return s.chroma.data +
               kTileBytes * tileNumber(c, r / 2, s.chroma.tilesPerRow, s.chroma.tileRows) +
               (r % 2) * (kTileBytes / 2);
    };
    // The tile kPrefetchTiles on from the current one: its column and tile
    // row. Only tile rows of this call are fetched, so that bands on other
    // threads keep their own.
    int64_t aheadColumn = kPrefetchTiles % columns;
    int64_t aheadRow = firstTileRow + kPrefetchTiles / columns;
    const auto stepAhead = [&] {
        if (++aheadColumn == columns) {
            aheadColumn = 0;
            ++aheadRow;
        }
    };
    for (int64_t r = firstTileRow; r < endTileRow; ++r) {
        const size_t n = static_cast<size_t>(minInt64(kTileRows, endRow - kTileRows * r));
        uint8_t* const at = s.out + kTileRows * r * s.pitch;
        if (!k.rgb565RunsTiles) {
            // One call a tile, with its lines ahead asked for first.
            for (int64_t c = 0; c < columns; ++c) {
                if (aheadRow < endTileRow) {
                    prefetchSpan<kTileBytes>(lumaAt(aheadColumn, aheadRow));
                    prefetchSpan<kTileBytes / 2>(chromaAt(aheadColumn, aheadRow));
                }
                stepAhead();
                const size_t tileWidth =
                    static_cast<size_t>(minInt64(kTileWidth, s.width - kTileWidth * c));
                k.cbCrToRgb565Block(lumaAt(c, r), kTileWidth, chromaAt(c, r), kTileWidth,
                                    at + 2 * kTileWidth * c, s.pitch, tileWidth, n, s.clipTable);
            }
            continue;
        }
        for (int64_t c = 0; c < columns; c += kRunTiles) {
            const int64_t tiles = minInt64(kRunTiles, columns - c);
            Rgb565RunBlock run[kRunTiles];
            for (int64_t j = 0; j < tiles; ++j) {
                run[j].luma = lumaAt(c + j, r);
                run[j].pairs = chromaAt(c + j, r);
                run[j].fetchLuma = nullptr;
                run[j].fetchPairs = nullptr;
                if (aheadRow < endTileRow) {
                    run[j].fetchLuma = lumaAt(aheadColumn, aheadRow);
                    run[j].fetchPairs = chromaAt(aheadColumn, aheadRow);
                }
                stepAhead();
            }
            const size_t lastWidth =
                static_cast<size_t>(minInt64(kTileWidth, s.width - kTileWidth * (c + tiles - 1)));
            k.cbCrToRgb565BlockRun(run, static_cast<size_t>(tiles), kTileWidth, lastWidth, n,
                                   at + 2 * kTileWidth * c, s.pitch, s.clipTable);
        }
    }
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

void swapPairsPlane(const Kernels& k, const SourceRows& src, const DestRows& dst) {
    const int64_t width = dst.width;
    if (width <= 0 || dst.rows <= 0) return;
    if (src.stride == width && dst.stride == width) {
        k.swapPairsRow(src.data, dst.data, static_cast<int>(width * dst.rows / 2));
        return;
    }
    for (int64_t r = 0; r < dst.rows; ++r) {
        k.swapPairsRow(src.data + r * src.stride, dst.data + r * dst.stride,
                       static_cast<int>(width / 2));
    }
}

void semiPlanarSwapped(const Kernels& k, const SourceRows& luma, const SourceRows& pairs,
                       const DestRows& outLuma, const DestRows& outPairs, int64_t frameBytes) {
    const StreamScope streams(k, isStreamed(k, frameBytes));
    const Kernels& use = streams.kernels();
    copyPlane(use, luma, outLuma);
    swapPairsPlane(use, pairs, outPairs);
}

void detileFrame(const Kernels& k, const DetileJob& luma, const DetileJob& chroma,
                 int64_t frameBytes) {
    const StreamScope streams(k, isStreamed(k, frameBytes));
    const Kernels& use = streams.kernels();
    const DetileJob* const jobs[] = {&luma, &chroma};
    for (const DetileJob* job : jobs) {
        if (job->originX == 0 && job->originY == 0) {
            detileRows(use, job->src, job->width, job->firstRow, job->rows, job->to,
                       streams.streams());
            continue;
        }
        // A crop: the band from its place in the stored plane, landing at
        // the target's row firstRow.
        detileRect(use, job->src, job->originX, job->width, job->originY + job->firstRow, job->rows,
                   targetFromRow(job->to, job->firstRow));
    }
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
                   const uint8_t* clipTable, int64_t frameBytes) {
    if (width <= 0 || rows <= 0) return;
    // Past the caches' size the standard table's tiles go out through the
    // streaming kernels where the level writes them as cheaply as ordinary
    // ones, as the linear frames' rows do.
    const StreamScope streams(k, k.streamTiles && isStreamedRgb565(k, frameBytes));
    const Kernels kt = forClipTable(streams.kernels(), clipTable);
    sweepTileRows(kt, TileSweep{luma, chroma, width, firstRow, rows, out, pitch, clipTable});
}

void tileGroupsToRgb565(const Kernels& k, const TiledPlane& luma, const TiledPlane& chroma,
                        int64_t width, int64_t firstRow, int64_t rows, uint8_t* out,
                        ptrdiff_t pitch, const uint8_t* clipTable, int64_t frameBytes,
                        int64_t originX, int64_t originY) {
    if (width <= 0 || rows <= 0) return;
    const StreamScope streams(k, isStreamedRgb565(k, frameBytes));
    const Kernels kt = forClipTable(streams.kernels(), clipTable);
    TilePieces pieces(k, luma, chroma);
    const int64_t endRow = firstRow + rows;
    for (int64_t y = firstRow; y < endRow; y += pieces.rows) {
        const int64_t n = minInt64(pieces.rows, endRow - y);
        for (int64_t x = 0; x < width; x += pieces.width) {
            const int64_t w = minInt64(pieces.width, width - x);
            pieces.fill(originX + x, originY + y, w, n);
            kt.cbCrToRgb565Block(pieces.lumaBytes, pieces.width, pieces.pairsBytes, pieces.width,
                                 out + y * pitch + 2 * x, pitch, static_cast<size_t>(w),
                                 static_cast<size_t>(n), clipTable);
        }
    }
}

void swappedToRgb565(const Kernels& k, const SourceRows& luma, const SourceRows& pairs,
                     const DestRows& out, const uint8_t* clipTable, int64_t frameBytes) {
    if (luma.width <= 0 || luma.rows <= 0) return;
    const StreamScope streams(k, isStreamedRgb565(k, frameBytes));
    Kernels kt = forClipTable(streams.kernels(), clipTable);
    // As planarToRgb565: each chroma row is put in Cb-first order in pieces,
    // in a buffer of the call's own read straight back.
    constexpr int64_t kPiecePixels = 2048;
    uint8_t cbFirst[kPiecePixels];
    for (int64_t row = 0; row < luma.rows; row += 2) {
        const int64_t rows = minInt64(2, luma.rows - row);
        const uint8_t* pairRow = pairs.data + row / 2 * pairs.stride;
        for (int64_t x = 0; x < luma.width; x += kPiecePixels) {
            const int64_t n = minInt64(kPiecePixels, luma.width - x);
            k.swapPairsRow(pairRow + x, cbFirst, static_cast<int>((n + 1) / 2));
            kt.cbCrToRgb565Block(luma.data + row * luma.stride + x, luma.stride, cbFirst, 0,
                                 out.data + row * out.stride + 2 * x, out.stride,
                                 static_cast<size_t>(n), static_cast<size_t>(rows), clipTable);
        }
    }
}

namespace {

// Rows of one piece of an RGB conversion: luma rows and their pairs, as the
// block kernels take them.
struct RgbPiece {
    const uint8_t* luma;
    ptrdiff_t lumaStride;
    const uint8_t* pairs;  // the piece's first chroma row
    ptrdiff_t pairsStride;
    int64_t chromaRows;  // chroma rows the piece holds
    uint8_t* out;
    ptrdiff_t outStride;
    int64_t width, rows;  // rows from an even picture row (a multiple of 4 when interlaced)
};

void convertRgbPiece(RgbBlockFn block, const RgbCoefficients& c, bool interlaced,
                     const RgbPiece& p) {
    if (!interlaced) {
        block(p.luma, p.lumaStride, p.pairs, p.pairsStride, p.out, p.outStride,
              static_cast<size_t>(p.width), static_cast<size_t>(p.rows), c);
        return;
    }
    // Each group of four rows: rows 0 and 2 take its first chroma row, rows
    // 1 and 3 its second; a picture that ends inside a group reuses its last
    // chroma row.
    for (int64_t g = 0; g < p.rows; g += 4) {
        for (int64_t f = 0; f < 2 && g + f < p.rows; ++f) {
            const int64_t y = g + f, n = y + 2 < p.rows ? 2 : 1;
            const int64_t chroma = minInt64(g / 2 + f, p.chromaRows - 1);
            block(p.luma + y * p.lumaStride, 2 * p.lumaStride, p.pairs + chroma * p.pairsStride, 0,
                  p.out + y * p.outStride, 2 * p.outStride, static_cast<size_t>(p.width),
                  static_cast<size_t>(n), c);
        }
    }
}

}  // namespace

void ycbcrToRgb(const Kernels& k, RgbLayout layout, const RgbCoefficients& c, bool interlaced,
                const YcbcrRows& src, int64_t width, int64_t firstRow, int64_t rows,
                const DestRows& out, int64_t frameBytes) {
    if (width <= 0 || rows <= 0) return;
    // From the RGB565 routes' threshold, for the same reason: 1.5 bytes read
    // for each 4 written (BGRx), and the cache is wanted for the source. NV12
    // to BGRx at 1920 x 1080 (8.3 MB written) under the copies' threshold of
    // 8 MiB took 0.90 to 0.99 of libyuv's time cold and 0.71 to 0.77 warm;
    // streamed, 0.51 to 0.60 cold and 0.66 to 0.77 warm.
    const StreamScope streams(k, isStreamedRgb565(k, frameBytes));
    const RgbBlockFn block = streams.kernels().ycbcrToRgbBlock[static_cast<int>(layout)];
    const int64_t pixelBytes = bytesPerPixelOf(layout);
    uint8_t* const outRows = out.data + firstRow * out.stride;
    if (src.kind == YcbcrRows::kPairs) {
        convertRgbPiece(block, c, interlaced,
                        RgbPiece{src.luma.data, src.luma.stride, src.pairs.data, src.pairs.stride,
                                 src.pairs.rows, outRows, out.stride, width, rows});
        return;
    }
    if (src.kind == YcbcrRows::kPlanar) {
        // Pieces of four rows, two chroma rows merged into pairs in a buffer
        // of the call's own, read straight back: ordinary stores.
        constexpr int64_t kPiecePixels = 2048;
        uint8_t pairs[2 * kPiecePixels];
        for (int64_t row = 0; row < rows; row += 4) {
            const int64_t n = minInt64(4, rows - row);
            const int64_t chromaRows = minInt64(2, src.cb.rows - row / 2);
            for (int64_t x = 0; x < width; x += kPiecePixels) {
                const int64_t w = minInt64(kPiecePixels, width - x), samples = (w + 1) / 2;
                for (int64_t r = 0; r < chromaRows; ++r) {
                    k.mergePairsRow(src.cb.data + (row / 2 + r) * src.cb.stride + x / 2,
                                    src.cr.data + (row / 2 + r) * src.cr.stride + x / 2,
                                    pairs + r * kPiecePixels, static_cast<int>(samples));
                }
                convertRgbPiece(
                    block, c, interlaced,
                    RgbPiece{src.luma.data + row * src.luma.stride + x, src.luma.stride, pairs,
                             kPiecePixels, chromaRows, outRows + row * out.stride + pixelBytes * x,
                             out.stride, w, n});
            }
        }
        return;
    }
    // Tiled: pieces (TilePieces) de-tiled into buffers of the call's own, in
    // one pass over the source. A 64 x 32 Z-order tile's rows
    // are 64 bytes one after another, so a piece that is a whole tile's
    // (and the half chroma tile's that serves it) is converted where it
    // lies: de-tiled first, NV12_64Z32 to BGRx took 1.4 to 2.2 times as long
    // as NV12 at 1920 x 1080.
    const bool zTiles = src.tiledLuma.tile.order == TileOrder::kZ64x32 &&
                        src.tiledPairs.tile.order == TileOrder::kZ64x32;
    const auto tileAt = [](const TiledPlane& p, int64_t column, int64_t row) {
        return p.data + kTileBytes * static_cast<int64_t>(tileNumber(
                                         static_cast<uint64_t>(column), static_cast<uint64_t>(row),
                                         static_cast<uint64_t>(p.tilesPerRow),
                                         static_cast<uint64_t>(p.tileRows)));
    };
    TilePieces pieces(k, src.tiledLuma, src.tiledPairs);
    const int64_t endRow = firstRow + rows;
    for (int64_t y = firstRow; y < endRow; y += pieces.rows) {
        const int64_t n = minInt64(pieces.rows, endRow - y), chromaRows = (n + 1) / 2;
        for (int64_t x = 0; x < width; x += pieces.width) {
            const int64_t w = minInt64(pieces.width, width - x);
            const int64_t tileX = src.originX + x, tileY = src.originY + y;
            uint8_t* const to = out.data + y * out.stride + pixelBytes * x;
            if (zTiles && tileX % kTileWidth == 0 && tileY % kTileRows == 0) {
                const int64_t chromaY = tileY / 2;
                const uint8_t* const pairs =
                    tileAt(src.tiledPairs, tileX / kTileWidth, chromaY / kTileRows) +
                    chromaY % kTileRows * kTileWidth;
                convertRgbPiece(
                    block, c, interlaced,
                    RgbPiece{tileAt(src.tiledLuma, tileX / kTileWidth, tileY / kTileRows),
                             kTileWidth, pairs, kTileWidth, chromaRows, to, out.stride, w, n});
                continue;
            }
            pieces.fill(tileX, tileY, w, n);
            convertRgbPiece(block, c, interlaced,
                            RgbPiece{pieces.lumaBytes, pieces.width, pieces.pairsBytes,
                                     pieces.width, chromaRows, to, out.stride, w, n});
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
