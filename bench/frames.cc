/*
 * Lists the conversions to measure and builds the pictures and parameters they run on, along with
 * how many bytes each one moves. There are two families. makeFrame allocates the buffers for a
 * Route and returns them with the parameters that point into them. viewFrameOf allocates nothing:
 * a first call with null pointers gives a LayoutRoute's sizes, and a second call lays views over
 * the caller's buffers. The lists and tables are function-local statics, built on first use and
 * kept until exit, so pointers to their entries stay good.
 */
#include "frames.h"

#include <random>

namespace qbench {

namespace {

// Works for any non-zero p, not just powers of two: roundUp(720, 32) is 751 / 32 * 32 = 736.
size_t roundUp(size_t v, size_t p) { return (v + p - 1) / p * p; }

ColorConvertParams record(int format, size_t w, size_t h, size_t cropW, size_t cropH) {
    ColorConvertParams p{};
    p.width = w;
    p.height = h;
    p.cropWidth = cropW;
    p.cropHeight = cropH;
    p.format = static_cast<ColorConvertFormat>(format);
    p.planeAlignment = 1;
    return p;
}

}  // namespace

// Each byte is the low eight bits of one draw from a freshly seeded generator, so a shorter buffer
// is a prefix of a longer one.
Buffer noise(size_t n) {
    std::mt19937 gen(1);
    Buffer bytes(n);
    for (auto& b : bytes) b = static_cast<uint8_t>(gen());
    return bytes;
}

const std::vector<Route>& routes() {
    static const std::vector<Route> kRoutes = {
        {"NV12Tile_to_SP", NV12Tile, SP},
        {"NV12Tile_to_YUV420P", NV12Tile, YUV420P},
        {"NV12Tile_to_YVU420P", NV12Tile, YVU420P},
        {"YUV420P_to_SP", YUV420P, SP},
        {"YVU420P_to_SP", YVU420P, SP},
        {"YUV420P_to_SP128M", YUV420P, SP128M},
        {"YVU420P_to_SP128M", YVU420P, SP128M},
        {"SP128M_to_YUV420P", SP128M, YUV420P},
        {"SP128M_to_YVU420P", SP128M, YVU420P},
        {"YT_to_YUV420P", YT, YUV420P},
        {"NV12Tile_to_RGB565", NV12Tile, RGB565},
        {"SP128M_to_RGB565", SP128M, RGB565},
        {"NV12Tile_to_RGB565_random_table", NV12Tile, RGB565, true},
        {"SP128M_to_RGB565_random_table", SP128M, RGB565, true},
    };
    return kRoutes;
}

const std::vector<TiledLayout>& tiledLayouts() {
    using quillon::FrameFormat;
    static const std::vector<TiledLayout> kLayouts = {
        {"NV12_64Z32", FrameFormat::kNV12Tiled},  {"NV12_16L32S", FrameFormat::kNV12_16L32S},
        {"NV12_4L4", FrameFormat::kNV12_4L4},     {"NV12_32L32", FrameFormat::kNV12_32L32},
        {"NV12_8L128", FrameFormat::kNV12_8L128}, {"NV12_16L16", FrameFormat::kNV12_16L16},
    };
    return kLayouts;
}

const std::vector<LayoutRoute>& layoutRoutes() {
    using quillon::FrameFormat;
    // Built once by the lambda, grouped by tiled layout: 6 layouts times 5 destinations make 30
    // routes.
    static const std::vector<LayoutRoute> kRoutes = [] {
        const struct {
            const char* name;
            FrameFormat format;
        } kTo[] = {{"NV12", FrameFormat::kNV12},
                   {"I420", FrameFormat::kI420},
                   {"YV12", FrameFormat::kYV12},
                   {"NV21", FrameFormat::kNV21},
                   {"RGB565", FrameFormat::kRGB565}};
        std::vector<LayoutRoute> all;
        for (const TiledLayout& from : tiledLayouts()) {
            for (const auto& to : kTo) {
                all.push_back({std::string(from.name) + "_to_" + to.name, from, to.format});
            }
        }
        return all;
    }();
    return kRoutes;
}

ViewFrame viewFrameOf(const LayoutRoute& route, int width, int height, const uint8_t* source,
                      uint8_t* destination) {
    using quillon::FrameFormat;
    const size_t W = width, H = height;
    // Chroma rounds up for odd sizes: a 5 x 3 picture has 3 samples by 2 rows, so 15 + 2 * 3 * 2 =
    // 27 bytes are read.
    const size_t samples = (W + 1) / 2, chromaRows = (H + 1) / 2;
    quillon::TileShape luma{}, chroma{};
    quillon::tileShapesOf(route.from.format, &luma, &chroma);
    size_t across = (W + luma.width - 1) / luma.width;
    // The Z order stores tiles in pairs of columns, so an odd count gets one more tile: with tiles
    // 64 wide, a width of 1050 needs 17 and takes 18.
    if (luma.order == quillon::TileOrder::kZ64x32) across = roundUp(across, 2);
    const size_t lumaTileRows = (H + luma.rows - 1) / luma.rows;
    const size_t chromaTileRows = (chromaRows + chroma.rows - 1) / chroma.rows;

    ViewFrame f{};
    // The chroma offset has no alignment beyond whole tiles, unlike the NV12Tile source in
    // makeFrame, which rounds it up to 8192.
    f.chromaOffset = across * lumaTileRows * luma.width * luma.rows;
    f.sourceBytes = f.chromaOffset + across * chromaTileRows * chroma.width * chroma.rows;
    f.bytesRead = W * H + 2 * samples * chromaRows;
    f.bytesWritten = route.to == FrameFormat::kRGB565 ? 2 * W * H : f.bytesRead;
    f.destinationBytes = f.bytesWritten;

    f.src.format = route.from.format;
    f.src.width = width;
    f.src.height = height;
    f.src.plane[0] = {source, 0, int32_t(across), int32_t(lumaTileRows)};
    f.src.plane[1] = {source ? source + f.chromaOffset : nullptr, 0, int32_t(across),
                      int32_t(chromaTileRows)};

    f.dst.format = route.to;
    f.dst.width = width;
    f.dst.height = height;
    // The size-only call ends here, with the destination planes still zeroed.
    if (destination == nullptr) return f;
    switch (route.to) {
        case FrameFormat::kRGB565:
            f.dst.plane[0] = {destination, int64_t(2 * W)};
            break;
        // Both formats get their planes in memory order; only dst.format tells which chroma
        // component comes first.
        case FrameFormat::kI420:
        case FrameFormat::kYV12:
            f.dst.plane[0] = {destination, int64_t(W)};
            f.dst.plane[1] = {destination + W * H, int64_t(samples)};
            f.dst.plane[2] = {destination + W * H + samples * chromaRows, int64_t(samples)};
            break;
        default:  // NV12, NV21
            f.dst.plane[0] = {destination, int64_t(W)};
            f.dst.plane[1] = {destination + W * H, int64_t(2 * samples)};
            break;
    }
    return f;
}

// The records point into the Frame's own buffers. Moving a Frame keeps them valid, but a copy's
// records would still point at the original's memory.
Frame makeFrame(const Route& route, int width, int height) {
    const size_t W = width, H = height;
    const size_t luma = W * H;
    // Rounds odd sizes down, where viewFrameOf rounds up: 5 x 3 counts 4 chroma bytes.
    const size_t chroma = (H / 2) * (W / 2) * 2;
    // The padded layouts: SP128M rows and planes, YVU420P's 16-byte chroma
    // stride, YT's aligned chroma plane and rows.
    const size_t sp128m = roundUp(W, 128) * (roundUp(H, 32) + roundUp((H + 1) / 2, 16));
    // Two chroma planes of H / 2 rows each, taken together as H rows of one padded stride.
    const size_t planar = luma + roundUp(W / 2, 16) * H;
    Frame f;
    size_t sourceSize = planar;
    size_t destinationSize = planar;
    f.bytesRead = luma + chroma;
    f.bytesWritten = luma + chroma;
    f.src = record(route.from, W, H, W, H);
    f.dst = record(route.to, W, H, W, H);
    // Width and height become those of the padded buffer while the crop stays the picture: 1280 x
    // 720 is stored as 1280 x 736.
    if (route.from == NV12Tile) {
        // A decoder's buffer: whole tile rows, chroma after the luma tiles.
        const size_t w = roundUp(W, 128), h = roundUp(H, 32);
        f.src.width = w;
        f.src.height = h;
        // GstConversion::make finds the chroma by the same rounding to 8192, so the two must
        // change together. For 1280 x 720 this is 942080 + 1280 * 384 = 1433600 bytes.
        sourceSize = roundUp(w * h, 8192) + w * roundUp((H + 1) / 2, 32);
    } else if (route.from == SP128M) {
        sourceSize = sp128m;
    } else if (route.from == YT) {
        // An odd width drops to even before it is aligned: 1281 gives rows of 1280, not 1344.
        sourceSize = roundUp(luma, 4096) + roundUp(W & ~size_t{1}, 64) * (H / 2);
    }
    if (route.to == RGB565) {
        destinationSize = 2 * luma;
        f.bytesWritten = 2 * luma;
    }
    if (route.to == SP128M) {
        // Margins and pad rows are written too.
        destinationSize = sp128m;
        f.bytesWritten = sp128m;
    }
    f.source = noise(sourceSize);
    f.destination.assign(destinationSize, 0);
    // Taken only once both buffers have their final size, since a later reallocation would leave
    // these pointers dangling.
    f.src.buffer = f.source.data();
    f.dst.buffer = f.destination.data();
    return f;
}

unsigned char* clampTable() {
    static unsigned char table[kQuillonClipTableEntries];
    static unsigned char* const entry0 = quillonFillClipTable(table);
    return entry0;
}

unsigned char* randomTable() {
    static Buffer table = noise(kQuillonClipTableEntries);
    // The lowest index is negative, so this steps forward into the buffer to entry 0, and negative
    // indices land on the bytes before it.
    return table.data() - kQuillonClipTableLowest;
}

unsigned char* tableFor(const Route& route) {
    return route.randomTable ? randomTable() : clampTable();
}

}  // namespace qbench
