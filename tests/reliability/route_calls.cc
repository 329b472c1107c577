/*
 * Builds a list of self-contained calls into the library, each holding seeded source bytes, a
 * destination size and a closure that runs the call on buffers the caller supplies. Whole-frame
 * requests are sized from their route's extents and bound to a function and two records; row
 * routines are wrapped by hand, with several runs packed into one source or destination. The frame
 * requests are built first, and their position in the list feeds their seeds. The closures hold
 * their settings by value, so they outlive the builder and can be run repeatedly, with the clip
 * table passed in on each run.
 */
#include "reliability/route_calls.h"

#include <stdlib.h>

#include "quillon.h"
#include "support/extents.h"
#include "support/records.h"
#include "support/tiler.h"

namespace qtest {

namespace {

using Exported = int (*)(ColorConvertParams, ColorConvertParams, unsigned char*);

// Row length of the row routines: odd, and off every vector width.
constexpr int n = 1001;

// A whole-frame request through `f`, buffers sized from its extents.
RouteCall frameCall(const std::string& name, Route route, Exported f, ColorConvertParams src,
                    ColorConvertParams dst, uint32_t seed) {
    // The records still have null buffers at this point; the extents come from the route, formats
    // and geometry alone.
    const FrameExtents e = frameExtents(route, src, dst);
    if (e.refused) abort();  // every request here is one the library serves
    RouteCall c;
    c.name = name;
    c.source = randomBytes(static_cast<size_t>(e.source), seed);
    c.destinationBytes = static_cast<size_t>(e.destination);
    // The records are copied per call, so that threads share nothing written.
    c.run = [f, src, dst](const uint8_t* s, uint8_t* d, unsigned char* table) {
        ColorConvertParams from = src, to = dst;
        // The null buffers are replaced here, in the copies. The cast is needed because a record's
        // buffer pointer is not const, even for a source.
        from.buffer = const_cast<uint8_t*>(s);
        to.buffer = d;
        return f(from, to, table);
    };
    return c;
}

RouteCall rowCall(const std::string& name, size_t sourceBytes, size_t destinationBytes,
                  uint32_t seed, std::function<int(const uint8_t*, uint8_t*, unsigned char*)> run) {
    return {name, randomBytes(sourceBytes, seed), destinationBytes, std::move(run)};
}

}  // namespace

std::vector<RouteCall> everyRouteCall(uint32_t seed) {
    std::vector<RouteCall> calls;
    // Sizes off every multiple of the tiles and vector widths, odd where the
    // route allows it.
    const auto add = [&](const char* name, Route route, Exported f, const ColorConvertParams& s,
                         const ColorConvertParams& d) {
        // The size is read before the push, so the first request gets `seed` itself and the
        // fourteenth `seed + 13`. The row calls below start at `seed + 20`, so more than twenty
        // frame requests would begin to reuse their seeds.
        calls.push_back(
            frameCall(name, route, f, s, d, seed + static_cast<uint32_t>(calls.size())));
    };
    ColorConvertParams s, d;

    s = record(YUV420P, 150, 90, 150, 90, nullptr);
    // 150 x 90 is 13500 luma bytes, which the alignment of 64 rounds up to 13504, so the chroma
    // starts after a 4-byte gap.
    d = record(SP, 0, 0, 0, 0, nullptr, 64);
    add("PtoSP", Route::kPtoSP, convertPtoSP, s, d);
    add("convert PtoSP", Route::kPtoSP, convert, s, d);

    s = record(YVU420P, 160, 96, 151, 93, nullptr);
    d = record(SP128M, 0, 0, 0, 0, nullptr);
    add("PtoSP128M", Route::kPtoSP128M, convertPtoSP128M, s, d);
    add("convert PtoSP128M", Route::kPtoSP128M, convert, s, d);

    s = record(SP128M, 0, 0, 151, 93, nullptr);
    d = record(YVU420P, 170, 100, 0, 0, nullptr);
    add("SP128MtoP", Route::kSP128MtoP, convertSP128MtoP, s, d);
    add("convert SP128MtoP", Route::kSP128MtoP, convert, s, d);

    s = record(YT, 160, 96, 151, 93, nullptr);
    d = record(YUV420P, 0, 0, 0, 0, nullptr, 256);
    add("YTtoP", Route::kYTtoP, convertYTtoP, s, d);
    add("convert YTtoP", Route::kYTtoP, convert, s, d);

    s = record(SP128M, 200, 100, 151, 61, nullptr);
    s.cropLeft = 6;
    s.cropTop = 3;
    d = record(RGB565, 170, 0, 151, 61, nullptr);
    d.cropLeft = 5;
    d.cropTop = 2;
    add("SP128MtoRGB", Route::kSP128MtoRGB, convertSP128MtoRGB, s, d);
    add("convert SP128MtoRGB", Route::kSP128MtoRGB, convert, s, d);

    s = record(NV12Tile, 256, 160, 193, 131, nullptr);
    d = record(RGB565, 196, 0, 193, 131, nullptr);
    add("NV12Tile", Route::kNV12TileToRGB, convertNV12Tile, s, d);
    add("convert NV12Tile", Route::kNV12TileToRGB, convert, s, d);

    s = record(NV12Tile, 256, 160, 193, 131, nullptr);
    d = record(YVU420P, 0, 0, 0, 0, nullptr, 4096);
    add("convert detile to YVU420P", Route::kDetile, convert, s, d);
    // Changing the shared record is harmless to the call just added, because its closure holds its
    // own copy with YVU420P.
    d.format = SP;
    add("convert detile to SP", Route::kDetile, convert, s, d);

    const RowExtents il = interleaveExtents(n, YVU420P);
    calls.push_back(rowCall("interleave", static_cast<size_t>(il.in[0]),
                            static_cast<size_t>(il.out[0]), seed + 20,
                            [](const uint8_t* src, uint8_t* dst, unsigned char*) {
                                return interleave(const_cast<uint8_t*>(src), dst, n, YVU420P, 0);
                            }));
    const RowExtents bl = interleaveByLineExtents(n);
    calls.push_back(rowCall("interleaveByLine", static_cast<size_t>(bl.in[0] + bl.in[1]),
                            static_cast<size_t>(bl.out[0]), seed + 21,
                            [](const uint8_t* src, uint8_t* dst, unsigned char*) {
                                // Both input runs lie back to back in the one source, so the
                                // second starts at byte 1001, an odd offset from the first.
                                uint8_t* first = const_cast<uint8_t*>(src);
                                return interleaveByLine(first, first + n, dst, n);
                            }));
    const RowExtents de = deinterleaveExtents(n);
    calls.push_back(rowCall("deinterleave", static_cast<size_t>(de.in[0]),
                            static_cast<size_t>(de.out[0] + de.out[1]), seed + 22,
                            [](const uint8_t* src, uint8_t* dst, unsigned char*) {
                                // 1001 / 2 gives 500 bytes per output; the second output follows
                                // the first directly, and the odd last input byte has no place in
                                // either.
                                return deinterleave(const_cast<uint8_t*>(src), dst, dst + n / 2, n);
                            }));
    const RowExtents row = rgbRowExtents(n);
    calls.push_back(rowCall("nv12TileComputeRGB", static_cast<size_t>(row.in[0] + row.in[1]),
                            static_cast<size_t>(row.out[0]), seed + 23,
                            [](const uint8_t* src, uint8_t* dst, unsigned char* table) {
                                unsigned char* out = dst;
                                nv12TileComputeRGB(&out, src + n, src, n, 2 * n, table);
                                // The status is made up here from the output pointer, which must
                                // have moved on by 2002 bytes; -2 keeps a wrong advance apart from
                                // the library's own -1.
                                return out == dst + 2 * n ? 0 : -2;
                            }));
    const RowExtents tb = tileBlockExtents(61, 31, 130);
    // `tb` is captured by value, as the closure runs after this function has returned.
    calls.push_back(rowCall("nv12TileTraverseBlock", static_cast<size_t>(tb.in[0] + tb.in[1]),
                            static_cast<size_t>(tb.out[0]), seed + 24,
                            [tb](const uint8_t* src, uint8_t* dst, unsigned char* table) {
                                unsigned char* out = dst;
                                nv12TileTraverseBlock(&out, src, src + tb.in[0], 61, 31, 130,
                                                      table);
                                // 31 rows at a stride of 130 must leave the pointer 4030 bytes on.
                                return out == dst + 130 * 31 ? 0 : -2;
                            }));
    calls.push_back(rowCall("nv12TileGetTiledMemBlockNum", 0, 8, seed + 25,
                            [](const uint8_t*, uint8_t* dst, unsigned char*) {
                                // This routine touches no buffer, so its eight results are stored
                                // as bytes for the caller to compare like any other output.
                                for (unsigned long x = 0; x < 8; ++x) {
                                    dst[x] = static_cast<uint8_t>(
                                        nv12TileGetTiledMemBlockNum(x, 1, 8, 3, nullptr));
                                }
                                return 0;
                            }));
    return calls;
}

}  // namespace qtest
