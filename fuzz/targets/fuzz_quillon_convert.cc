// quillon_convert and quillon_convert_rows over random frames: layouts (the
// RGB destinations among them), sizes, crop origins, strides, rows, colour
// fields, flags (the interlaced flag most of all), null and shared planes,
// and bands. Each plane has a guarded buffer of its own, its last
// byte against an inaccessible page. A request the header says is served
// must give 0 and the bytes the core gives for the same views at every
// kernel level; any other must be refused with a status that has a line,
// and nothing written. The source is never written.
#include <string.h>

#include <algorithm>
#include <memory>
#include <vector>

#include "core/convert_frame.h"
#include "fuzz_support.h"
#include "quillon/frame.h"
#include "rgb/clamp_table.h"
#include "support/public_frames.h"

namespace {

int32_t layoutField(FuzzedDataProvider& in, bool source) {
    const uint8_t kind = in.ConsumeIntegral<uint8_t>();
    if (kind < 240) {
        const int32_t layout =
            in.ConsumeIntegralInRange<int32_t>(qtest::kFirstLayout, qtest::kLastLayout);
        // Mostly a layout served on its side.
        if (kind < 200 &&
            !(source ? qtest::isSourceLayout(layout) : qtest::isDestinationLayout(layout))) {
            return source ? QUILLON_LAYOUT_NV12_64Z32 : QUILLON_LAYOUT_I420;
        }
        return layout;
    }
    return in.ConsumeIntegral<int32_t>();
}

// Mostly small and even, now and then odd, negative or anything.
int32_t originField(FuzzedDataProvider& in) {
    const uint8_t kind = in.ConsumeIntegral<uint8_t>();
    if (kind < 120) return 0;
    if (kind < 235) return 2 * in.ConsumeIntegralInRange<int32_t>(0, 80);
    if (kind < 245) return in.ConsumeIntegralInRange<int32_t>(-3, 161);
    return in.ConsumeIntegral<int32_t>();
}

int32_t sizeField(FuzzedDataProvider& in) {
    const uint8_t kind = in.ConsumeIntegral<uint8_t>();
    if (kind < 200) return in.ConsumeIntegralInRange<int32_t>(0, 140);
    if (kind < 240) return in.ConsumeIntegralInRange<int32_t>(0, 700);
    return in.ConsumeIntegral<int32_t>();
}

int32_t colourField(FuzzedDataProvider& in, int32_t most) {
    const uint8_t kind = in.ConsumeIntegral<uint8_t>();
    if (kind < 230) return 0;
    if (kind < 250) return in.ConsumeIntegralInRange<int32_t>(0, most + 1);
    return in.ConsumeIntegral<int32_t>();
}

// A plane's stride and rows: what the picture needs, with room to spare
// now and then, or anything.
void planeFields(FuzzedDataProvider& in, QuillonFrame& f, int i) {
    QuillonPlane& p = f.plane[i];
    const qtest::Covered c = qtest::coveredOf(f, i);
    const uint8_t kind = in.ConsumeIntegral<uint8_t>();
    const int64_t spare = in.ConsumeIntegralInRange<int64_t>(0, 3);
    if (qtest::isTiledLayout(f.layout)) {
        const qtest::Tile t = qtest::tileOf(f.layout, i);
        int64_t across = (c.x + c.width + t.width - 1) / t.width + spare;
        if (t.zOrder) across += across % 2;
        p.stride = across * t.width;
        p.rows = ((c.y + c.rows + t.rows - 1) / t.rows + in.ConsumeIntegralInRange<int64_t>(0, 2)) *
                 t.rows;
    } else {
        p.stride = c.x + c.width + (kind < 100 ? 0 : in.ConsumeIntegralInRange<int64_t>(0, 70));
        p.rows = kind % 2 == 0 ? 0 : c.y + c.rows + spare;
    }
    // One field off at a time, mostly by a little, so that the check that
    // must refuse it is the only one that can.
    if (kind >= 230 && kind < 243) {
        p.stride = kind < 238 ? p.stride + in.ConsumeIntegralInRange(-3, 3)
                              : in.ConsumeIntegral<int64_t>();
    } else if (kind >= 243) {
        p.rows = kind < 251 ? c.y + c.rows + in.ConsumeIntegralInRange(-3, 3)
                            : in.ConsumeIntegral<int64_t>();
    }
}

QuillonFrame frameFields(FuzzedDataProvider& in, bool source, int32_t width, int32_t height) {
    QuillonFrame f{};
    f.layout = layoutField(in, source);
    f.width = width;
    f.height = height;
    if (in.ConsumeIntegral<uint8_t>() >= 250) f.width = sizeField(in);
    f.x = originField(in);
    f.y = originField(in);
    f.matrix = colourField(in, QUILLON_MATRIX_BT2020);
    f.range = colourField(in, QUILLON_RANGE_FULL);
    const uint8_t flags = in.ConsumeIntegral<uint8_t>();
    f.flags = flags < 160   ? 0
              : flags < 250 ? uint32_t{QUILLON_FLAG_INTERLACED}
                            : in.ConsumeIntegral<uint32_t>();
    for (int i = 0; i < qtest::planeCountOf(f.layout); ++i) planeFields(in, f, i);
    return f;
}

// The band: the whole frame through quillon_convert, a band on the
// source's steps, or anything.
struct Band {
    bool whole;
    int32_t first, rows;
};

Band bandField(FuzzedDataProvider& in, const QuillonFrame& src, const QuillonFrame& dst) {
    const uint8_t kind = in.ConsumeIntegral<uint8_t>();
    if (kind < 110) return {true, 0, src.height};
    if (kind >= 245) return {false, in.ConsumeIntegral<int32_t>(), in.ConsumeIntegral<int32_t>()};
    if (src.height <= 0 || !qtest::isSourceLayout(src.layout)) return {false, 0, 0};
    const int64_t step = qtest::bandStepOf(src, dst);
    // Rows from the picture's top where the stored source's steps fall.
    const int64_t firstStep = (step - int64_t{src.y} % step) % step;
    const int64_t steps = firstStep >= src.height ? 0 : (src.height - 1 - firstStep) / step + 1;
    const auto at = [&](int64_t k) {
        return k == 0 ? int64_t{0} : std::min<int64_t>(src.height, firstStep + (k - 1) * step);
    };
    // Boundaries 0, the steps, the height: a band between two of them.
    const int64_t a = in.ConsumeIntegralInRange<int64_t>(0, steps + 1);
    const int64_t b = in.ConsumeIntegralInRange<int64_t>(a, steps + 1);
    const int64_t first = a == steps + 1 ? src.height : at(a);
    const int64_t end = b == steps + 1 ? src.height : at(b);
    return {false, int32_t(first), int32_t(end - first)};
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzedDataProvider in(data, size);
    const int32_t width = sizeField(in), height = sizeField(in);
    QuillonFrame srcShape = frameFields(in, true, width, height);
    QuillonFrame dstShape = frameFields(in, false, width, height);
    if (in.ConsumeIntegral<uint8_t>() >= 250) dstShape.height = sizeField(in);
    // Every plane has memory until a fault below takes it away.
    static uint8_t placeholder;
    for (QuillonFrame* f : {&srcShape, &dstShape}) {
        for (QuillonPlane& p : f->plane) p.data = &placeholder;
    }
    const Band band = bandField(in, srcShape, dstShape);
    const int64_t rows = band.whole ? srcShape.height : band.rows;
    const bool served = qtest::mustServe(srcShape, dstShape, band.first, rows);

    // Served requests get exactly their planes; others, and empty
    // pictures, whose planes are not looked at, small ones, which a
    // converter that went ahead would run off into the guard pages.
    const bool exact = served && srcShape.width > 0 && srcShape.height > 0;
    int64_t total = 0;
    if (exact) {
        if (int64_t{srcShape.width} * srcShape.height > qfuzz::kMaxBytes) return 0;
        for (const QuillonFrame* f : {&srcShape, &dstShape}) {
            for (int i = 0; i < qtest::planeCountOf(f->layout); ++i) {
                total += qtest::planeBytes(*f, i);
            }
        }
        if (total > 4 * qfuzz::kMaxBytes) return 0;
    }
    const uint8_t salt = in.ConsumeIntegral<uint8_t>();
    std::vector<std::unique_ptr<qtest::GuardedBuffer>> buffers;
    const auto give = [&](QuillonFrame& f) {
        for (int i = 0; i < qtest::planeCountOf(f.layout); ++i) {
            const size_t bytes = exact ? size_t(qtest::planeBytes(f, i)) : 256;
            buffers.push_back(std::make_unique<qtest::GuardedBuffer>(bytes, 0));
            f.plane[i].data = buffers.back()->data();
        }
    };
    QuillonFrame src = srcShape, dst = dstShape;
    give(src);
    give(dst);
    // Now and then a null plane, or a destination plane that starts where
    // another plane starts (planes at the picture's origin start at their
    // data): both refused, unless the picture is empty and no plane is
    // looked at.
    const uint8_t fault = in.ConsumeIntegral<uint8_t>();
    bool faulted = false;
    const bool origins = src.x == 0 && src.y == 0 && dst.x == 0 && dst.y == 0;
    if (src.width <= 0 || src.height <= 0) {
    } else if (fault >= 235) {
        QuillonFrame& f = fault % 2 == 0 ? src : dst;
        const int planes = qtest::planeCountOf(f.layout);
        if (planes > 0) {
            f.plane[in.ConsumeIntegralInRange(0, planes - 1)].data = nullptr;
            faulted = true;
        }
    } else if (fault >= 220 && origins) {
        const int to = qtest::planeCountOf(dst.layout), from = qtest::planeCountOf(src.layout);
        if (to > 1 && fault % 2 == 0) {
            dst.plane[to - 1].data = dst.plane[0].data;
            faulted = true;
        } else if (to > 0 && from > 0) {
            dst.plane[0].data = src.plane[in.ConsumeIntegralInRange(0, from - 1)].data;
            faulted = true;
        }
    }
    const std::vector<uint8_t> rest = in.ConsumeRemainingBytes<uint8_t>();
    for (size_t i = 0; i < buffers.size(); ++i) qfuzz::fill(*buffers[i], rest, uint8_t(salt + i));
    std::vector<std::vector<uint8_t>> before;
    for (const auto& b : buffers) before.push_back(b->bytes());
    const auto unchanged = [&] {
        for (size_t i = 0; i < buffers.size(); ++i) {
            if (buffers[i]->bytes() != before[i]) return false;
        }
        return true;
    };

    const int status = band.whole ? quillon_convert(&src, &dst)
                                  : quillon_convert_rows(&src, &dst, band.first, band.rows);
    const char* unknown = quillon_status_string(QUILLON_ERROR_SIZE_MISMATCH - 0x100);
    if (status != QUILLON_OK) {
        if (served && !faulted) qfuzz::fail("a request the header serves was refused");
        if (status > 0 || quillon_status_string(status) == unknown) {
            qfuzz::fail("a refusal whose status has no line");
        }
        if (!unchanged()) qfuzz::fail("a refused request wrote to its frames");
        return 0;
    }
    if (!served || faulted) qfuzz::fail("a request that must be refused was served");

    // The source as it was, and the destination as the core writes it, at
    // every level.
    const size_t sourcePlanes = size_t(qtest::planeCountOf(src.layout));
    for (size_t i = 0; i < sourcePlanes; ++i) {
        if (buffers[i]->bytes() != before[i]) qfuzz::fail("the source was written");
    }
    std::vector<std::vector<uint8_t>> got;
    for (size_t i = sourcePlanes; i < buffers.size(); ++i) got.push_back(buffers[i]->bytes());
    static qtest::GuardedTable* table =
        new qtest::GuardedTable(qtest::clampEntries(), qtest::GuardedTable::kAfter);
    for (const quillon::Kernels& k : qfuzz::frameTables()) {
        for (size_t i = sourcePlanes; i < buffers.size(); ++i) {
            if (!before[i].empty()) memcpy(buffers[i]->data(), before[i].data(), before[i].size());
        }
        const int done = quillon::convertFrameBandWith(k, qtest::coreSource(src),
                                                       qtest::coreDest(dst), table->entry0(),
                                                       band.whole ? 0 : band.first, int32_t(rows));
        if (done != quillon::kDone) qfuzz::fail("the core refused what the API served");
        for (size_t i = sourcePlanes; i < buffers.size(); ++i) {
            if (buffers[i]->bytes() != got[i - sourcePlanes]) {
                qfuzz::fail("the API's bytes differ from the core's");
            }
        }
    }
    for (const auto& b : buffers) {
        if (!b->canariesIntact()) qfuzz::fail("a byte before a plane was written");
    }
    return 0;
}
