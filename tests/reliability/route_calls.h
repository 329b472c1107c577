// One call of every exported function, on every route of convert, each with
// its own frame and a destination sized from the extents the request may
// touch; the concurrency and allocation tests run them all.
#ifndef QUILLON_TESTS_RELIABILITY_ROUTE_CALLS_H
#define QUILLON_TESTS_RELIABILITY_ROUTE_CALLS_H

#include <stddef.h>
#include <stdint.h>

#include <functional>
#include <string>
#include <vector>

namespace qtest {

struct RouteCall {
    std::string name;
    std::vector<uint8_t> source;
    size_t destinationBytes;
    // Runs the call reading `source` (a copy of the bytes above) and writing
    // `destination`; returns the status, 0 for the routines that have none.
    // Calling it allocates nothing itself.
    std::function<int(const uint8_t* source, uint8_t* destination, unsigned char* clipTable)> run;
};

std::vector<RouteCall> everyRouteCall(uint32_t seed);

}  // namespace qtest

#endif  // QUILLON_TESTS_RELIABILITY_ROUTE_CALLS_H
