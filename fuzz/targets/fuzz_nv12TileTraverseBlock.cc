// Rows of a luma tile and its half chroma tile, rows 64 bytes apart.
#include "fuzz_support.h"
#include "rgb/standard_table.h"
#include "core/tile_block.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzedDataProvider in(data, size);
    // Mostly the tile's own extent; sometimes wider or taller, which reads
    // into the rows that follow.
    const bool tile = in.ConsumeIntegral<uint8_t>() < 220;
    const unsigned long width = in.ConsumeIntegralInRange<unsigned long>(0, tile ? 64 : 200);
    const unsigned long height = in.ConsumeIntegralInRange<unsigned long>(0, tile ? 32 : 80);
    const unsigned long stride = in.ConsumeBool()
                                     ? 2 * width + in.ConsumeIntegralInRange<unsigned long>(0, 64)
                                     : in.ConsumeIntegralInRange<unsigned long>(0, 400);
    unsigned char* table = qfuzz::clampTable(in);
    const qtest::RowExtents e = qtest::tileBlockExtents(width, height, stride);
    qtest::GuardedBuffer luma(static_cast<size_t>(e.in[0]), 0);
    qtest::GuardedBuffer chroma(static_cast<size_t>(e.in[1]), 0);
    const qfuzz::Placement where = qfuzz::placement(in);
    const std::vector<uint8_t> bytes = in.ConsumeRemainingBytes<uint8_t>();
    qfuzz::fill(luma, bytes, 3);
    qfuzz::fill(chroma, bytes, 11);
    qfuzz::Destination dst(static_cast<size_t>(e.out[0]), 5, where);
    // Rows that overlap have no one right answer: only safety is checked.
    const bool comparable = stride >= 2 * width;
    const std::vector<quillon::Kernels> tables = qfuzz::rowTables();
    for (size_t i = 0; i <= tables.size(); ++i) {
        dst.reset();
        unsigned char* out = dst.data();
        if (i < tables.size()) {
            quillon::Kernels k = tables[i];
            if (width > 0 && height > 0) k = quillon::forClipTable(k, table);
            quillon::traverseTileBlock(k, &out, luma.data(), chroma.data(), width, height, stride,
                                       table);
        } else {
            nv12TileTraverseBlock(&out, luma.data(), chroma.data(), width, height, stride, table);
        }
        // The streaming tables' stores, ordered as a converter orders them.
        if (i < tables.size()) tables[i].finishStreams();
        if (out != dst.data() + stride * height) {
            qfuzz::fail("nv12TileTraverseBlock: *out not advanced by the rows written");
        }
        if (comparable) dst.check(0);
    }
    dst.finish();
    return 0;
}
