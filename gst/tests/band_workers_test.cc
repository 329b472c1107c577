// The element's band threads: every band of every frame runs exactly once,
// and only while its frame's call is running, for any count of threads and
// frames back to back or apart (sleeping threads must be woken).
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <system_error>
#include <thread>
#include <vector>

#include "band_workers.h"

namespace {

struct Frame {
    std::vector<int> runs;  // per band; each band writes only its own
    std::atomic<bool> open{false};
    std::atomic<int> outside{0};
};

void runBand(void* context, int band) {
    Frame* f = static_cast<Frame*>(context);
    if (!f->open.load()) f->outside.fetch_add(1);
    ++f->runs[size_t(band)];
}

TEST(BandWorkersTest, EveryBandOncePerFrame) {
    for (int bands : {1, 2, 3, 8}) {
        qgst::BandWorkers workers(bands);
        EXPECT_EQ(workers.bands(), bands);
        for (int frame = 0; frame < 300; ++frame) {
            Frame f;
            f.runs.assign(size_t(bands), 0);
            f.open = true;
            workers.run(runBand, &f);
            f.open = false;
            // A pause now and then lets the threads go to sleep between frames.
            if (frame % 50 == 49) std::this_thread::sleep_for(std::chrono::milliseconds(2));
            for (int b = 0; b < bands; ++b) ASSERT_EQ(f.runs[size_t(b)], 1) << bands << " bands, band " << b;
            ASSERT_EQ(f.outside.load(), 0);
        }
    }
}

TEST(BandWorkersTest, CallsFromSeveralThreadsTakeTurns) {
    qgst::BandWorkers workers(4);
    std::vector<std::thread> callers;
    std::atomic<int> bad{0};
    for (int c = 0; c < 3; ++c)
        callers.emplace_back([&] {
            for (int i = 0; i < 200; ++i) {
                Frame f;
                f.runs.assign(4, 0);
                f.open = true;
                workers.run(runBand, &f);
                f.open = false;
                for (int r : f.runs) bad += r != 1;
            }
        });
    for (std::thread& t : callers) t.join();
    EXPECT_EQ(bad.load(), 0);
}

// Threads the failing starters below started and that have not returned.
std::atomic<int> running{0};

template <int kFailing>
std::thread failingAt(qgst::BandWorkers::Serve serve, qgst::BandWorkers* pool, int band) {
    if (band == kFailing)
        throw std::system_error(std::make_error_code(std::errc::resource_unavailable_try_again));
    ++running;
    return std::thread([=] {
        serve(pool, band);
        --running;
    });
}

// A thread that cannot be started, before any other or after some: the
// exception comes out of the constructor, and every thread started for the
// pool has been stopped and joined (one left joinable terminates the process).
TEST(BandWorkersTest, AThreadThatCannotStart) {
    for (qgst::BandWorkers::StartThread start : {failingAt<1>, failingAt<3>, failingAt<5>}) {
        EXPECT_THROW(qgst::BandWorkers(6, start), std::system_error);
        EXPECT_EQ(running.load(), 0);
    }
}

TEST(BandWorkersTest, NoBandsMeansOne) {
    qgst::BandWorkers workers(0);
    EXPECT_EQ(workers.bands(), 1);
}

}  // namespace
