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

namespace tool {

int processorCount() {
    cpu_set_t set;
    if (sched_getaffinity(0, sizeof set, &set) == 0) {
        const int n = CPU_COUNT(&set);
        if (n > 0) return n;
    }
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
    // Two frames a thread keep every thread busy while the oldest frame is
    // written and the next ones are read.
    std::vector<Slot> slots(static_cast<size_t>(2 * jobs));
    std::mutex lock;
    std::condition_variable queued, finished;
    std::deque<size_t> queue;
    bool stop = false;

    std::vector<std::thread> threads;
    // Threads start with these signals blocked, so that the calling thread,
    // which owns the output files, is the one that sees them.
    sigset_t blocked, old;
    sigemptyset(&blocked);
    for (int s : {SIGINT, SIGTERM, SIGHUP, SIGPIPE, SIGQUIT}) sigaddset(&blocked, s);
    pthread_sigmask(SIG_BLOCK, &blocked, &old);
    struct Joiner {
        std::mutex& lock;
        std::condition_variable& queued;
        bool& stop;
        std::vector<std::thread>& threads;
        ~Joiner() {
            {
                std::lock_guard<std::mutex> l(lock);
                stop = true;
            }
            queued.notify_all();
            for (std::thread& t : threads) t.join();
        }
    } joiner{lock, queued, stop, threads};
    try {
        for (int t = 0; t < jobs; ++t) {
            threads.emplace_back([&, t] {
                std::unique_lock<std::mutex> l(lock);
                for (;;) {
                    queued.wait(l, [&] { return stop || !queue.empty(); });
                    if (stop) return;
                    Slot& slot = slots[queue.front()];
                    queue.pop_front();
                    l.unlock();
                    try {
                        run.work(t, slot.in.data(), &slot.out);
                    } catch (...) {
                        slot.error = std::current_exception();
                    }
                    l.lock();
                    slot.done = true;
                    finished.notify_all();
                }
            });
        }
    } catch (...) {
        pthread_sigmask(SIG_SETMASK, &old, nullptr);
        throw;
    }
    pthread_sigmask(SIG_SETMASK, &old, nullptr);

    std::deque<size_t> order;  // frames in flight, oldest first
    std::vector<size_t> idle;
    for (size_t i = 0; i < slots.size(); ++i) idle.push_back(i);
    bool end = false;
    for (;;) {
        while (!end && !idle.empty()) {
            const size_t i = idle.back();
            slots[i].in.resize(frameBytes);
            if (!run.read(slots[i].in.data())) {
                end = true;
                break;
            }
            idle.pop_back();
            {
                std::lock_guard<std::mutex> l(lock);
                slots[i].done = false;
                queue.push_back(i);
            }
            queued.notify_one();
            order.push_back(i);
        }
        if (order.empty()) return;
        const size_t i = order.front();
        order.pop_front();
        {
            std::unique_lock<std::mutex> l(lock);
            finished.wait(l, [&] { return slots[i].done; });
        }
        if (slots[i].error) std::rethrow_exception(slots[i].error);
        run.deliver(slots[i].out);
        idle.push_back(i);
    }
}

}  // namespace tool
