// The tool's frame pool: frames come out in order, each with its own
// conversion, even when the pool reuses a slot whose earlier frame finished
// long before and a later frame's work is held back.
#include "frame_pool.h"

#include <gtest/gtest.h>
#include <string.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <set>
#include <string>
#include <vector>

namespace {

constexpr size_t kFrameBytes = 16;

// A frame's bytes name it, and its output is its own.
std::vector<uint8_t> outputOf(uint32_t frame) {
    std::vector<uint8_t> out(8 + frame % 5);
    for (size_t i = 0; i < out.size(); ++i) out[i] = static_cast<uint8_t>(frame * 7 + i);
    return out;
}

// Holds the work of chosen frames back until the pool must already have
// decided whether it may deliver them, and records what it delivers.
//
// With `slots` frames in flight, a held frame k stays until the work of
// frame k + slots - 1 has begun. That frame is read only into the slot
// that delivering frame k - 1 frees, and the pool looks at frame k in the
// same step that frees it, so by then a pool that took frame k for done
// has handed it over, while its work has not yet written anything. Frame
// k - 1 is delivered only once frame k's work has begun, so that its slot
// is busy when the pool looks. Held frames lie past the first `slots`
// frames, so that their slots have been used before, and far enough apart
// that each one's wait ends before the next is held.
class Pool {
public:
    Pool(int jobs, uint32_t frames, std::set<uint32_t> held)
        : slots_(static_cast<uint32_t>(jobs) + 2),
          frames_(frames),
          held_(std::move(held)),
          begun_(frames + 1),
          finished_(frames) {}

    tool::FrameJobs jobs() {
        tool::FrameJobs j;
        j.read = [this](uint8_t* frame) {
            std::lock_guard<std::mutex> l(lock_);
            if (read_ >= frames_) return false;
            memset(frame, 0, kFrameBytes);
            memcpy(frame, &read_, sizeof read_);
            ++read_;
            return true;
        };
        j.work = [this](int, const uint8_t* frame, std::vector<uint8_t>* out) {
            uint32_t f = 0;
            memcpy(&f, frame, sizeof f);
            {
                std::unique_lock<std::mutex> l(lock_);
                begun_[f] = true;
                changed_.notify_all();
                if (held_.count(f) != 0) waitFor(l, [&] { return begun_[f + slots_ - 1]; });
            }
            *out = outputOf(f);
            std::lock_guard<std::mutex> l(lock_);
            finished_[f] = true;
        };
        j.deliver = [this](const std::vector<uint8_t>& out) {
            std::unique_lock<std::mutex> l(lock_);
            const uint32_t f = delivered_++;
            if (!finished_[f]) early_.push_back(f);
            if (out != outputOf(f)) wrong_.push_back(f);
            changed_.notify_all();
            if (held_.count(f + 1) != 0) waitFor(l, [&] { return begun_[f + 1]; });
        };
        return j;
    }

    uint32_t delivered() const { return delivered_; }
    std::vector<uint32_t> early() const { return early_; }
    std::vector<uint32_t> wrong() const { return wrong_; }

private:
    // Once a frame has gone out wrong nothing is held any longer, so that a
    // broken pool ends its run; only one that stalls waits this long, and
    // the test then fails instead of hanging.
    template <typename Ready>
    void waitFor(std::unique_lock<std::mutex>& l, Ready ready) {
        const auto readyOrBroken = [&] { return ready() || !early_.empty() || !wrong_.empty(); };
        if (!changed_.wait_for(l, std::chrono::seconds(30), readyOrBroken)) {
            ADD_FAILURE() << "the pool stalled with a frame held";
        }
    }

    const uint32_t slots_, frames_;
    const std::set<uint32_t> held_;
    std::mutex lock_;
    std::condition_variable changed_;
    uint32_t read_ = 0, delivered_ = 0;
    std::vector<bool> begun_, finished_;
    std::vector<uint32_t> early_, wrong_;
};

TEST(FramePool, DeliversEachFrameInOrderOnlyOnceConverted) {
    for (const int jobs : {2, 3, 4, 7}) {
        const uint32_t slots = static_cast<uint32_t>(jobs) + 2;
        // Three held frames, each past the slots' first use and the wait of
        // the one before, and frames enough after the last for its wait.
        const std::set<uint32_t> held{slots, 2 * slots + 1, 3 * slots + 2};
        const uint32_t frames = 4 * slots + 2;
        Pool pool(jobs, frames, held);
        tool::runFrames(jobs, kFrameBytes, pool.jobs());
        const std::string at = std::to_string(jobs) + " jobs";
        EXPECT_EQ(pool.delivered(), frames) << at;
        EXPECT_EQ(pool.early(), std::vector<uint32_t>{}) << at << ": frames delivered before "
                                                         << "their work had finished";
        EXPECT_EQ(pool.wrong(), std::vector<uint32_t>{}) << at << ": frames delivered with "
                                                         << "another frame's output";
    }
}

}  // namespace
