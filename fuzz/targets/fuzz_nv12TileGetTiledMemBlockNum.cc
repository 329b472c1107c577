// Stored tile positions against the layout's own order, and any arguments
// at all for undefined behaviour.
#include <vector>

#include "fuzz_support.h"
#include "support/tiler.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzedDataProvider in(data, size);
    if (in.ConsumeIntegral<uint8_t>() >= 224) {
        const unsigned long x = in.ConsumeIntegral<unsigned long>();
        const unsigned long y = in.ConsumeIntegral<unsigned long>();
        const unsigned long perRow = in.ConsumeIntegral<unsigned long>();
        const unsigned long rows = in.ConsumeIntegral<unsigned long>();
        (void)nv12TileGetTiledMemBlockNum(x, y, perRow, rows, nullptr);
        return 0;
    }
    // A plane of whole tiles, an even number per row, and one of its tiles.
    const int perRow = 2 * in.ConsumeIntegralInRange(1, 32);
    const int rows = in.ConsumeIntegralInRange(1, 33);
    const unsigned long x = in.ConsumeIntegralInRange(0, perRow - 1);
    const unsigned long y = in.ConsumeIntegralInRange(0, rows - 1);
    const std::vector<qtest::TilePlace> order = qtest::storedTileOrder(64 * perRow, 32 * rows);
    const unsigned long n = nv12TileGetTiledMemBlockNum(x, y, perRow, rows, nullptr);
    if (n >= order.size() || order[n].column != static_cast<int>(x) ||
        order[n].row != static_cast<int>(y)) {
        qfuzz::fail("nv12TileGetTiledMemBlockNum: not where the layout stores the tile");
    }
    return 0;
}
