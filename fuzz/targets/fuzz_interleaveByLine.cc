// Two rows to pairs, the first row's bytes leading.
#include "fuzz_support.h"
#include "dispatch/chroma_primitives.h"

// Pairs up two fuzzed rows through every row kernel table and then the exported interleaveByLine,
// expecting one result from all of them. The extents for n give both source sizes, the output size
// and whether the call must refuse. The destination is reset before each run, so bytes left by one
// level cannot hide a missing write in the next.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzedDataProvider in(data, size);
    const int n = qfuzz::count(in, 700);
    const qtest::RowExtents e = qtest::interleaveByLineExtents(n);
    if (!e.refused && e.out[0] > qfuzz::kMaxBytes) return 0;
    qtest::GuardedBuffer first(e.refused ? 64 : static_cast<size_t>(e.in[0]), 0);
    qtest::GuardedBuffer second(e.refused ? 64 : static_cast<size_t>(e.in[1]), 0);
    const qfuzz::Placement where = qfuzz::placement(in);
    // Taken once and shared by both rows, since a second call would find the input empty; the
    // fills differ in their salt.
    const std::vector<uint8_t> bytes = in.ConsumeRemainingBytes<uint8_t>();
    qfuzz::fill(first, bytes, 3);
    qfuzz::fill(second, bytes, 11);
    qfuzz::Destination dst(e.refused ? 64 : static_cast<size_t>(e.out[0]), 5, where);
    const std::vector<quillon::Kernels> tables = qfuzz::rowTables();
    for (size_t i = 0; i <= tables.size(); ++i) {
        dst.reset();
        const int status = i < tables.size()
                               ? quillon::interleaveByLineWith(tables[i], first.data(),
                                                               second.data(), dst.data(), n)
                               : interleaveByLine(first.data(), second.data(), dst.data(), n);
        // The streaming tables' stores, ordered as a converter orders them.
        if (i < tables.size()) tables[i].finishStreams();
        if (status != (e.refused ? -1 : 0)) qfuzz::fail("interleaveByLine: unexpected status");
        dst.check(status);
    }
    dst.finish();
    return 0;
}
