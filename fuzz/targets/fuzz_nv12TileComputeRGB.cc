// One row of pixels, each pair of luma bytes sharing a chroma pair.
#include "fuzz_support.h"
#include "rgb/standard_table.h"

// Converts one row of pixels with each row kernel table and then with the exported
// nv12TileComputeRGB, and compares the pixels written. Only the exported routine moves the output
// pointer, so that is checked on its pass alone. Neither way returns a status, so a plain 0 stands
// in the comparison.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzedDataProvider in(data, size);
    const unsigned long count = in.ConsumeIntegralInRange<unsigned long>(0, 3000);
    // Chosen apart from count, because with a single row it only sets how far the pointer moves,
    // not what is written.
    const unsigned long stride = in.ConsumeIntegralInRange<unsigned long>(0, 1ul << 20);
    unsigned char* table = qfuzz::clampTable(in);
    const qtest::RowExtents e = qtest::rgbRowExtents(count);
    qtest::GuardedBuffer luma(static_cast<size_t>(e.in[0]), 0);
    qtest::GuardedBuffer chroma(static_cast<size_t>(e.in[1]), 0);
    const qfuzz::Placement where = qfuzz::placement(in);
    const std::vector<uint8_t> bytes = in.ConsumeRemainingBytes<uint8_t>();
    qfuzz::fill(luma, bytes, 3);
    qfuzz::fill(chroma, bytes, 11);
    qfuzz::Destination dst(static_cast<size_t>(e.out[0]), 5, where);
    const std::vector<quillon::Kernels> tables = qfuzz::rowTables();
    for (size_t i = 0; i <= tables.size(); ++i) {
        dst.reset();
        unsigned char* out = dst.data();
        if (i < tables.size()) {
            // The exported routine's one row, at each level.
            if (count > 0) {
                const quillon::Kernels k = quillon::forClipTable(tables[i], table);
                // With a height of 1 no second row is reached, so the three row strides can be 0.
                k.cbCrToRgb565Block(luma.data(), 0, chroma.data(), 0, out, 0, count, 1, table);
            }
        } else {
            nv12TileComputeRGB(&out, chroma.data(), luma.data(), count, stride, table);
            // Holds for a count of 0 too: the pointer must move by stride even when no pixel is
            // written.
            if (out != dst.data() + stride)
                qfuzz::fail("nv12TileComputeRGB: *out not advanced by stride");
        }
        // The streaming tables' stores, ordered as a converter orders them.
        if (i < tables.size()) tables[i].finishStreams();
        dst.check(0);
    }
    dst.finish();
    return 0;
}
