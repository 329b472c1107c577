// Frames for measuring each route of convert at a given picture size.
#ifndef QUILLON_BENCH_FRAMES_H
#define QUILLON_BENCH_FRAMES_H

#include <stddef.h>
#include <stdint.h>
#include <stdlib.h>

#include <new>
#include <string>
#include <vector>

#include "frame/frame_view.h"
#include "quillon.h"

namespace qbench {

// Buffers on page boundaries, as a decoder allocates frames for DMA: every
// tile and every aligned row then starts a cache line, as it does in use,
// where the heap would put them 16 bytes into one.
template <typename T>
struct PageAllocator {
    using value_type = T;
    PageAllocator() = default;
    template <typename U>
    PageAllocator(const PageAllocator<U>&) {}
    T* allocate(size_t n) {
        const size_t bytes = (n * sizeof(T) + 4095) / 4096 * 4096;
        void* p = aligned_alloc(4096, bytes == 0 ? 4096 : bytes);
        if (p == nullptr) throw std::bad_alloc();
        return static_cast<T*>(p);
    }
    void deallocate(T* p, size_t) { free(p); }
    template <typename U>
    bool operator==(const PageAllocator<U>&) const { return true; }
    template <typename U>
    bool operator!=(const PageAllocator<U>&) const { return false; }
};

using Buffer = std::vector<uint8_t, PageAllocator<uint8_t>>;

struct Route {
    const char* name;
    int from;
    int to;
    bool randomTable = false;  // RGB565 routes: a table other than the clamp
};

// Every route of convert that this build serves.
const std::vector<Route>& routes();

// A source and a destination of a route, sized for a width x height picture
// (tiled sources in whole tiles, padded layouts with their paddings), with
// the bytes the route reads and writes.
struct Frame {
    Buffer source;
    Buffer destination;
    ColorConvertParams src;
    ColorConvertParams dst;
    size_t bytesRead;
    size_t bytesWritten;
};

Frame makeFrame(const Route& route, int width, int height);

// A tiled layout a decoder hands out, by GStreamer's name for it (V4L2's
// 16 x 16 layout, which GStreamer does not name, as NV12_16L16).
struct TiledLayout {
    const char* name;
    quillon::FrameFormat format;
};
const std::vector<TiledLayout>& tiledLayouts();

// A tiled layout to a linear one or RGB565 through the frame core, named
// LAYOUT_to_DESTINATION: NV12_16L32S_to_I420.
struct LayoutRoute {
    std::string name;
    TiledLayout from;
    quillon::FrameFormat to;
};

// Every tiled layout to NV12, I420, YV12, NV21 and RGB565.
const std::vector<LayoutRoute>& layoutRoutes();

// A layout route's source and destination as views on the caller's buffers.
// The source is a decoder's buffer as GStreamer places it by default: every
// tile row whole, ceil(width / tile width) tiles in each (rounded up to even
// in the Z order), both planes alike, the chroma tiles right after the luma
// tiles. The destination is tight: rows of the picture's width, planes back
// to back. Bytes read and written are the picture's, not the tiles' padding.
struct ViewFrame {
    quillon::SourceFrame src;
    quillon::DestFrame dst;
    size_t sourceBytes;
    size_t destinationBytes;
    size_t chromaOffset;  // of the source's chroma tiles
    size_t bytesRead;
    size_t bytesWritten;
};

// The views on buffers of at least sourceBytes and destinationBytes; with
// null buffers, only the sizes.
ViewFrame viewFrameOf(const LayoutRoute& route, int width, int height, const uint8_t* source,
                      uint8_t* destination);

// n bytes of noise, the same on every call: a frame's samples.
Buffer noise(size_t n);

// The tables as the RGB565 routes take them: the pointer to entry 0, readable
// from -277 to 534. The standard clamp table, which the kernels may compute
// rather than look up, and one of random entries, which they have to look up.
unsigned char* clampTable();
unsigned char* randomTable();
// The table a route runs with.
unsigned char* tableFor(const Route& route);

}  // namespace qbench

#endif  // QUILLON_BENCH_FRAMES_H
