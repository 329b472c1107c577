// The walk of macro-tiled frames to RGB565 at every level that is built and
// present, against the pixels the layout and the pixel rule give: the same
// bytes with and without streaming stores, whole and in bands converted
// apart, at widths and heights around the tile edges, into rows at any
// alignment and with room between them that must stay untouched.
#include <gtest/gtest.h>
#include <stdint.h>

#include <algorithm>
#include <string>
#include <thread>
#include <vector>

#include "../rgb/clamp_table.h"
#include "core/frame_walks.h"
#include "kernels/kernels.h"
#include "support/guarded_buffer.h"
#include "support/tiler.h"

namespace {

using qtest::roundUp;

constexpr uint8_t kGuard = 0xA5;
constexpr size_t kGuardBytes = 64;

struct Level {
    unsigned bits;  // passed to chooseKernels; 0 is the scalar table
    const char* name;
};

struct WalkCase {
    const char* name;
    int width, height;
    size_t dstOffset;  // bytes past a cache line where row 0 starts
    size_t rowGap;     // bytes between one row's last pixel and the next row
};

const WalkCase kCases[] = {
    {"OnePixel", 1, 1, 0, 0},
    {"TwoRowsOddWidth", 3, 2, 1, 2},
    {"JustUnderATile", 63, 31, 0, 0},
    {"OneTile", 64, 32, 0, 0},
    {"JustOverATile", 65, 33, 2, 6},
    {"TwoColumnsOneRowPaired", 127, 64, 17, 0},
    {"OneBlockWide", 128, 65, 0, 64},
    {"OddColumnsThreeRows", 129, 97, 16, 2},
    {"FiveTileRows", 200, 129, 0, 0},
    {"FiveTileRowsFull", 192, 160, 48, 0},
    {"ZOrderFlips", 384, 96, 0, 0},
    {"LongRows", 1000, 40, 62, 6},
    // Last tile rows of half a tile and of half a tile and a row.
    {"JustUnderABand", 66, 15, 2, 0},
    {"LastRowOneBand", 200, 80, 0, 0},
    {"BandAndARow", 130, 49, 0, 2},
    // More tiles than the walk fetches ahead in one tile row, and fewer.
    {"WideOddTileRows", 1056, 99, 0, 0},
    // A tile row of exactly one run of the run kernels, and one tile over,
    // whose last run is a single narrow tile.
    {"OneRunWide", 4096, 33, 0, 0},
    {"OneRunAndATile", 4100, 40, 2, 0},
};

// A tiled picture and its RGB565 rendering by the rule of tiled frames.
struct Picture {
    int width, height, tilesPerRow, lumaTileRows, chromaTileRows;
    std::vector<uint8_t> lumaTiles, chromaTiles;
    std::vector<uint16_t> pixels;  // width x height, row by row
    quillon::TiledPlane luma() const { return {lumaTiles.data(), tilesPerRow, lumaTileRows}; }
    quillon::TiledPlane chroma() const { return {chromaTiles.data(), tilesPerRow, chromaTileRows}; }
};

Picture makePicture(int width, int height, const qtest::GuardedTable& table, uint32_t seed) {
    Picture p;
    p.width = width;
    p.height = height;
    const int chromaWidth = static_cast<int>(roundUp(width, 2));
    const int chromaRows = (height + 1) / 2;
    const std::vector<uint8_t> luma = qtest::randomBytes(size_t(width) * height, seed);
    const std::vector<uint8_t> chroma =
        qtest::randomBytes(size_t(chromaWidth) * chromaRows, seed + 1);
    p.lumaTiles = qtest::tilePlane(luma.data(), width, height, 0x11);
    p.chromaTiles = qtest::tilePlane(chroma.data(), chromaWidth, chromaRows, 0x22);
    p.tilesPerRow = 2 * ((width + 127) / 128);
    p.lumaTileRows = (height + 31) / 32;
    p.chromaTileRows = (p.lumaTileRows + 1) / 2;
    for (int y = 0; y < height; ++y) {
        const uint8_t* pairs = chroma.data() + size_t(y / 2) * chromaWidth;
        for (int x = 0; x < width; ++x) {
            p.pixels.push_back(
                qtest::tiledPixel(luma[size_t(y) * width + x], pairs[x & ~1], pairs[x | 1], table));
        }
    }
    return p;
}

// The destination: guard bytes, then rows `stride` bytes apart, then guard
// bytes; row 0 starts `offset` bytes past a cache line.
struct Destination {
    std::vector<uint8_t> bytes;
    size_t start, stride;
    Destination(const Picture& p, size_t offset, size_t gap) : stride(2 * size_t(p.width) + gap) {
        bytes.assign(2 * kGuardBytes + 64 + stride * p.height, kGuard);
        const uintptr_t at = reinterpret_cast<uintptr_t>(bytes.data()) + kGuardBytes;
        start = kGuardBytes + (64 - at % 64) % 64 + offset;
    }
    uint8_t* rows() { return bytes.data() + start; }
    // What a correct walk leaves: the pixels, low byte first, in each row;
    // every other byte as it was.
    std::vector<uint8_t> expected(const Picture& p) const {
        std::vector<uint8_t> want(bytes.size(), kGuard);
        for (int y = 0; y < p.height; ++y) {
            for (int x = 0; x < p.width; ++x) {
                const uint16_t v = p.pixels[size_t(y) * p.width + x];
                want[start + y * stride + 2 * x] = static_cast<uint8_t>(v);
                want[start + y * stride + 2 * x + 1] = static_cast<uint8_t>(v >> 8);
            }
        }
        return want;
    }
};

class TileWalkCheck : public testing::TestWithParam<Level> {
protected:
    void SetUp() override {
        if (GetParam().bits != 0 && (quillon::availableLevels() & GetParam().bits) == 0) {
            GTEST_SKIP() << GetParam().name << " is not built or not present on this processor";
        }
        kernels_ = quillon::chooseKernels(GetParam().bits);
    }
    // The level's table, as a call gets it, or with every frame sent down
    // the streamed walk and the level's streaming kernels, whether or not
    // the level streams tiles, so that each kernel meets the bands it would.
    quillon::Kernels kernels(bool stream) const {
        quillon::Kernels k = kernels_;
        if (stream) {
            k.rgb565StreamingBytes = 0;
            k.streamTiles = true;
        }
        return k;
    }
    quillon::Kernels kernels_;
};

TEST_P(TileWalkCheck, TilesToRgb565) {
    for (const qtest::TableChoice& choice : qtest::kTableChoices) {
        qtest::GuardedTable table(choice.random ? qtest::randomEntries(41) : qtest::clampEntries(),
                                  choice.guard);
        for (const WalkCase& c : kCases) {
            const Picture p = makePicture(c.width, c.height, table, c.width * 31u + c.height);
            const int64_t frameBytes = 2 * int64_t{c.width} * c.height;
            // With the clamp, the streaming kernels and bands a large frame
            // takes; with any other table the lookup kernel serves either way.
            for (const bool stream : {false, true}) {
                const quillon::Kernels k = kernels(stream);
                // The whole frame in one call, then in bands of a pair of tile
                // rows and of one, each its own call, last band first.
                for (const int bandRows : {0, 64, 32}) {
                    Destination dst(p, c.dstOffset, c.rowGap);
                    const std::vector<uint8_t> want = dst.expected(p);
                    const std::vector<uint8_t> lumaBefore = p.lumaTiles;
                    const std::vector<uint8_t> chromaBefore = p.chromaTiles;
                    const int step = bandRows == 0 ? c.height : bandRows;
                    for (int first = (c.height - 1) / step * step; first >= 0; first -= step) {
                        quillon::tilesToRgb565(k, p.luma(), p.chroma(), c.width, first,
                                               std::min(step, c.height - first), dst.rows(),
                                               static_cast<ptrdiff_t>(dst.stride), table.entry0(),
                                               frameBytes);
                    }
                    const std::string at =
                        std::string(GetParam().name) + ", " + c.name + " (" +
                        std::to_string(c.width) + "x" + std::to_string(c.height) + "), " +
                        choice.name + (stream ? ", streaming" : "") +
                        (bandRows ? ", bands of " + std::to_string(bandRows) : "");
                    ASSERT_EQ(dst.bytes, want) << at;
                    EXPECT_EQ(p.lumaTiles, lumaBefore) << at;
                    EXPECT_EQ(p.chromaTiles, chromaBefore) << at;
                }
            }
        }
    }
}

// Bands of one streamed frame on threads at once, as the GStreamer element
// converts them: each band fences its own streams, and together they give
// the frame one call gives.
TEST_P(TileWalkCheck, StreamedBandsOnThreads) {
    qtest::GuardedTable table(qtest::clampEntries(), qtest::GuardedTable::kAfter);
    const Picture p = makePicture(1000, 300, table, 77);
    const int64_t frameBytes = 2 * int64_t{p.width} * p.height;
    const quillon::Kernels k = kernels(true);
    Destination dst(p, 0, 48);
    const std::vector<uint8_t> want = dst.expected(p);
    std::vector<std::thread> threads;
    for (int first = 0; first < p.height; first += 64) {
        threads.emplace_back([&, first] {
            quillon::tilesToRgb565(k, p.luma(), p.chroma(), p.width, first,
                                   std::min(64, p.height - first), dst.rows(),
                                   static_cast<ptrdiff_t>(dst.stride), table.entry0(), frameBytes);
        });
    }
    for (std::thread& t : threads) t.join();
    EXPECT_EQ(dst.bytes, want) << GetParam().name;
}

// Nothing to convert writes nothing, whatever the pointers.
TEST_P(TileWalkCheck, EmptyPicturesWriteNothing) {
    const std::vector<uint8_t> entries = qtest::clampEntries();
    const uint8_t* table = entries.data() - qtest::kTableLow;
    const quillon::TiledPlane none{nullptr, 2, 1};
    std::vector<uint8_t> out(256, kGuard);
    for (const auto& size : {std::pair<int64_t, int64_t>{0, 5}, {5, 0}, {0, 0}}) {
        for (const bool stream : {false, true}) {
            quillon::tilesToRgb565(kernels(stream), none, none, size.first, 0, size.second,
                                   out.data(), 10, table, 1 << 30);
        }
        EXPECT_EQ(out, std::vector<uint8_t>(256, kGuard))
            << GetParam().name << ", " << size.first << "x" << size.second;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Levels, TileWalkCheck,
    testing::Values(Level{0, "scalar"}, Level{quillon::kLevelSse2, "SSE2"},
                    Level{quillon::kLevelSse2 | quillon::kLevelAvx2, "AVX2"},
                    Level{quillon::kLevelSse2 | quillon::kLevelAvx2 | quillon::kLevelAvx512,
                          "AVX512"},
                    Level{quillon::kLevelNeon, "NEON"}),
    [](const testing::TestParamInfo<Level>& info) { return std::string(info.param.name); });

}  // namespace
