// Pairs split into their first and second bytes.
#include "fuzz_support.h"
#include "dispatch/chroma_primitives.h"

// Splits one fuzzed row through each row kernel table and then the exported deinterleave, and
// checks that they agree. The extents worked out from n fix the buffer sizes and the expected
// status before anything runs. Both destinations are reset before a run and checked after it,
// while finish waits until the last run is over.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzedDataProvider in(data, size);
    const int n = qfuzz::count(in, 1400);
    const qtest::RowExtents e = qtest::deinterleaveExtents(n);
    if (!e.refused && e.in[0] > qfuzz::kMaxBytes) return 0;
    qtest::GuardedBuffer src(e.refused ? 64 : static_cast<size_t>(e.in[0]), 0);
    const qfuzz::Placement where = qfuzz::placement(in);
    qfuzz::fill(src, in.ConsumeRemainingBytes<uint8_t>(), 3);
    qfuzz::Destination first(e.refused ? 64 : static_cast<size_t>(e.out[0]), 5, where);
    qfuzz::Destination second(e.refused ? 64 : static_cast<size_t>(e.out[1]), 9, where);
    const std::vector<quillon::Kernels> tables = qfuzz::rowTables();
    // The extra pass, where i equals tables.size(), is the exported call, so it is compared with
    // what the tables left.
    for (size_t i = 0; i <= tables.size(); ++i) {
        first.reset();
        second.reset();
        const int status =
            i < tables.size()
                ? quillon::deinterleaveWith(tables[i], src.data(), first.data(), second.data(), n)
                : deinterleave(src.data(), first.data(), second.data(), n);
        // The streaming tables' stores, ordered as a converter orders them.
        if (i < tables.size()) tables[i].finishStreams();
        if (status != (e.refused ? -1 : 0)) qfuzz::fail("deinterleave: unexpected status");
        first.check(status);
        second.check(status);
    }
    first.finish();
    second.finish();
    return 0;
}
