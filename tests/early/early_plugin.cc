// A shared object that calls the library from its constructor without being
// linked against it, as a plugin loaded beside it may: the loader then has
// no reason to initialise the library first, and for an executable that
// names the library before this object it initialises this object first.
#include "early/early_calls.h"

namespace {

qearly::Results results;

__attribute__((constructor)) void callAtLoad() { qearly::runCalls(results); }

}  // namespace

extern "C" __attribute__((visibility("default"))) const qearly::Results* qearlyPluginResults() {
    return &results;
}
