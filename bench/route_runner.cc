// Runs one route of convert a given number of times, for counting the
// instructions it executes (bench/insncount.c under qemu). Run it with K and 2K
// repetitions and subtract: set-up is the same in both, so the difference is
// K conversions.
//
//   route_runner ROUTE WIDTHxHEIGHT LEVEL REPEATS
//   LEVEL: scalar or best
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "dispatch/converters.h"
#include "frames.h"

int main(int argc, char** argv) {
    if (argc != 5) {
        fprintf(stderr, "usage: %s ROUTE WIDTHxHEIGHT scalar|best REPEATS\nroutes:", argv[0]);
        for (const qbench::Route& r : qbench::routes()) fprintf(stderr, " %s", r.name);
        fprintf(stderr, "\n");
        return 2;
    }
    const qbench::Route* route = nullptr;
    for (const qbench::Route& r : qbench::routes()) {
        if (strcmp(r.name, argv[1]) == 0) route = &r;
    }
    int width = 0, height = 0;
    if (route == nullptr || sscanf(argv[2], "%dx%d", &width, &height) != 2) {
        fprintf(stderr, "unknown route or size\n");
        return 2;
    }
    const bool scalar = strcmp(argv[3], "scalar") == 0;
    const long repeats = atol(argv[4]);

    qbench::Frame f = qbench::makeFrame(*route, width, height);
    const quillon::Kernels k =
        quillon::chooseKernels(scalar ? quillon::kScalarOnly : quillon::kAllLevels);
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
