// Frames for measuring each route of convert at a given picture size.
#ifndef QUILLON_BENCH_FRAMES_H
#define QUILLON_BENCH_FRAMES_H

#include <stddef.h>
#include <stdint.h>

#include <vector>

#include "quillon.h"

namespace qbench {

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
    std::vector<uint8_t> source;
    std::vector<uint8_t> destination;
    ColorConvertParams src;
    ColorConvertParams dst;
    size_t bytesRead;
    size_t bytesWritten;
};

Frame makeFrame(const Route& route, int width, int height);

// The tables as the RGB565 routes take them: the pointer to entry 0, readable
// from -277 to 534. The standard clamp table, which the kernels may compute
// rather than look up, and one of random entries, which they have to look up.
unsigned char* clampTable();
unsigned char* randomTable();
// The table a route runs with.
unsigned char* tableFor(const Route& route);

}  // namespace qbench

#endif  // QUILLON_BENCH_FRAMES_H
