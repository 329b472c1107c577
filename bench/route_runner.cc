// Runs one route of convert, or one tiled layout route through the frame
// core, a given number of times, for counting the
// instructions it executes (bench/insncount.c under qemu). Run it with K and 2K
// repetitions and subtract: set-up is the same in both, so the difference is
// K conversions.
//
//   route_runner ROUTE WIDTHxHEIGHT LEVEL REPEATS
//   LEVEL: scalar or best
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "core/convert_frame.h"
#include "dispatch/converters.h"
#include "frames.h"

namespace {

// A tiled layout's frame through the frame core, as convertFrame runs it
// with these kernels.
int runLayout(const qbench::LayoutRoute& route, int width, int height, const quillon::Kernels& k,
              long repeats) {
    const qbench::ViewFrame size = qbench::viewFrameOf(route, width, height, nullptr, nullptr);
    const qbench::Buffer source = qbench::noise(size.sourceBytes);
    qbench::Buffer destination(size.destinationBytes);
    const qbench::ViewFrame f =
        qbench::viewFrameOf(route, width, height, source.data(), destination.data());
    printf("pixels %ld bytes_read %zu bytes_written %zu\n", long(width) * height, f.bytesRead,
           f.bytesWritten);
    for (long i = 0; i < repeats; ++i) {
        if (quillon::convertFrameBandWith(k, f.src, f.dst, qbench::clampTable(), 0, height) !=
            quillon::kDone) {
            fprintf(stderr, "%s refused the frame\n", route.name.c_str());
            return 1;
        }
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 5) {
        fprintf(stderr, "usage: %s ROUTE WIDTHxHEIGHT scalar|best REPEATS\nroutes:", argv[0]);
        for (const qbench::Route& r : qbench::routes()) fprintf(stderr, " %s", r.name);
        for (const qbench::LayoutRoute& r : qbench::layoutRoutes()) {
            fprintf(stderr, " %s", r.name.c_str());
        }
        fprintf(stderr, "\n");
        return 2;
    }
    const qbench::Route* route = nullptr;
    for (const qbench::Route& r : qbench::routes()) {
        if (strcmp(r.name, argv[1]) == 0) route = &r;
    }
    const qbench::LayoutRoute* layout = nullptr;
    for (const qbench::LayoutRoute& r : qbench::layoutRoutes()) {
        if (r.name == argv[1]) layout = &r;
    }
    int width = 0, height = 0;
    if ((route == nullptr && layout == nullptr) || sscanf(argv[2], "%dx%d", &width, &height) != 2) {
        fprintf(stderr, "unknown route or size\n");
        return 2;
    }
    const bool scalar = strcmp(argv[3], "scalar") == 0;
    const long repeats = atol(argv[4]);
    const quillon::Kernels k =
        quillon::chooseKernels(scalar ? quillon::kScalarOnly : quillon::kAllLevels);
    if (layout != nullptr) return runLayout(*layout, width, height, k, repeats);

    qbench::Frame f = qbench::makeFrame(*route, width, height);
    unsigned char* table = qbench::tableFor(*route);
    // Tells the measuring script how much one conversion moves.
    printf("pixels %ld bytes_read %zu bytes_written %zu\n", long(width) * height, f.bytesRead,
           f.bytesWritten);
    for (long i = 0; i < repeats; ++i) {
        if (quillon::convertWith(k, f.src, f.dst, table) != 0) {
            fprintf(stderr, "%s refused the frame\n", route->name);
            return 1;
        }
    }
    return 0;
}
