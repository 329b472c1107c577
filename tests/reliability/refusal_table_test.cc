// Every kind of request the library must refuse, gathered across the
// converters: each is first shown to be served as a base request, then
// changed in one way, and must then give -1 and leave the destination as it
// was, both from its converter and from convert when convert routes the pair
// there. The shared extents agree that each must be refused, and that the
// base is served.
#include <gtest/gtest.h>
#include <string.h>

#include <string>
#include <vector>

#include "quillon.h"
#include "rgb/clamp_table.h"
#include "support/extents.h"
#include "support/guarded_buffer.h"
#include "support/records.h"
#include "support/tiler.h"

namespace {

using P = ColorConvertParams;
using qtest::Route;
using Exported = int (*)(P, P, unsigned char*);

// A served request for each route, small and off every tile and vector
// multiple.
struct Base {
    Route route;
    Exported converter;  // null where only convert serves the route
    P src, dst;
};

Base base(Route route) {
    using qtest::record;
    switch (route) {
        case Route::kPtoSP:
            return {route, convertPtoSP, record(YUV420P, 18, 10, 18, 10, nullptr),
                    record(SP, 0, 0, 0, 0, nullptr, 16)};
        case Route::kPtoSP128M:
            return {route, convertPtoSP128M, record(YVU420P, 20, 12, 18, 10, nullptr),
                    record(SP128M, 0, 0, 0, 0, nullptr)};
        case Route::kSP128MtoP:
            return {route, convertSP128MtoP, record(SP128M, 0, 0, 18, 10, nullptr),
                    record(YUV420P, 20, 12, 0, 0, nullptr)};
        case Route::kYTtoP:
            return {route, convertYTtoP, record(YT, 20, 12, 18, 10, nullptr),
                    record(YUV420P, 0, 0, 0, 0, nullptr, 64)};
        case Route::kSP128MtoRGB: {
            Base b{route, convertSP128MtoRGB, record(SP128M, 40, 20, 16, 9, nullptr),
                   record(RGB565, 40, 0, 16, 9, nullptr)};
            b.src.cropLeft = 2;
            b.src.cropTop = 1;
            b.dst.cropLeft = 3;
            b.dst.cropTop = 2;
            return b;
        }
        case Route::kNV12TileToRGB:
            return {route, convertNV12Tile, record(NV12Tile, 128, 64, 70, 40, nullptr),
                    record(RGB565, 72, 0, 70, 40, nullptr)};
        case Route::kDetile:
            return {route, nullptr, record(NV12Tile, 128, 64, 100, 50, nullptr),
                    record(YUV420P, 0, 0, 0, 0, nullptr, 64)};
        case Route::kNone:
            break;
    }
    return {route, nullptr, record(SP, 8, 8, 8, 8, nullptr), record(SP, 8, 8, 8, 8, nullptr)};
}

struct RefusalCase {
    const char* name;
    Route route;
    void (*change)(P& src, P& dst);
    bool noTable = false;  // called with a null clipTable
};

void PrintTo(const RefusalCase& c, std::ostream* os) { *os << c.name; }

constexpr uint64_t kMinus2 = 0xFFFFFFFEu;  // low 32 bits read as -2
constexpr uint64_t kHighBit = uint64_t{1} << 32;

class RefusalTable : public testing::TestWithParam<RefusalCase> {};

TEST_P(RefusalTable, RefusedAndNothingWritten) {
    const RefusalCase& c = GetParam();
    Base b = base(c.route);
    // A pair with no route has no served base: its buffers are just small.
    qtest::FrameExtents served = qtest::frameExtents(c.route, b.src, b.dst);
    const bool hasBase = c.route != Route::kNone;
    if (!hasBase) served = {false, 256, 256, false};
    ASSERT_FALSE(served.refused);
    qtest::GuardedTable table(qtest::clampEntries(), qtest::GuardedTable::kAfter);
    // The base request's buffers: a refused request that went ahead would
    // run off them into the guard pages.
    qtest::GuardedBuffer source(qtest::randomBytes(static_cast<size_t>(served.source), 3));
    const std::vector<uint8_t> untouched =
        qtest::randomBytes(static_cast<size_t>(served.destination), 4);
    qtest::GuardedBuffer dst(untouched);
    b.src.buffer = source.data();
    b.dst.buffer = dst.data();

    std::vector<Exported> callers;
    if (b.converter != nullptr) callers.push_back(b.converter);
    P s = b.src, d = b.dst;
    c.change(s, d);
    if (qtest::routeOf(s.format, d.format) == c.route) callers.push_back(convert);
    ASSERT_FALSE(callers.empty());
    unsigned char* const clipTable = c.noTable ? nullptr : table.entry0();
    EXPECT_TRUE(qtest::refusedWith(qtest::frameExtents(c.route, s, d), s, d, clipTable));

    for (Exported f : callers) {
        const char* by = f == convert ? "convert" : "its converter";
        if (hasBase) {
            ASSERT_EQ(f(b.src, b.dst, table.entry0()), 0) << "base request, by " << by;
        }
        memcpy(dst.data(), untouched.data(), untouched.size());
        EXPECT_EQ(f(s, d, clipTable), -1) << by;
        EXPECT_EQ(dst.bytes(), untouched) << by;
        EXPECT_TRUE(dst.canariesIntact()) << by;
    }
}

// One line per fault. The repacking routes read sizes through their low 32
// bits; the RGB565 routes read their crop sizes whole.
INSTANTIATE_TEST_SUITE_P(
    Requests, RefusalTable,
    testing::Values(
        // Formats that name no layout the converter reads or writes.
        RefusalCase{"PtoSPFromSP", Route::kPtoSP, [](P& s, P&) { s.format = SP; }},
        RefusalCase{"PtoSPFromUnknownCode", Route::kPtoSP,
                    [](P& s, P&) { s.format = ColorConvertFormat(9); }},
        RefusalCase{"PtoSP128MFromYT", Route::kPtoSP128M, [](P& s, P&) { s.format = YT; }},
        RefusalCase{"SP128MtoPToSP", Route::kSP128MtoP, [](P&, P& d) { d.format = SP; }},
        RefusalCase{"SP128MtoPToRGB565", Route::kSP128MtoP, [](P&, P& d) { d.format = RGB565; }},
        // Sizes negative in their low 32 bits, one field of each route.
        RefusalCase{"PtoSPNegativeCropWidth", Route::kPtoSP,
                    [](P& s, P&) { s.cropWidth = kMinus2; }},
        RefusalCase{"PtoSP128MNegativeHeight", Route::kPtoSP128M,
                    [](P& s, P&) { s.height = kMinus2; }},
        RefusalCase{"SP128MtoPNegativeDestinationWidth", Route::kSP128MtoP,
                    [](P&, P& d) { d.width = kMinus2; }},
        RefusalCase{"YTtoPNegativeCropHeight", Route::kYTtoP,
                    [](P& s, P&) { s.cropHeight = kMinus2 | kHighBit; }},
        RefusalCase{"DetileNegativeWidth", Route::kDetile, [](P& s, P&) { s.width = kMinus2; }},
        RefusalCase{"SP128MtoRGBNegativeTop", Route::kSP128MtoRGB,
                    [](P& s, P&) { s.cropTop = kMinus2; }},
        RefusalCase{"SP128MtoRGBNegativeDestinationLeft", Route::kSP128MtoRGB,
                    [](P&, P& d) { d.cropLeft = kMinus2; }},
        // Crops larger than their pictures.
        RefusalCase{"PtoSP128MCropWiderThanPicture", Route::kPtoSP128M,
                    [](P& s, P&) { s.cropWidth = 21; }},
        RefusalCase{"SP128MtoPTallerThanDestination", Route::kSP128MtoP,
                    [](P& s, P&) { s.cropHeight = 13; }},
        RefusalCase{"YTtoPCropWiderThanPicture", Route::kYTtoP, [](P& s, P&) { s.cropWidth = 22; }},
        // Plane alignments that are no power of two, also for an empty frame.
        RefusalCase{"PtoSPZeroAlignment", Route::kPtoSP, [](P&, P& d) { d.planeAlignment = 0; }},
        RefusalCase{"PtoSPAlignment24", Route::kPtoSP, [](P&, P& d) { d.planeAlignment = 24; }},
        RefusalCase{"YTtoPNegativeAlignment", Route::kYTtoP,
                    [](P&, P& d) { d.planeAlignment = -64; }},
        RefusalCase{"DetileAlignment3EmptyFrame", Route::kDetile,
                    [](P& s, P& d) {
                        s.cropWidth = s.cropHeight = 0;
                        d.planeAlignment = 3;
                    }},
        // Sizes, products, extents and offsets that reach 2^31.
        RefusalCase{"PtoSPLumaReachesLimit", Route::kPtoSP,
                    [](P& s, P&) {
                        s.cropWidth = 65536;
                        s.cropHeight = 32768;
                    }},
        RefusalCase{"PtoSPChromaOffsetReachesLimit", Route::kPtoSP,
                    [](P& s, P& d) {
                        s.cropWidth = 32768;
                        s.cropHeight = 32769;
                        d.planeAlignment = 1 << 30;
                    }},
        RefusalCase{"PtoSP128MFrameReachesLimit", Route::kPtoSP128M,
                    [](P& s, P&) {
                        s.width = s.cropWidth = 129;
                        s.height = s.cropHeight = 5592416;
                    }},
        RefusalCase{"SP128MtoPDestinationReachesLimit", Route::kSP128MtoP,
                    [](P&, P& d) {
                        d.width = 65536;
                        d.height = 32768;
                    }},
        RefusalCase{"YTtoPChromaOffsetReachesLimit", Route::kYTtoP,
                    [](P& s, P&) {
                        s.width = 1;
                        s.height = 0x7FFFFFFF;
                        s.cropWidth = 1;
                        s.cropHeight = 2;
                    }},
        RefusalCase{"DetileTiledChromaReachesLimit", Route::kDetile,
                    [](P& s, P&) {
                        s.width = 65536;
                        s.height = 32768;
                    }},
        // The chroma plane, placed by the picture size, starting inside the
        // luma tiles: a 192 x 33 picture's height given for its tiled
        // buffer's, which is 64 rows of tiles stored 256 bytes wide.
        RefusalCase{"DetileChromaInsideLumaTiles", Route::kDetile,
                    [](P& s, P&) {
                        s.width = s.cropWidth = 192;
                        s.height = s.cropHeight = 33;
                    }},
        RefusalCase{"DetileTiledSourceReachesLimit", Route::kDetile,
                    [](P& s, P&) {
                        s.width = s.cropWidth = 1;
                        s.height = s.cropHeight = 1 << 24;
                    }},
        RefusalCase{"SP128MtoRGBWidthRoundingPassesLimit", Route::kSP128MtoRGB,
                    [](P& s, P&) { s.width = 0x7FFFFFC0u; }},
        RefusalCase{"SP128MtoRGBRowsReachLimit", Route::kSP128MtoRGB,
                    [](P& s, P&) { s.cropTop = 0x7FFFFFF0u; }},
        RefusalCase{"SP128MtoRGBPixelsReachLimit", Route::kSP128MtoRGB,
                    [](P&, P& d) { d.width = 1u << 27; }},
        RefusalCase{"NV12TilePixelsReachLimit", Route::kNV12TileToRGB,
                    [](P& s, P& d) {
                        s.cropWidth = d.cropWidth = 65536;
                        s.cropHeight = d.cropHeight = 16384;
                    }},
        // RGB565 crop sizes of 2^31 or more, read whole.
        RefusalCase{"SP128MtoRGBCropHighBits", Route::kSP128MtoRGB,
                    [](P& s, P& d) { s.cropWidth = d.cropWidth = kHighBit + 16; }},
        RefusalCase{"NV12TileCropReachesLimit", Route::kNV12TileToRGB,
                    [](P& s, P& d) { s.cropHeight = d.cropHeight = uint64_t{1} << 31; }},
        // The RGB565 routes' own faults.
        RefusalCase{"SP128MtoRGBOddLeft", Route::kSP128MtoRGB, [](P& s, P&) { s.cropLeft = 3; }},
        RefusalCase{"SP128MtoRGBCropWidthsDiffer", Route::kSP128MtoRGB,
                    [](P&, P& d) { d.cropWidth = 14; }},
        RefusalCase{"SP128MtoRGBCropHeightsDiffer", Route::kSP128MtoRGB,
                    [](P& s, P&) { s.cropHeight = 8; }},
        RefusalCase{"NV12TileDestinationWidth66", Route::kNV12TileToRGB,
                    [](P&, P& d) { d.width = 66; }},
        RefusalCase{"NV12TileDestinationWidthHighBits", Route::kNV12TileToRGB,
                    [](P&, P& d) { d.width = kHighBit + 2; }},
        RefusalCase{"NV12TileSourceLeft", Route::kNV12TileToRGB, [](P& s, P&) { s.cropLeft = 2; }},
        RefusalCase{"NV12TileSourceTopHighBits", Route::kNV12TileToRGB,
                    [](P& s, P&) { s.cropTop = kHighBit; }},
        RefusalCase{"NV12TileDestinationTop", Route::kNV12TileToRGB,
                    [](P&, P& d) { d.cropTop = 2; }},
        RefusalCase{"NV12TileCropHeightsDiffer", Route::kNV12TileToRGB,
                    [](P&, P& d) { d.cropHeight = 39; }},
        // Null buffers for a frame of pixels, and the RGB565 routes' null table.
        RefusalCase{"PtoSPNullSource", Route::kPtoSP, [](P& s, P&) { s.buffer = nullptr; }},
        RefusalCase{"PtoSPNullDestination", Route::kPtoSP, [](P&, P& d) { d.buffer = nullptr; }},
        RefusalCase{"PtoSP128MNullSource", Route::kPtoSP128M,
                    [](P& s, P&) { s.buffer = nullptr; }},
        RefusalCase{"PtoSP128MNullDestination", Route::kPtoSP128M,
                    [](P&, P& d) { d.buffer = nullptr; }},
        RefusalCase{"SP128MtoPNullSource", Route::kSP128MtoP,
                    [](P& s, P&) { s.buffer = nullptr; }},
        RefusalCase{"SP128MtoPNullDestination", Route::kSP128MtoP,
                    [](P&, P& d) { d.buffer = nullptr; }},
        RefusalCase{"YTtoPNullSource", Route::kYTtoP, [](P& s, P&) { s.buffer = nullptr; }},
        RefusalCase{"YTtoPNullDestination", Route::kYTtoP, [](P&, P& d) { d.buffer = nullptr; }},
        RefusalCase{"DetileNullSource", Route::kDetile, [](P& s, P&) { s.buffer = nullptr; }},
        RefusalCase{"DetileNullDestination", Route::kDetile,
                    [](P&, P& d) { d.buffer = nullptr; }},
        RefusalCase{"SP128MtoRGBNullSource", Route::kSP128MtoRGB,
                    [](P& s, P&) { s.buffer = nullptr; }},
        RefusalCase{"SP128MtoRGBNullDestination", Route::kSP128MtoRGB,
                    [](P&, P& d) { d.buffer = nullptr; }},
        RefusalCase{"SP128MtoRGBNullTable", Route::kSP128MtoRGB, [](P&, P&) {}, true},
        RefusalCase{"NV12TileNullSource", Route::kNV12TileToRGB,
                    [](P& s, P&) { s.buffer = nullptr; }},
        RefusalCase{"NV12TileNullDestination", Route::kNV12TileToRGB,
                    [](P&, P& d) { d.buffer = nullptr; }},
        RefusalCase{"NV12TileNullTable", Route::kNV12TileToRGB, [](P&, P&) {}, true},
        RefusalCase{"NV12TileOneRowNullSource", Route::kNV12TileToRGB,
                    [](P& s, P& d) {
                        s.cropHeight = d.cropHeight = 1;
                        s.buffer = nullptr;
                    }},
        // Pairs that no route serves, a linear source read as tiles among them.
        RefusalCase{"NoRouteSPToSP", Route::kNone, [](P&, P&) {}},
        RefusalCase{"NoRouteYTToYVU420P", Route::kNone,
                    [](P& s, P& d) {
                        s.format = YT;
                        d.format = YVU420P;
                    }},
        RefusalCase{"NoRouteSP128MToSP", Route::kNone, [](P& s, P&) { s.format = SP128M; }},
        RefusalCase{"NoRouteFromRGB565", Route::kNone,
                    [](P& s, P& d) {
                        s.format = RGB565;
                        d.format = YUV420P;
                    }},
        RefusalCase{"NoRouteUnknownCodes", Route::kNone,
                    [](P& s, P& d) {
                        s.format = ColorConvertFormat(0);
                        d.format = ColorConvertFormat(-5);
                    }}),
    [](const testing::TestParamInfo<RefusalCase>& info) { return std::string(info.param.name); });

// What the refusals above must leave served: a request that touches no byte
// keeps its status whatever its buffers and table, and the repacking routes,
// which read no table, convert without one exactly as with it.
TEST(RefusalTable, ServedWithoutWhatTheyDoNotTouch) {
    const Route routes[] = {Route::kPtoSP, Route::kPtoSP128M,   Route::kSP128MtoP,
                            Route::kYTtoP, Route::kSP128MtoRGB, Route::kNV12TileToRGB,
                            Route::kDetile};
    qtest::GuardedTable table(qtest::clampEntries(), qtest::GuardedTable::kAfter);
    for (const Route route : routes) {
        const Base b = base(route);
        std::vector<Exported> callers{convert};
        if (b.converter != nullptr) callers.push_back(b.converter);
        const std::string name = std::to_string(static_cast<int>(route));
        for (const auto& crop : {std::pair<uint64_t, uint64_t>{0, 0}, {0, 9}, {16, 0}}) {
            P s = b.src, d = b.dst;
            s.cropWidth = d.cropWidth = crop.first;
            s.cropHeight = d.cropHeight = crop.second;
            s.buffer = d.buffer = nullptr;
            ASSERT_FALSE(qtest::refusedWith(qtest::frameExtents(route, s, d), s, d, nullptr))
                << "route " << name;
            for (Exported f : callers) {
                EXPECT_EQ(f(s, d, nullptr), 0) << "route " << name << ", " << crop.first << " x "
                                               << crop.second << " with no buffers";
            }
        }
        const qtest::FrameExtents served = qtest::frameExtents(route, b.src, b.dst);
        if (served.readsTable) continue;
        qtest::GuardedBuffer source(qtest::randomBytes(static_cast<size_t>(served.source), 5));
        qtest::GuardedBuffer dst(static_cast<size_t>(served.destination), qtest::kUntouched);
        P s = b.src, d = b.dst;
        s.buffer = source.data();
        d.buffer = dst.data();
        for (Exported f : callers) {
            ASSERT_EQ(f(s, d, table.entry0()), 0) << "route " << name;
            const std::vector<uint8_t> withTable = dst.bytes();
            memset(dst.data(), qtest::kUntouched, dst.size());
            EXPECT_EQ(f(s, d, nullptr), 0) << "route " << name << " without a table";
            EXPECT_EQ(dst.bytes(), withTable) << "route " << name << " without a table";
        }
    }
}

// The shared extents' tile reads, worked out without walking the tiles,
// against the tile model's walk, for every plane up to a few tiles each way.
TEST(Extents, TiledReadsMatchTheTileModel) {
    for (int width = 1; width <= 300; ++width) {
        for (int stored = 1; stored <= 140; ++stored) {
            for (int rows : {1, stored / 2, stored - 1, stored}) {
                if (rows < 1) continue;
                ASSERT_EQ(qtest::tiledReadExtent(width, stored, rows),
                          static_cast<int64_t>(qtest::tiledReadEnd(width, stored, rows)))
                    << width << " x " << stored << ", " << rows << " rows read";
            }
        }
    }
}

}  // namespace
