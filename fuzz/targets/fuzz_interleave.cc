// Two halves of a row to pairs, in the order the format names.
#include "fuzz_support.h"
#include "dispatch/chroma_primitives.h"

// Interleaves one fuzzed row at each kernel level and then through the exported call, which must
// all leave the same bytes and status. The count and the format together decide whether the
// request is refused, and a refused one must return -1.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzedDataProvider in(data, size);
    const int n = qfuzz::count(in, 700);
    const int format = qfuzz::formatCode(in, YUV420P);
    const qtest::RowExtents e = qtest::interleaveExtents(n, format);
    if (!e.refused && e.in[0] > qfuzz::kMaxBytes) return 0;
    // A refused request has no sizes to go by, so 64 bytes are set up to show that nothing was
    // written.
    qtest::GuardedBuffer src(e.refused ? 64 : static_cast<size_t>(e.in[0]), 0);
    const qfuzz::Placement where = qfuzz::placement(in);
    // This empties the input, so the placement has to be read before it.
    qfuzz::fill(src, in.ConsumeRemainingBytes<uint8_t>(), 3);
    qfuzz::Destination dst(e.refused ? 64 : static_cast<size_t>(e.out[0]), 5, where);
    const std::vector<quillon::Kernels> tables = qfuzz::rowTables();
    for (size_t i = 0; i <= tables.size(); ++i) {
        dst.reset();
        const int status = i < tables.size() ? quillon::interleaveWith(tables[i], src.data(),
                                                                       dst.data(), n, format)
                                             : interleave(src.data(), dst.data(), n, format, n);
        // The streaming tables' stores, ordered as a converter orders them.
        if (i < tables.size()) tables[i].finishStreams();
        if (status != (e.refused ? -1 : 0)) qfuzz::fail("interleave: unexpected status");
        dst.check(status);
    }
    dst.finish();
    return 0;
}
