/*
 * Runs a read, work, deliver pipeline over a fixed set of slots whose indices circulate. The
 * reader thread takes an index from idle, fills the slot and puts the index on queue and order; a
 * worker takes it from queue, converts the frame and marks the slot done; the calling thread takes
 * the oldest from order, delivers it and returns it to idle. One mutex guards the lists and flags
 * but is released around the callbacks, so that these can overlap.
 */
#include "frame_pool.h"

#include <pthread.h>
#include <sched.h>
#include <signal.h>
#include <unistd.h>

#include <condition_variable>
#include <deque>
#include <exception>
#include <mutex>
#include <thread>

#include "frame_reader.h"

namespace tool {

int processorCount() {
    cpu_set_t set;
    if (sched_getaffinity(0, sizeof set, &set) == 0) {
        const int n = CPU_COUNT(&set);
        if (n > 0) return n;
    }
    // Reached when the affinity call fails, for example because the kernel's mask is larger than
    // cpu_set_t. This count ignores affinity, and sysconf may give -1.
    const long online = sysconf(_SC_NPROCESSORS_ONLN);
    return online > 0 ? static_cast<int>(online) : 1;
}

void runFrames(int jobs, size_t frameBytes, const FrameJobs& run) {
    if (jobs <= 1) {
        std::vector<uint8_t> frame(frameBytes), out;
        while (run.read(frame.data())) {
            run.work(0, frame.data(), &out);
            run.deliver(out);
        }
        return;
    }

    struct Slot {
        std::vector<uint8_t> in, out;
        bool done = false;
        std::exception_ptr error;
    };
    // Not resized once threads run, so a Slot reference stays valid without the lock. With 4 jobs
    // there are 6 slots, and the reader waits while none is idle.
    std::vector<Slot> slots(static_cast<size_t>(jobs) + 2);
    std::mutex lock;
    // One condition for every change: a slot freed, queued or done, the
    // input ended or the run stopped. Each waiter checks its own predicate.
    std::condition_variable changed;
    std::deque<size_t> queue;  // read, waiting for a thread
    std::deque<size_t> order;  // read and not yet delivered, oldest first
    std::vector<size_t> idle;
    for (size_t i = 0; i < slots.size(); ++i) idle.push_back(i);
    bool stop = false, inputEnded = false;
    std::exception_ptr readError;

    std::vector<std::thread> threads;
    // Threads start with these signals blocked, so that the calling thread,
    // which owns the output files, is the one that sees them.
    sigset_t blocked, old;
    sigemptyset(&blocked);
    for (int s : {SIGINT, SIGTERM, SIGHUP, SIGPIPE, SIGQUIT}) sigaddset(&blocked, s);
    pthread_sigmask(SIG_BLOCK, &blocked, &old);
    // Declared after all that the threads use, so it joins them before any of that is destroyed,
    // on a return as well as on a throw.
    struct Joiner {
        const FrameJobs& run;
        std::mutex& lock;
        std::condition_variable& changed;
        bool& stop;
        std::vector<std::thread>& threads;
        ~Joiner() {
            {
                std::lock_guard<std::mutex> l(lock);
                stop = true;
            }
            changed.notify_all();
            if (run.cancel) run.cancel();
            for (std::thread& t : threads) t.join();
        }
    } joiner{run, lock, changed, stop, threads};
    try {
        threads.emplace_back([&] {
            std::unique_lock<std::mutex> l(lock);
            for (;;) {
                changed.wait(l, [&] { return stop || !idle.empty(); });
                if (stop) return;
                const size_t i = idle.back();
                idle.pop_back();
                l.unlock();
                bool got = false;
                std::exception_ptr error;
                try {
                    slots[i].in.resize(frameBytes);
                    got = run.read(slots[i].in.data());
                } catch (const ReadCancelled&) {
                } catch (...) {
                    error = std::current_exception();
                }
                l.lock();
                if (!got) {
                    inputEnded = true;
                    readError = error;
                    idle.push_back(i);
                    changed.notify_all();
                    return;
                }
                // Cleared under the same lock that publishes the index; otherwise the calling
                // thread could deliver the slot on its last frame's done. The error needs no
                // reset, as a slot with one never returns to idle.
                slots[i].done = false;
                queue.push_back(i);
                order.push_back(i);
                changed.notify_all();
            }
        });
        for (int t = 0; t < jobs; ++t) {
            threads.emplace_back([&, t] {
                std::unique_lock<std::mutex> l(lock);
                for (;;) {
                    changed.wait(l, [&] { return stop || !queue.empty(); });
                    if (stop) return;
                    Slot& slot = slots[queue.front()];
                    queue.pop_front();
                    l.unlock();
                    try {
                        run.work(t, slot.in.data(), &slot.out);
                    } catch (...) {
                        // Kept until this frame's turn to be delivered, so the frames before it
                        // still go out.
                        slot.error = std::current_exception();
                    }
                    l.lock();
                    slot.done = true;
                    changed.notify_all();
                }
            });
        }
    } catch (...) {
        pthread_sigmask(SIG_SETMASK, &old, nullptr);
        throw;
    }
    pthread_sigmask(SIG_SETMASK, &old, nullptr);

    // Declared after joiner, so it unlocks first; the other way round, joiner would wait for a
    // mutex this thread still holds.
    std::unique_lock<std::mutex> l(lock);
    for (;;) {
        // If frame 1 is done before frame 0, this goes on waiting, as only the front of order
        // counts.
        changed.wait(l, [&] { return order.empty() ? inputEnded : slots[order.front()].done; });
        if (order.empty()) {
            if (readError) std::rethrow_exception(readError);
            return;
        }
        const size_t i = order.front();
        order.pop_front();
        l.unlock();
        if (slots[i].error) std::rethrow_exception(slots[i].error);
        run.deliver(slots[i].out);
        l.lock();
        idle.push_back(i);
        changed.notify_all();
    }
}

}  // namespace tool
