#include "fuzz_support.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <algorithm>

#include "../tests/rgb/clamp_table.h"

namespace qfuzz {

namespace {
// memcmp wants valid pointers even for no bytes.
bool same(const uint8_t* a, const std::vector<uint8_t>& b) {
    return b.empty() || memcmp(a, b.data(), b.size()) == 0;
}
}  // namespace

void fail(const char* what) {
    fprintf(stderr, "quillon fuzz: %s\n", what);
    abort();
}

namespace {

bool sameTable(const quillon::Kernels& a, const quillon::Kernels& b) {
    return memcmp(&a, &b, sizeof a) == 0;
}

void addNew(std::vector<quillon::Kernels>& tables, const quillon::Kernels& k) {
    for (const quillon::Kernels& t : tables) {
        if (sameTable(t, k)) return;
    }
    tables.push_back(k);
}

// Scalar, each level built and present alone, and every level at once.
std::vector<quillon::Kernels> chosenTables() {
    std::vector<quillon::Kernels> out{quillon::chooseKernels(quillon::kScalarOnly)};
    for (unsigned bit : {quillon::kLevelSse2, quillon::kLevelAvx2, quillon::kLevelAvx512,
                         quillon::kLevelNeon}) {
        if ((quillon::availableLevels() & bit) != 0) addNew(out, quillon::chooseKernels(bit));
    }
    addNew(out, quillon::chooseKernels(quillon::kAllLevels));
    return out;
}

// The exported calls run the table chosen for all levels themselves.
bool isExported(const quillon::Kernels& k) {
    return sameTable(k, quillon::chooseKernels(quillon::kAllLevels));
}

}  // namespace

std::vector<quillon::Kernels> frameTables() {
    std::vector<quillon::Kernels> out;
    for (const quillon::Kernels& k : chosenTables()) {
        if (!isExported(k)) addNew(out, k);
        quillon::Kernels lowered = k;
        lowered.streamingBytes = 0;
        lowered.rgb565StreamingBytes = 0;
        addNew(out, lowered);
    }
    return out;
}

std::vector<quillon::Kernels> rowTables() {
    std::vector<quillon::Kernels> out;
    for (const quillon::Kernels& k : chosenTables()) {
        if (!isExported(k)) addNew(out, k);
        addNew(out, quillon::streaming(k));
    }
    return out;
}

Placement placement(FuzzedDataProvider& in) {
    const uint8_t v = in.ConsumeIntegral<uint8_t>();
    if (v < 128) return kAgainstGuard;
    return {(v & 64) != 0 ? 16 * (v & 3) : v & 63};
}

uint64_t sizeField(FuzzedDataProvider& in, uint64_t smallMax) {
    const uint8_t kind = in.ConsumeIntegral<uint8_t>();
    // Up to a little past two tiles each way most of the time, which meets
    // every edge of the layouts, and now and then up to smallMax.
    const uint64_t small =
        in.ConsumeIntegralInRange<uint64_t>(0, kind < 170 ? std::min<uint64_t>(smallMax, 140) : smallMax);
    if (kind < 200) return small;
    if (kind < 215) return small | in.ConsumeIntegral<uint64_t>() << 32;
    if (kind < 225) return (uint64_t{1} << 31) - small;
    if (kind < 235) return (uint64_t{1} << 32) - small;
    if (kind < 240) return uint64_t{1} << in.ConsumeIntegralInRange(0, 63);
    return in.ConsumeIntegral<uint64_t>();
}

int32_t formatCode(FuzzedDataProvider& in, int32_t usual) {
    const uint8_t kind = in.ConsumeIntegral<uint8_t>();
    if (kind < 160 && usual >= 0) return usual;
    if (kind < 250) return in.ConsumeIntegralInRange<int32_t>(0, 8);
    return in.ConsumeIntegral<int32_t>();
}

int32_t alignment(FuzzedDataProvider& in) {
    const uint8_t kind = in.ConsumeIntegral<uint8_t>();
    if (kind < 230) return int32_t{1} << in.ConsumeIntegralInRange(0, 13);
    if (kind < 240) return int32_t{1} << in.ConsumeIntegralInRange(14, 30);
    return in.ConsumeIntegral<int32_t>();
}

int count(FuzzedDataProvider& in, int smallMax) {
    const uint8_t kind = in.ConsumeIntegral<uint8_t>();
    if (kind < 230) return in.ConsumeIntegralInRange(0, smallMax);
    // Negative, or large: a count of millions takes as long as thousands of
    // small ones and finds nothing they do not.
    const int any = in.ConsumeIntegral<int>();
    return any < 0 || kind >= 250 ? any : any % (1 << 16);
}

void readRecords(FuzzedDataProvider& in, int32_t usualSource, int32_t usualDestination,
                 ColorConvertParams& src, ColorConvertParams& dst) {
    src = ColorConvertParams{};
    dst = ColorConvertParams{};
    src.format = static_cast<ColorConvertFormat>(formatCode(in, usualSource));
    dst.format = static_cast<ColorConvertFormat>(formatCode(in, usualDestination));
    for (ColorConvertParams* p : {&src, &dst}) {
        p->width = sizeField(in, 400);
        p->height = sizeField(in, 400);
        p->cropWidth = sizeField(in, 400);
        p->cropHeight = sizeField(in, 400);
        // Crop origins are mostly 0, which is all the tiled route takes.
        const bool origin = in.ConsumeBool();
        p->cropLeft = origin ? sizeField(in, 64) : 0;
        p->cropTop = origin ? sizeField(in, 64) : 0;
        p->cropRight = in.ConsumeIntegral<uint64_t>();
        p->cropBottom = in.ConsumeIntegral<uint64_t>();
        p->reserved = in.ConsumeIntegral<uint64_t>();
        p->planeAlignment = alignment(in);
    }
    // The RGB565 routes want the same crop in both records; mostly give it,
    // so that they get past that check.
    if (in.ConsumeIntegral<uint8_t>() < 200) {
        dst.cropWidth = src.cropWidth;
        dst.cropHeight = src.cropHeight;
    }
}

unsigned char* clampTable(FuzzedDataProvider& in) {
    static qtest::GuardedTable* tables[4];
    if (tables[0] == nullptr) {
        tables[0] = new qtest::GuardedTable(qtest::clampEntries(), qtest::GuardedTable::kAfter);
        tables[1] = new qtest::GuardedTable(qtest::clampEntries(), qtest::GuardedTable::kBefore);
        tables[2] = new qtest::GuardedTable(qtest::randomEntries(7), qtest::GuardedTable::kAfter);
        tables[3] = new qtest::GuardedTable(qtest::randomEntries(7), qtest::GuardedTable::kBefore);
    }
    return tables[in.ConsumeIntegralInRange(0, 3)]->entry0();
}

void fill(qtest::GuardedBuffer& buffer, const std::vector<uint8_t>& bytes, uint8_t salt) {
    uint8_t* p = buffer.data();
    const size_t n = buffer.size();
    if (n == 0) return;
    // The input once, or a pattern when it has run out, then repeated by
    // doubling copies: a large frame must not cost a byte loop per run.
    size_t have = std::min(n, bytes.empty() ? size_t{64} : bytes.size());
    for (size_t i = 0; i < have; ++i) {
        p[i] = bytes.empty() ? static_cast<uint8_t>(salt + 131 * i) : bytes[i];
    }
    while (have < n) {
        const size_t more = std::min(have, n - have);
        memcpy(p + have, p, more);
        have += more;
    }
    // Break the period so that repeated rows are not all alike.
    for (size_t i = have > 4096 ? 4096 : n; i < n; i += 4096) p[i] ^= static_cast<uint8_t>(i >> 12);
}

// The buffer's end is on a page, so a buffer of whole lines starts on a line.
Destination::Destination(size_t size, uint8_t salt, Placement where)
    : lead_(where.lineOffset < 0 ? 0 : static_cast<size_t>(where.lineOffset)),
      size_(size),
      buffer_(where.lineOffset < 0 ? size : qtest::roundUp(lead_ + size, 64), 0) {
    fill(buffer_, {}, salt);
    initial_ = buffer_.bytes();
}

void Destination::reset() {
    if (!initial_.empty()) memcpy(buffer_.data(), initial_.data(), initial_.size());
}

void Destination::finish() {
    if (!buffer_.canariesIntact()) fail("a byte before the destination was written");
}

void Destination::check(int status) {
    // The bytes around a destination placed in a line: none may change,
    // whatever the run did.
    if (lead_ > 0 && memcmp(buffer_.data(), initial_.data(), lead_) != 0) {
        fail("a byte before the destination was written");
    }
    const size_t end = lead_ + size_;
    if (buffer_.size() > end &&
        memcmp(buffer_.data() + end, initial_.data() + end, buffer_.size() - end) != 0) {
        fail("a byte after the destination was written");
    }
    if (status == -1 && !same(buffer_.data(), initial_)) {
        fail("a refused request wrote to its destination");
    }
    if (!haveFirst_) {
        haveFirst_ = true;
        firstStatus_ = status;
        first_ = buffer_.bytes();
        return;
    }
    if (status != firstStatus_) fail("the status depends on the kernel level");
    if (!same(buffer_.data(), first_)) {
        fail("the bytes written depend on the kernel level");
    }
}

int runFrameTarget(const uint8_t* data, size_t size, qtest::Route route, int32_t usualSource,
                   int32_t usualDestination, FrameWith with, FrameExported exported) {
    FuzzedDataProvider in(data, size);
    ColorConvertParams src, dst;
    readRecords(in, usualSource, usualDestination, src, dst);
    const qtest::Route taken =
        route == qtest::Route::kNone ? qtest::routeOf(src.format, dst.format) : route;
    const bool rgb =
        taken == qtest::Route::kSP128MtoRGB || taken == qtest::Route::kNV12TileToRGB;
    unsigned char* table = rgb ? clampTable(in) : nullptr;
    const qtest::FrameExtents e = qtest::frameExtents(taken, src, dst);
    if (!e.refused && (e.source > kMaxBytes || e.destination > kMaxBytes)) return 0;
    // Rows may overlap or hold no bytes, so small buffers can still mean a
    // long run of work.
    const uint64_t cropWidth = rgb ? src.cropWidth : static_cast<uint32_t>(src.cropWidth);
    const uint64_t cropHeight = rgb ? src.cropHeight : static_cast<uint32_t>(src.cropHeight);
    // Converters walk every row, also rows of no bytes.
    if (!e.refused && (cropWidth + 1) * (cropHeight + 1) > static_cast<uint64_t>(kMaxBytes)) {
        return 0;
    }
    // A refused request gets small buffers: a converter that went ahead
    // would run off them into the guard pages.
    const size_t sourceBytes = e.refused ? 256 : static_cast<size_t>(e.source);
    const size_t destinationBytes = e.refused ? 256 : static_cast<size_t>(e.destination);

    const uint8_t salt = in.ConsumeIntegral<uint8_t>();
    const Placement where = placement(in);
    qtest::GuardedBuffer source(sourceBytes, 0);
    fill(source, in.ConsumeRemainingBytes<uint8_t>(), salt);
    const std::vector<uint8_t> sourceBefore = source.bytes();
    Destination out(destinationBytes, salt, where);
    src.buffer = source.data();
    dst.buffer = out.data();

    // A picture whose rows overlap (an RGB565 pitch below the crop width)
    // has no one right answer, so only its safety is checked.
    const bool comparable = taken != qtest::Route::kSP128MtoRGB ||
                            static_cast<int64_t>(static_cast<int32_t>(dst.width)) >=
                                static_cast<int64_t>(src.cropWidth);
    const int expected = e.refused ? -1 : 0;
    const std::vector<quillon::Kernels> all = frameTables();
    for (size_t i = 0; i <= all.size(); ++i) {
        out.reset();
        const int status = i < all.size() ? with(all[i], src, dst, table) : exported(src, dst, table);
        if (status != expected) {
            fail(e.refused ? "a request that must be refused was served"
                           : "a request within the limits was refused");
        }
        if (comparable || status == -1) {
            out.check(status);
        }
        if (!same(source.data(), sourceBefore)) {
            fail("the source was written");
        }
    }
    out.finish();
    return 0;
}

}  // namespace qfuzz
