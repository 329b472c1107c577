// Counting the calls to malloc, calloc, realloc, free and operator new and
// delete made between a start and a stop.
#ifndef QUILLON_TESTS_RELIABILITY_ALLOCATION_COUNTER_H
#define QUILLON_TESTS_RELIABILITY_ALLOCATION_COUNTER_H

namespace qtest {

void startCountingAllocations();
// The number of calls since the start.
long stopCountingAllocations();

}  // namespace qtest

#endif  // QUILLON_TESTS_RELIABILITY_ALLOCATION_COUNTER_H
