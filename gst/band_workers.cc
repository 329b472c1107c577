#include "band_workers.h"

namespace qgst {

BandWorkers::BandWorkers(int bands) : bands_(bands < 1 ? 1 : bands) {
    threads_.reserve(size_t(bands_ - 1));
    for (int b = 1; b < bands_; ++b) threads_.emplace_back([this, b] { serve(b); });
}

BandWorkers::~BandWorkers() {
    {
        std::lock_guard<std::mutex> g(lock_);
        stopping_ = true;
    }
    wake_.notify_all();
    for (std::thread& t : threads_) t.join();
}

void BandWorkers::run(Job job, void* context) {
    std::lock_guard<std::mutex> frame(runLock_);
    if (bands_ > 1) {
        std::lock_guard<std::mutex> g(lock_);
        job_ = job;
        context_ = context;
        pending_ = bands_ - 1;
        ++generation_;
    }
    wake_.notify_all();
    job(context, 0);
    if (bands_ > 1) {
        std::unique_lock<std::mutex> g(lock_);
        done_.wait(g, [this] { return pending_ == 0; });
    }
}

void BandWorkers::serve(int band) {
    unsigned long seen = 0;
    for (;;) {
        Job job;
        void* context;
        {
            std::unique_lock<std::mutex> g(lock_);
            wake_.wait(g, [&] { return stopping_ || generation_ != seen; });
            if (stopping_) return;
            seen = generation_;
            job = job_;
            context = context_;
        }
        job(context, band);
        bool last;
        {
            std::lock_guard<std::mutex> g(lock_);
            last = --pending_ == 0;
        }
        if (last) done_.notify_one();
    }
}

}  // namespace qgst
