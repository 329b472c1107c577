// Converting the frames of a conversion on several threads while they are
// read and written in order.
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
// order, each as soon as it and every frame before it are done: in a live
// pipe a frame goes out while the next is still on its way in.
//
// With one job everything runs on the calling thread, one frame at a time.
// With more, `read` runs on a thread of its own, `work` on `jobs` threads
// (it gets the number of its thread, 0 to jobs - 1, so that each can keep
// its own buffers) and `deliver` on the calling thread, which keeps the
// output files and, since the other threads block them, the signals. At
// most jobs + 2 frames are in flight: one being read, one being delivered,
// the others being converted or waiting; each holds its input and output
// bytes. A failure in any of them stops the run and is thrown here, after
// `cancel` has woken a `read` that waits for input and every thread has
// ended; frames before a failed read are delivered first.
struct FrameJobs {
    std::function<bool(uint8_t* frame)> read;
    std::function<void()> cancel;
    std::function<void(int thread, const uint8_t* frame, std::vector<uint8_t>* out)> work;
    std::function<void(const std::vector<uint8_t>& out)> deliver;
};
void runFrames(int jobs, size_t frameBytes, const FrameJobs& run);

}  // namespace tool

#endif  // QUILLON_TOOLS_FRAME_POOL_H
