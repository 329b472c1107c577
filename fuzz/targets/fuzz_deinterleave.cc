// Pairs split into their first and second bytes.
#include "fuzz_support.h"
#include "dispatch/chroma_primitives.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzedDataProvider in(data, size);
    const int n = qfuzz::count(in, 1400);
    const qtest::RowExtents e = qtest::deinterleaveExtents(n);
    if (!e.refused && e.in[0] > qfuzz::kMaxBytes) return 0;
    qtest::GuardedBuffer src(e.refused ? 64 : static_cast<size_t>(e.in[0]), 0);
    qfuzz::fill(src, in.ConsumeRemainingBytes<uint8_t>(), 3);
    qfuzz::Destination first(e.refused ? 64 : static_cast<size_t>(e.out[0]), 5);
    qfuzz::Destination second(e.refused ? 64 : static_cast<size_t>(e.out[1]), 9);
    const std::vector<unsigned> levels = qfuzz::levels();
    for (size_t i = 0; i <= levels.size(); ++i) {
        first.reset();
        second.reset();
        const int status =
            i < levels.size()
                ? quillon::deinterleaveWith(quillon::chooseKernels(levels[i]), src.data(),
                                            first.data(), second.data(), n)
                : deinterleave(src.data(), first.data(), second.data(), n);
        if (status != (e.refused ? -1 : 0)) qfuzz::fail("deinterleave: unexpected status");
        first.check(status);
        second.check(status);
    }
    first.finish();
    second.finish();
    return 0;
}
