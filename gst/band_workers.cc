#include "band_workers.h"

#include <chrono>

namespace qgst {

namespace {

// How long a thread keeps looking for the next frame, or for the other bands
// to finish, before it sleeps. Waking a sleeping thread took 20 to 80 us
// here, as long as converting a band of a 1080p frame; frames come back to
// back within this much only when the element is behind, and then the wait
// is the saving.
constexpr auto kSpin = std::chrono::microseconds(100);

template <typename Done>
bool spinUntil(Done done) {
    const auto until = std::chrono::steady_clock::now() + kSpin;
    for (;;) {
        for (int i = 0; i < 64; ++i)
            if (done()) return true;
        if (std::chrono::steady_clock::now() >= until) return false;
        std::this_thread::yield();
    }
}

}  // namespace

std::thread BandWorkers::startThread(Serve serve, BandWorkers* pool, int band) {
    return std::thread(serve, pool, band);
}

BandWorkers::BandWorkers(int bands, StartThread start) : bands_(bands < 1 ? 1 : bands) {
    try {
        // Reserved first, so that no started thread is left outside it.
        threads_.reserve(size_t(bands_ - 1));
        for (int b = 1; b < bands_; ++b) threads_.push_back(start(serveBand, this, b));
    } catch (...) {
        // A joinable thread left in threads_ would terminate the process.
        stop();
        throw;
    }
}

BandWorkers::~BandWorkers() { stop(); }

void BandWorkers::stop() {
    {
        std::lock_guard<std::mutex> g(lock_);
        stopping_ = true;
    }
    wake_.notify_all();
    for (std::thread& t : threads_) t.join();
}

void BandWorkers::run(Job job, void* context) {
    std::lock_guard<std::mutex> frame(runLock_);
    if (bands_ == 1) {
        job(context, 0);
        return;
    }
    job_ = job;
    context_ = context;
    pending_.store(bands_ - 1, std::memory_order_relaxed);
    {
        // Under the lock, so that a thread about to sleep sees the new frame
        // in its wait's check or is woken.
        std::lock_guard<std::mutex> g(lock_);
        generation_.fetch_add(1, std::memory_order_release);
    }
    wake_.notify_all();
    job(context, 0);
    const auto finished = [this] { return pending_.load(std::memory_order_acquire) == 0; };
    if (!spinUntil(finished)) {
        std::unique_lock<std::mutex> g(lock_);
        done_.wait(g, finished);
    }
}

void BandWorkers::serveBand(BandWorkers* pool, int band) { pool->serve(band); }

void BandWorkers::serve(int band) {
    unsigned long seen = 0;
    for (;;) {
        const auto arrived = [&] { return generation_.load(std::memory_order_acquire) != seen; };
        if (!spinUntil(arrived)) {
            std::unique_lock<std::mutex> g(lock_);
            wake_.wait(g, [&] { return stopping_ || arrived(); });
            if (stopping_) return;
        }
        seen = generation_.load(std::memory_order_acquire);
        job_(context_, band);
        if (pending_.fetch_sub(1, std::memory_order_acq_rel) == 1) {
            // Under the lock, so that the caller either sees the count at
            // zero in its wait's check or is woken.
            std::lock_guard<std::mutex> g(lock_);
            done_.notify_one();
        }
    }
}

}  // namespace qgst
