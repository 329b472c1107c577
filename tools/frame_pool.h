// Converting the frames of a file on several threads while reading and
// writing them in order on the calling one.
#ifndef QUILLON_TOOLS_FRAME_POOL_H
#define QUILLON_TOOLS_FRAME_POOL_H

#include <stddef.h>
#include <stdint.h>

#include <functional>
#include <vector>

namespace tool {

// The processors this process may run on (what taskset or a container
// leaves it), at least 1.
int processorCount();

// Reads frames with `read` (false at the end), has `work` turn each into
// bytes on one of `jobs` threads, and hands those to `deliver` in frame
// order. `read` and `deliver` run on the calling thread only, so files and
// signals stay with it; `work` gets the number of its thread (0 to jobs - 1)
// so that each thread can keep its own buffers. A failure in any of them
// stops the run and is thrown here, after every thread has ended. With one
// job no thread is started.
struct FrameJobs {
    std::function<bool(uint8_t* frame)> read;
    std::function<void(int thread, uint8_t* frame, std::vector<uint8_t>* out)> work;
    std::function<void(const std::vector<uint8_t>& out)> deliver;
};
void runFrames(int jobs, size_t frameBytes, const FrameJobs& run);

}  // namespace tool

#endif  // QUILLON_TOOLS_FRAME_POOL_H
