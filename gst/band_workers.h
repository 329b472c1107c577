// Threads that convert the bands of one frame at once. The library itself
// never starts a thread; the element owns these, for its n-threads property.
#ifndef QUILLON_GST_BAND_WORKERS_H
#define QUILLON_GST_BAND_WORKERS_H

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

namespace qgst {

class BandWorkers {
public:
    using Job = void (*)(void* context, int band);
    using Serve = void (*)(BandWorkers* pool, int band);
    // Starts a thread that calls serve(pool, band), or throws as std::thread
    // does; tests pass one that fails.
    using StartThread = std::thread (*)(Serve serve, BandWorkers* pool, int band);
    static std::thread startThread(Serve serve, BandWorkers* pool, int band);

    // Runs `bands` jobs per call: band 0 on the calling thread, every other
    // band on a thread of its own, started here and kept until destruction.
    // If one cannot be started, those that were are stopped and joined
    // before the exception (std::system_error, std::bad_alloc) goes on.
    explicit BandWorkers(int bands, StartThread start = startThread);
    ~BandWorkers();
    BandWorkers(const BandWorkers&) = delete;
    BandWorkers& operator=(const BandWorkers&) = delete;

    int bands() const { return bands_; }

    // Calls job(context, b) for every band b, all at once, and returns when
    // every one has returned. Calls from several threads take turns.
    void run(Job job, void* context);

private:
    static void serveBand(BandWorkers* pool, int band);
    void serve(int band);
    void stop();

    const int bands_;
    std::mutex runLock_;  // one frame at a time
    std::mutex lock_;
    std::condition_variable wake_;
    std::condition_variable done_;
    // Written before generation_ moves on, read after it has.
    Job job_ = nullptr;
    void* context_ = nullptr;
    std::atomic<unsigned long> generation_{0};
    std::atomic<int> pending_{0};
    bool stopping_ = false;  // under lock_
    std::vector<std::thread> threads_;
};

}  // namespace qgst

#endif  // QUILLON_GST_BAND_WORKERS_H
