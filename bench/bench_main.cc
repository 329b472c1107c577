// Speed of every route of convert at the common frame sizes and at every
// kernel level this machine has, and of every tiled layout through the frame
// core at the best level, each beside a memcpy of the same bytes and, where
// they have one, libyuv's closest function and GStreamer's converter, all
// timed in one run, with warm caches and with cold ones.
//
// Run without arguments it prints Google Benchmark's table; with
// --markdown=FILE it also writes the medians as a Markdown report and, with
// --chart-data=FILE, the figures for the chart.
#include <benchmark/benchmark.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "cache_evict.h"
#include "core/convert_frame.h"
#include "dispatch/converters.h"
#include "frames.h"
#include "kernels/kernels.h"
#include "dispatch/chroma_primitives.h"
#include "rgb/standard_table.h"
#include "core/tile_block.h"

#if defined(QUILLON_HAVE_LIBYUV)
#include <libyuv/convert.h>
#include <libyuv/convert_argb.h>
#include <libyuv/convert_from.h>
#include <libyuv/planar_functions.h>
#endif

#if defined(QUILLON_HAVE_GSTREAMER)
#include "gst_peer.h"
#endif

namespace {

using qbench::Span;

struct Size {
    const char* name;
    int width, height;
    bool cold;  // measured with cold caches as well as warm
};

constexpr Size kSizes[] = {{"1280x720", 1280, 720, false},
                           {"1920x1080", 1920, 1080, true},
                           {"3840x2160", 3840, 2160, true}};

// Timed work per repetition for cold calls, whatever the command line asks:
// each call also pays for an eviction of its buffers that is not timed, so
// they get less to keep the whole run short. Their medians barely move, since
// every cold call starts from the same state.
constexpr double kColdFrameMinTime = 0.05;
constexpr double kColdRowMinTime = 0.02;

struct Level {
    const char* name;
    unsigned allowed;  // passed to chooseKernels
    unsigned needs;    // level bit that must be present; 0 for scalar
};

// The vector levels take fast string moves wherever the processor has them,
// as the loaded table does.
constexpr Level kLevels[] = {
    {"scalar", quillon::kScalarOnly, 0},
    {"SSE2", quillon::kLevelSse2, quillon::kLevelSse2},
    {"AVX2", quillon::kLevelSse2 | quillon::kLevelAvx2 | quillon::kLevelErms, quillon::kLevelAvx2},
    {"AVX512",
     quillon::kLevelSse2 | quillon::kLevelAvx2 | quillon::kLevelAvx512 | quillon::kLevelErms,
     quillon::kLevelAvx512},
    {"NEON", quillon::kLevelNeon, quillon::kLevelNeon}};

// The levels measured: all this machine has, and cold only the vector ones,
// since the scalar kernels are there to be right rather than fast and cold
// they would only add minutes to the run.
std::vector<Level> levels(bool cold) {
    std::vector<Level> out;
    for (const Level& level : kLevels) {
        if (level.needs != 0 && (quillon::availableLevels() & level.needs) == 0) continue;
        if (cold && level.needs == 0) continue;
        out.push_back(level);
    }
    return out;
}

// One measured line of the report, filled in as the medians arrive.
struct Line {
    std::string route, size;
    bool cold = false;
    double pixels = 0, bytesMoved = 0;
    std::map<std::string, double> levelTime;  // level name -> median seconds
    double memcpyTime = 0;
    double peerTime = 0;
    // The exported function itself, which finds its kernels in the table
    // chosen at load: what a caller pays per call.
    double exportedTime = 0;
    std::string peer;
    double gstTime = 0;
    // A tiled layout through the frame core, reported in its own tables.
    bool layout = false;
};

std::map<std::string, Line>& lines() {
    static std::map<std::string, Line> all;
    return all;
}

// What the check of GStreamer's reading of the tiles found, per size.
std::map<std::string, std::string>& gstChecks() {
    static std::map<std::string, std::string> all;
    return all;
}

// The buffers of every registered case live as long as the program.
std::vector<std::unique_ptr<qbench::Frame>>& frames() {
    static std::vector<std::unique_ptr<qbench::Frame>> all;
    return all;
}

// Warm names are route/size/who, cold ones route/size/cold/who.
std::string key(const std::string& route, const std::string& size, bool cold) {
    return route + "/" + size + (cold ? "/cold" : "");
}

// Warm, the call runs back to back and its buffers stay in whichever cache
// holds them. Cold, every line of its buffers is written back and evicted
// before each call, as after a decoder's DMA, and only the call is timed.
template <typename Fn>
void registerCall(const std::string& name, bool cold, std::vector<Span> buffers, Fn fn,
                  double minTime = 0) {
    benchmark::internal::Benchmark* b;
    if (cold) {
        b = benchmark::RegisterBenchmark(name.c_str(), [fn, buffers](benchmark::State& state) {
            for (auto _ : state) {
                qbench::evictFromCaches(buffers.data(), buffers.size());
                const auto start = std::chrono::steady_clock::now();
                fn();
                benchmark::ClobberMemory();
                const auto stop = std::chrono::steady_clock::now();
                state.SetIterationTime(std::chrono::duration<double>(stop - start).count());
            }
        });
        b->UseManualTime();
    } else {
        b = benchmark::RegisterBenchmark(name.c_str(), [fn](benchmark::State& state) {
            for (auto _ : state) {
                fn();
                benchmark::ClobberMemory();
            }
        });
    }
    if (minTime > 0) b->MinTime(minTime);
}

using Bytes = std::shared_ptr<qbench::Buffer>;

Bytes buffer(size_t n, uint8_t fill) { return std::make_shared<qbench::Buffer>(n, fill); }

// A block copy of the bytes a case moves, read and written halved.
void registerMemcpy(const std::string& k, bool cold, Bytes from, Bytes to, double minTime) {
    registerCall(k + "/memcpy", cold, {{from->data(), from->size()}, {to->data(), to->size()}},
                 [from, to] { memcpy(to->data(), from->data(), from->size()); }, minTime);
}

// Runs `run(kernels)` at every level measured.
template <typename Run>
void registerLevels(const std::string& k, bool cold, const std::vector<Span>& buffers, Run run,
                    double minTime) {
    for (const Level& level : levels(cold)) {
        const quillon::Kernels kernels = quillon::chooseKernels(level.allowed);
        registerCall(k + "/" + level.name, cold, buffers, [run, kernels] { run(kernels); },
                     minTime);
    }
}

Line& newLine(const std::string& name, const std::string& size, bool cold, double pixels,
              double moved) {
    Line& line = lines()[key(name, size, cold)];
    line.route = name;
    line.size = size;
    line.cold = cold;
    line.pixels = pixels;
    line.bytesMoved = moved;
    return line;
}

// The exported row and tile functions on one row (one tile), beside libyuv's
// plane functions run on a single row. Warm, the row stays in the first cache
// level; cold, it comes from memory on every call.
void registerKernels(bool cold) {
    static qbench::Buffer in = [] {
        qbench::Buffer v(3 * 4096);
        for (size_t i = 0; i < v.size(); ++i) v[i] = static_cast<uint8_t>(i * 131 + 7);
        return v;
    }();
    static qbench::Buffer out(4 * 4096);
    const uint8_t* src = in.data();
    uint8_t* dst = out.data();
    unsigned char* table = qbench::clampTable();
    const double minTime = cold ? kColdRowMinTime : 0;
    const auto line = [&](const char* name, const std::string& size, double pixels,
                          double moved) -> Line& {
        Line& l = newLine(name, size, cold, pixels, moved);
        registerMemcpy(key(name, size, cold), cold, buffer(size_t(moved), 1),
                       buffer(size_t(moved), 0), minTime);
        return l;
    };
    for (const int n : {64, 1920, 3840}) {
        const std::string bytes = std::to_string(n) + " bytes";
        const std::string pixels = std::to_string(n) + " pixels";
        const size_t h = size_t(n) / 2;
        const std::vector<Span> splitSpans = {{src, size_t(n)}, {dst, h}, {dst + 4096, h}};
        const std::vector<Span> mergeSpans = {
            {src, size_t(n)}, {src + 4096, size_t(n)}, {dst, 2 * size_t(n)}};
        const std::vector<Span> halvesSpans = {{src, size_t(n)}, {dst, size_t(n)}};

        Line& split = line("deinterleave", bytes, n / 2, n);
        registerLevels(key(split.route, bytes, cold), cold, splitSpans,
                       [=](const quillon::Kernels& k) {
                           quillon::deinterleaveWith(k, src, dst, dst + 4096, n);
                       },
                       minTime);
        Line& merge = line("interleaveByLine", bytes, n, 2 * n);
        registerLevels(key(merge.route, bytes, cold), cold, mergeSpans,
                       [=](const quillon::Kernels& k) {
                           quillon::interleaveByLineWith(k, src, src + 4096, dst, n);
                       },
                       minTime);
        Line& halves = line("interleave", bytes, n / 2, n);
        registerLevels(key(halves.route, bytes, cold), cold, halvesSpans,
                       [=](const quillon::Kernels& k) {
                           quillon::interleaveWith(k, src, dst, n, YUV420P);
                       },
                       minTime);
        Line& row = line("nv12TileComputeRGB", pixels, n, 2 * n);
        registerLevels(key(row.route, pixels, cold), cold, mergeSpans,
                       [=](const quillon::Kernels& k) {
                           // What the exported routine does: look at the table, convert.
                           quillon::forClipTable(k, table).cbCrToRgb565Block(
                               src, 0, src + 4096, 0, dst, 0, size_t(n), 1, table);
                       },
                       minTime);
        // The exported primitives, table look-up included.
        uint8_t* const in = const_cast<uint8_t*>(src);
        registerCall(key(split.route, bytes, cold) + "/exported", cold, splitSpans,
                     [=] { deinterleave(in, dst, dst + 4096, n); }, minTime);
        registerCall(key(merge.route, bytes, cold) + "/exported", cold, mergeSpans,
                     [=] { interleaveByLine(in, in + 4096, dst, n); }, minTime);
        registerCall(key(halves.route, bytes, cold) + "/exported", cold, halvesSpans,
                     [=] { interleave(in, dst, n, YUV420P, n); }, minTime);
        registerCall(
            key(row.route, pixels, cold) + "/exported", cold, mergeSpans,
            [=] {
                unsigned char* at = dst;
                nv12TileComputeRGB(&at, src + 4096, src, size_t(n), size_t(2 * n), table);
            },
            minTime);
#if defined(QUILLON_HAVE_LIBYUV)
        split.peer = "SplitUVPlane";
        registerCall(key(split.route, bytes, cold) + "/libyuv", cold, splitSpans, [=] {
            libyuv::SplitUVPlane(src, n, dst, n / 2, dst + 4096, n / 2, n / 2, 1);
        }, minTime);
        merge.peer = "MergeUVPlane";
        registerCall(key(merge.route, bytes, cold) + "/libyuv", cold, mergeSpans, [=] {
            libyuv::MergeUVPlane(src, n, src + 4096, n, dst, 2 * n, n, 1);
        }, minTime);
        halves.peer = "MergeUVPlane";
        registerCall(key(halves.route, bytes, cold) + "/libyuv", cold, halvesSpans, [=] {
            libyuv::MergeUVPlane(src, n / 2, src + n / 2, n / 2, dst, n, n / 2, 1);
        }, minTime);
        row.peer = "NV12ToRGB565";
        registerCall(key(row.route, pixels, cold) + "/libyuv", cold, mergeSpans, [=] {
            libyuv::NV12ToRGB565(src, n, src + 4096, n, dst, 2 * n, n, 1);
        }, minTime);
#endif
    }
    // One whole tile: 2048 luma bytes and 1024 chroma bytes to 4096.
    Line& tile = line("nv12TileTraverseBlock", "64x32", 64 * 32, (2048 + 1024 + 4096) / 2.0);
    registerLevels(key(tile.route, "64x32", cold), cold,
                   {{src, 2048}, {src + 4096, 1024}, {dst, 4096}},
                   [=](const quillon::Kernels& k) {
                       uint8_t* at = dst;
                       quillon::traverseTileBlock(quillon::forClipTable(k, table), &at, src,
                                                  src + 4096, 64, 32, 128, table);
                   },
                   minTime);
}

// The row primitives as a converter of a narrow frame calls them: one call
// per 64-byte row, down kConsecutiveRows rows of one plane laid end to end,
// beside libyuv's plane functions called the same way, one row at a time.
// Warm, the planes (1 to 2 MiB) stay in the second and third cache levels.
constexpr int kConsecutiveRows = 16200;
constexpr int kRowBytes = 64;

void registerConsecutiveRows(bool cold) {
    constexpr size_t rows = kConsecutiveRows, n = kRowBytes;
    static qbench::Buffer in = [] {
        qbench::Buffer v(2 * rows * n);
        for (size_t i = 0; i < v.size(); ++i) v[i] = static_cast<uint8_t>(i * 131 + 7);
        return v;
    }();
    static qbench::Buffer out(2 * rows * n);
    uint8_t* const src = in.data();
    uint8_t* const second = src + rows * n;  // a second plane, or the chroma
    uint8_t* const dst = out.data();
    uint8_t* const dst2 = dst + rows * n / 2;
    unsigned char* table = qbench::clampTable();
    const double minTime = cold ? kColdFrameMinTime : 0;
    const std::string size = "64 bytes x 16200 rows";
    const std::string pixels = "64 pixels x 16200 rows";
    const auto line = [&](const char* name, const std::string& sz, double moved) -> Line& {
        Line& l = newLine(name, sz, cold, double(rows) * n, moved);
        registerMemcpy(key(name, sz, cold), cold, buffer(size_t(moved), 1),
                       buffer(size_t(moved), 0), minTime);
        return l;
    };
    const std::vector<Span> one = {{src, rows * n}, {dst, rows * n}};
    const std::vector<Span> two = {{src, 2 * rows * n}, {dst, 2 * rows * n}};
    const std::vector<Span> rgb = {{src, rows * n + rows * n / 2}, {dst, 2 * rows * n}};

    Line& split = line("deinterleave", size, double(rows) * n);
    registerLevels(
        key(split.route, size, cold), cold, one,
        [=](const quillon::Kernels& k) {
            for (size_t r = 0; r < rows; ++r) {
                quillon::deinterleaveWith(k, src + r * n, dst + r * n / 2, dst2 + r * n / 2,
                                          int(n));
            }
        },
        minTime);
    registerCall(
        key(split.route, size, cold) + "/exported", cold, one,
        [=] {
            for (size_t r = 0; r < rows; ++r)
                deinterleave(src + r * n, dst + r * n / 2, dst2 + r * n / 2, int(n));
        },
        minTime);
    Line& merge = line("interleaveByLine", size, 2.0 * rows * n);
    registerLevels(
        key(merge.route, size, cold), cold, two,
        [=](const quillon::Kernels& k) {
            for (size_t r = 0; r < rows; ++r) {
                quillon::interleaveByLineWith(k, src + r * n, second + r * n, dst + 2 * r * n,
                                              int(n));
            }
        },
        minTime);
    registerCall(
        key(merge.route, size, cold) + "/exported", cold, two,
        [=] {
            for (size_t r = 0; r < rows; ++r)
                interleaveByLine(src + r * n, second + r * n, dst + 2 * r * n, int(n));
        },
        minTime);
    Line& halves = line("interleave", size, double(rows) * n);
    registerLevels(
        key(halves.route, size, cold), cold, one,
        [=](const quillon::Kernels& k) {
            for (size_t r = 0; r < rows; ++r) {
                quillon::interleaveWith(k, src + r * n, dst + r * n, int(n), YUV420P);
            }
        },
        minTime);
    registerCall(
        key(halves.route, size, cold) + "/exported", cold, one,
        [=] {
            for (size_t r = 0; r < rows; ++r)
                interleave(src + r * n, dst + r * n, int(n), YUV420P, int(n));
        },
        minTime);
    // Each chroma row serves two luma rows, as in a frame.
    Line& row = line("nv12TileComputeRGB", pixels, 2.5 * rows * n);
    registerLevels(
        key(row.route, pixels, cold), cold, rgb,
        [=](const quillon::Kernels& k) {
            for (size_t r = 0; r < rows; ++r) {
                quillon::forClipTable(k, table).cbCrToRgb565Block(
                    src + r * n, 0, second + r / 2 * n, 0, dst + 2 * r * n, 0, n, 1, table);
            }
        },
        minTime);
    registerCall(
        key(row.route, pixels, cold) + "/exported", cold, rgb,
        [=] {
            unsigned char* at = dst;
            for (size_t r = 0; r < rows; ++r)
                nv12TileComputeRGB(&at, second + r / 2 * n, src + r * n, n, 2 * n, table);
        },
        minTime);
#if defined(QUILLON_HAVE_LIBYUV)
    split.peer = "SplitUVPlane";
    registerCall(
        key(split.route, size, cold) + "/libyuv", cold, one,
        [=] {
            for (size_t r = 0; r < rows; ++r) {
                libyuv::SplitUVPlane(src + r * n, int(n), dst + r * n / 2, int(n / 2),
                                     dst2 + r * n / 2, int(n / 2), int(n / 2), 1);
            }
        },
        minTime);
    merge.peer = "MergeUVPlane";
    registerCall(
        key(merge.route, size, cold) + "/libyuv", cold, two,
        [=] {
            for (size_t r = 0; r < rows; ++r) {
                libyuv::MergeUVPlane(src + r * n, int(n), second + r * n, int(n), dst + 2 * r * n,
                                     int(2 * n), int(n), 1);
            }
        },
        minTime);
    halves.peer = "MergeUVPlane";
    registerCall(
        key(halves.route, size, cold) + "/libyuv", cold, one,
        [=] {
            for (size_t r = 0; r < rows; ++r) {
                libyuv::MergeUVPlane(src + r * n, int(n / 2), src + r * n + n / 2, int(n / 2),
                                     dst + r * n, int(n), int(n / 2), 1);
            }
        },
        minTime);
    row.peer = "NV12ToRGB565";
    registerCall(
        key(row.route, pixels, cold) + "/libyuv", cold, rgb,
        [=] {
            for (size_t r = 0; r < rows; ++r) {
                libyuv::NV12ToRGB565(src + r * n, int(n), second + r / 2 * n, int(n),
                                     dst + 2 * r * n, int(2 * n), int(n), 1);
            }
        },
        minTime);
#endif
}

// libyuv's closest function for a route, or nothing.
std::function<void()> libyuvPeer(const qbench::Route& route, qbench::Frame* f, int w, int h,
                                 std::string& name) {
#if defined(QUILLON_HAVE_LIBYUV)
    if ((route.from == YUV420P || route.from == YVU420P) && route.to == SP) {
        // The same merge; for Cr-first planes libyuv is handed them swapped.
        name = "I420ToNV12";
        const bool swapped = route.from == YVU420P;
        return [f, w, h, swapped] {
            const uint8_t* y = f->source.data();
            const uint8_t* first = y + size_t(w) * h;
            const uint8_t* second = first + size_t(w / 2) * (h / 2);
            uint8_t* dy = f->destination.data();
            libyuv::I420ToNV12(y, w, swapped ? second : first, w / 2, swapped ? first : second,
                               w / 2, dy, w, dy + size_t(w) * h, w, w, h);
        };
    }
    if (route.from == SP128M && (route.to == YUV420P || route.to == YVU420P)) {
        // The padded layout is semi-planar Cb first: NV12 with its stride.
        name = "NV12ToI420";
        return [f, w, h] {
            const int s = (w + 127) / 128 * 128;
            const uint8_t* y = f->source.data();
            const uint8_t* uv = y + size_t(s) * ((h + 31) / 32 * 32);
            uint8_t* dy = f->destination.data();
            uint8_t* du = dy + size_t(w) * h;
            uint8_t* dv = du + size_t(w / 2) * (h / 2);
            libyuv::NV12ToI420(y, s, uv, s, dy, w, du, w / 2, dv, w / 2, w, h);
        };
    }
    if (route.from == YT) {
        // Cr-first pairs: NV21, with the aligned chroma plane and rows.
        name = "NV21ToI420";
        return [f, w, h] {
            const uint8_t* y = f->source.data();
            const uint8_t* vu = y + (size_t(w) * h + 4095) / 4096 * 4096;
            uint8_t* dy = f->destination.data();
            uint8_t* du = dy + size_t(w) * h;
            uint8_t* dv = du + size_t(w / 2) * (h / 2);
            libyuv::NV21ToI420(y, w, vu, (w / 2 * 2 + 63) / 64 * 64, dy, w, du, w / 2, dv, w / 2, w,
                               h);
        };
    }
    if (route.to == RGB565) {
        // The nearest libyuv has: linear NV12 to RGB565 of the same size.
        name = "NV12ToRGB565";
        return [f, w, h] {
            const uint8_t* y = f->source.data();
            libyuv::NV12ToRGB565(y, w, y + size_t(w) * h, w, f->destination.data(), 2 * w, w, h);
        };
    }
#else
    (void)route, (void)f, (void)w, (void)h, (void)name;
#endif
    return nullptr;
}

#if defined(QUILLON_HAVE_GSTREAMER)
// Whether GStreamer reads the tiles where the library does: both de-tile the
// same picture to semi-planar, once, outside any timing.
std::string compareDetiling(qbench::Frame& f, qbench::GstConversion& gst, int w, int h) {
    quillon::convertWith(quillon::chooseKernels(quillon::kAllLevels), f.src, f.dst,
                         qbench::clampTable());
    gst.run();
    const auto differs = [&](int plane, const uint8_t* ours, int rows) {
        for (int y = 0; y < rows; ++y) {
            if (memcmp(ours + size_t(y) * w, gst.row(plane, y), size_t(w)) != 0) return true;
        }
        return false;
    };
    const uint8_t* luma = f.destination.data();
    const bool lumaDiffers = differs(0, luma, h);
    const bool chromaDiffers = differs(1, luma + size_t(w) * h, h / 2);
    std::string verdict = lumaDiffers ? "luma differs" : "luma equal";
    verdict += chromaDiffers ? ", chroma differs" : ", chroma equal";
    return verdict;
}
#endif

void registerRoute(const qbench::Route& route, const Size& size) {
    frames().push_back(
        std::make_unique<qbench::Frame>(qbench::makeFrame(route, size.width, size.height)));
    qbench::Frame* f = frames().back().get();
    const double moved = (f->bytesRead + f->bytesWritten) / 2.0;
    unsigned char* table = qbench::tableFor(route);
    const Bytes from = buffer(size_t(moved), 1);
    const Bytes to = buffer(size_t(moved), 0);
    const std::vector<Span> buffers = {{f->source.data(), f->source.size()},
                                       {f->destination.data(), f->destination.size()}};
    std::string peerName;
    const std::function<void()> peer = libyuvPeer(route, f, size.width, size.height, peerName);

#if defined(QUILLON_HAVE_GSTREAMER)
    // It takes no table, so only the standard one is compared.
    std::shared_ptr<qbench::GstConversion> gst;
    if (!route.randomTable) gst = qbench::GstConversion::make(*f, route.to);
    if (gst && route.to == SP) {
        gstChecks()[size.name] = compareDetiling(*f, *gst, size.width, size.height);
        fprintf(stderr, "GStreamer and quillon de-tiling %s: %s\n", size.name,
                gstChecks()[size.name].c_str());
    }
#endif

    for (const bool cold : {false, true}) {
        if (cold && !size.cold) continue;
        const double minTime = cold ? kColdFrameMinTime : 0;
        const std::string k = key(route.name, size.name, cold);
        Line& line = newLine(route.name, size.name, cold, double(size.width) * size.height, moved);
        registerLevels(k, cold, buffers,
                       [f, table](const quillon::Kernels& kernels) {
                           quillon::convertWith(kernels, f->src, f->dst, table);
                       },
                       minTime);
        registerMemcpy(k, cold, from, to, minTime);
        if (peer) {
            line.peer = peerName;
            registerCall(k + "/libyuv", cold, buffers, peer, minTime);
        }
#if defined(QUILLON_HAVE_GSTREAMER)
        if (gst) registerCall(k + "/gstreamer", cold, gst->buffers(), [gst] { gst->run(); }, minTime);
#endif
    }
}

// Lines that take the memcpy of another line's run, which moves the same
// bytes: the measured line's key -> the keys of the lines it serves.
std::map<std::string, std::vector<std::string>>& sharedMemcpy() {
    static std::map<std::string, std::vector<std::string>> all;
    return all;
}

// What each check of libyuv's reading of a layout found, by route and size.
std::map<std::string, std::string>& layoutPeerChecks() {
    static std::map<std::string, std::string> all;
    return all;
}

#if defined(QUILLON_HAVE_GSTREAMER)
// How the layouts' sources were placed beside GStreamer's own placement, by
// layout and size, for the layouts GStreamer names.
std::map<std::string, std::string>& placementChecks() {
    static std::map<std::string, std::string> all;
    return all;
}
#endif

// libyuv's function for a layout route, or nothing: MM21 (NV12_16L32S) to
// NV12 and I420. libyuv counts an MM21 row as the bytes across a row of tiles.
std::function<void()> layoutPeer(const qbench::LayoutRoute& route, const qbench::ViewFrame& f,
                                 std::string& name) {
#if defined(QUILLON_HAVE_LIBYUV)
    if (route.from.format != quillon::FrameFormat::kNV12_16L32S) return nullptr;
    const int w = f.src.width, h = f.src.height;
    const int stride = f.src.plane[0].tilesPerRow * 16;
    const quillon::SourceFrame in = f.src;
    const quillon::DestFrame out = f.dst;
    if (route.to == quillon::FrameFormat::kNV12) {
        name = "MM21ToNV12";
        return [in, out, w, h, stride] {
            libyuv::MM21ToNV12(in.plane[0].data, stride, in.plane[1].data, stride,
                               out.plane[0].data, int(out.plane[0].stride), out.plane[1].data,
                               int(out.plane[1].stride), w, h);
        };
    }
    if (route.to == quillon::FrameFormat::kI420) {
        name = "MM21ToI420";
        return [in, out, w, h, stride] {
            libyuv::MM21ToI420(in.plane[0].data, stride, in.plane[1].data, stride,
                               out.plane[0].data, int(out.plane[0].stride), out.plane[1].data,
                               int(out.plane[1].stride), out.plane[2].data,
                               int(out.plane[2].stride), w, h);
        };
    }
#else
    (void)route, (void)f, (void)name;
#endif
    return nullptr;
}

// The tiled layouts through the frame core, on views of a decoder's buffer
// as GStreamer places it: the call the GStreamer element and quillon-convert
// make. Only at the best level this machine has, where the routes are
// judged; every level below would add minutes to the run. A layout's YCbCr
// destinations move the same bytes, so they share one memcpy, and its
// RGB565 route has its own. Only one call runs at a time, so routes share
// their buffers: a layout's source, a destination format's frame.
void registerLayouts(const Size& size) {
    const int w = size.width, h = size.height;
    unsigned char* table = qbench::clampTable();
    const quillon::Kernels all = quillon::chooseKernels(quillon::kAllLevels);
    std::map<quillon::FrameFormat, Bytes> destinations;
    std::map<bool, std::pair<Bytes, Bytes>> copies;  // RGB565 or not -> memcpy's buffers
    // The views point into these, so they live as long as the program.
    static std::vector<Bytes> kept;
    for (const qbench::TiledLayout& layout : qbench::tiledLayouts()) {
        Bytes source;
        std::map<std::pair<bool, bool>, std::string> memcpyOf;  // (RGB565, cold) -> line
        for (const qbench::LayoutRoute& route : qbench::layoutRoutes()) {
            if (route.from.format != layout.format) continue;
            const qbench::ViewFrame sizes = qbench::viewFrameOf(route, w, h, nullptr, nullptr);
            const bool first = !source;
            if (first) {
                source = std::make_shared<qbench::Buffer>(qbench::noise(sizes.sourceBytes));
                kept.push_back(source);
            }
            Bytes& out = destinations[route.to];
            if (!out) {
                out = buffer(sizes.destinationBytes, 0);
                kept.push_back(out);
            }
            const qbench::ViewFrame f =
                qbench::viewFrameOf(route, w, h, source->data(), out->data());
#if defined(QUILLON_HAVE_GSTREAMER)
            if (first) {
                const std::string placed =
                    qbench::comparePlacement(layout.name, f.src, f.chromaOffset);
                if (!placed.empty()) {
                    placementChecks()[std::string(layout.name) + " " + size.name] = placed;
                    fprintf(stderr, "%s %s: placed %s\n", layout.name, size.name, placed.c_str());
                }
            }
#endif
            // A refused frame would be timed as a call that does nothing.
            if (quillon::convertFrameBandWith(all, f.src, f.dst, table, 0, h) != quillon::kDone) {
                fprintf(stderr, "%s %s: the frame core refused the frame\n", route.name.c_str(),
                        size.name);
                exit(1);
            }
            const double moved = (f.bytesRead + f.bytesWritten) / 2.0;
            const bool rgb = route.to == quillon::FrameFormat::kRGB565;
            auto& [from, to] = copies[rgb];
            if (!from) {
                from = buffer(size_t(moved), 1);
                to = buffer(size_t(moved), 0);
            }
            const std::vector<Span> buffers = {{source->data(), f.sourceBytes},
                                               {out->data(), f.destinationBytes}};
            std::string peerName;
            const std::function<void()> peer = layoutPeer(route, f, peerName);
            if (peer) {
                // Both must read the same tiles for their times to compare.
                const qbench::Buffer ours(out->begin(), out->begin() + f.destinationBytes);
                peer();
                const std::string which = route.name + " " + size.name;
                layoutPeerChecks()[which] =
                    memcmp(ours.data(), out->data(), ours.size()) == 0 ? "equal" : "differ";
                fprintf(stderr, "libyuv and quillon, %s: %s\n", which.c_str(),
                        layoutPeerChecks()[which].c_str());
            }
            for (const bool cold : {false, true}) {
                const std::vector<Level> measured = levels(cold);
                if (measured.empty()) continue;
                const Level& level = measured.back();
                const quillon::Kernels kernels = quillon::chooseKernels(level.allowed);
                const double minTime = cold ? kColdFrameMinTime : 0;
                const std::string k = key(route.name, size.name, cold);
                Line& line = newLine(route.name, size.name, cold, double(w) * h, moved);
                line.layout = true;
                registerCall(
                    k + "/" + level.name, cold, buffers,
                    [f, kernels, table, h] {
                        quillon::convertFrameBandWith(kernels, f.src, f.dst, table, 0, h);
                    },
                    minTime);
                std::string& owner = memcpyOf[{rgb, cold}];
                if (owner.empty()) {
                    owner = k;
                    registerMemcpy(k, cold, from, to, minTime);
                } else {
                    sharedMemcpy()[owner].push_back(k);
                }
                if (peer) {
                    line.peer = peerName;
                    registerCall(k + "/libyuv", cold, buffers, peer, minTime);
                }
            }
        }
    }
}

// Keeps the medians of repeated runs while the console shows everything.
class Collector : public benchmark::ConsoleReporter {
public:
    // Debian builds Google Benchmark itself without NDEBUG, so its context
    // says "Library was built as DEBUG". That is the benchmark library, not
    // quillon, which scripts/bench.sh builds optimised; say so on that line,
    // so that no reader discounts the figures for it.
    bool ReportContext(const Context& context) override {
        std::ostream& err = GetErrorStream();
        std::ostringstream captured;
        SetErrorStream(&captured);
        const bool ok = ConsoleReporter::ReportContext(context);
        SetErrorStream(&err);
        std::istringstream lines(captured.str());
        for (std::string line; std::getline(lines, line);) {
            err << line;
            if (line.find("Library was built as DEBUG") != std::string::npos) {
                err << " (Google Benchmark as Debian builds it; quillon is optimised)";
            }
            err << '\n';
        }
        return ok;
    }

    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& run : runs) {
            if (run.aggregate_name != "median") continue;
            const std::string name = run.run_name.function_name;
            const size_t cut = name.rfind('/');
            auto it = lines().find(name.substr(0, cut));
            if (it == lines().end()) continue;
            const std::string who = name.substr(cut + 1);
            const double seconds =
                run.GetAdjustedRealTime() / benchmark::GetTimeUnitMultiplier(run.time_unit);
            if (who == "memcpy") {
                it->second.memcpyTime = seconds;
            } else if (who == "libyuv") {
                it->second.peerTime = seconds;
            } else if (who == "gstreamer") {
                it->second.gstTime = seconds;
            } else if (who == "exported") {
                it->second.exportedTime = seconds;
            } else {
                it->second.levelTime[who] = seconds;
            }
        }
        ConsoleReporter::ReportRuns(runs);
    }
};

std::string machine() {
    std::string model = "unknown processor";
    if (FILE* f = fopen("/proc/cpuinfo", "r")) {
        char buf[512];
        while (fgets(buf, sizeof buf, f)) {
            if (strncmp(buf, "model name", 10) == 0) {
                const char* colon = strchr(buf, ':');
                if (colon) model = std::string(colon + 2, strcspn(colon + 2, "\n"));
                break;
            }
        }
        fclose(f);
    }
    return model;
}

double bestTime(const Line& line) {
    double best = 0;
    for (const auto& [name, t] : line.levelTime) {
        if (t > 0 && (best == 0 || t < best)) best = t;
    }
    return best;
}

const Line* findLine(const std::string& route, const std::string& size, bool cold) {
    auto it = lines().find(key(route, size, cold));
    return it == lines().end() ? nullptr : &it->second;
}

void writeTable(FILE* out, bool cold) {
    std::vector<std::string> names;
    for (const Level& level : levels(cold)) names.push_back(level.name);
    bool anyGst = false;
    for (const auto& [k, line] : lines()) anyGst |= line.cold == cold && line.gstTime > 0;
    fprintf(out, "| Route | Size | Best Mpixel/s |");
    for (const auto& l : names) fprintf(out, " %s × memcpy |", l.c_str());
    fprintf(out, " libyuv × memcpy | libyuv function |%s\n|---|---|---|",
            anyGst ? " GStreamer × memcpy |" : "");
    for (size_t i = 0; i < names.size(); ++i) fprintf(out, "---|");
    fprintf(out, "---|---|%s\n", anyGst ? "---|" : "");
    for (const auto& [k, line] : lines()) {
        if (line.cold != cold || line.layout) continue;
        const double best = bestTime(line);
        if (best == 0) continue;  // filtered out of this run
        fprintf(out, "| %s | %s | %.0f |", line.route.c_str(), line.size.c_str(),
                line.pixels / best / 1e6);
        for (const auto& l : names) {
            auto it = line.levelTime.find(l);
            if (it == line.levelTime.end() || line.memcpyTime == 0) {
                fprintf(out, " |");
            } else {
                fprintf(out, " %.2f |", it->second / line.memcpyTime);
            }
        }
        if (line.peerTime > 0 && line.memcpyTime > 0) {
            fprintf(out, " %.2f | %s |", line.peerTime / line.memcpyTime, line.peer.c_str());
        } else {
            fprintf(out, " | |");
        }
        if (anyGst) {
            if (line.gstTime > 0 && line.memcpyTime > 0) {
                fprintf(out, " %.2f |", line.gstTime / line.memcpyTime);
            } else {
                fprintf(out, " |");
            }
        }
        fprintf(out, "\n");
    }
}

// The three columns every goal is judged in.
struct Column {
    const char* size;
    bool cold;
    const char* rowBytes;  // the row primitives' counterpart of the frame size
};
constexpr Column kColumns[] = {{"1920x1080", false, "1920"},
                               {"1920x1080", true, "1920"},
                               {"3840x2160", true, "3840"}};

// A ratio beside its bound; 0 when it was not measured. A miss that would
// round to the bound shows its third digit.
std::string verdict(double ratio, double bound) {
    if (ratio <= 0) return "";
    char text[48];
    if (ratio <= bound) {
        snprintf(text, sizeof text, "%.2f ✓", ratio);
    } else {
        snprintf(text, sizeof text, ratio < bound + 0.005 ? "**%.3f** ✗" : "**%.2f** ✗", ratio);
    }
    return text;
}

// The row primitives are held to their bound warm. Cold, a call mostly waits
// for its row to come from memory, so the figure is given without a verdict.
std::string warmVerdict(const Column& c, double ratio, double bound) {
    if (!c.cold || ratio <= 0) return verdict(ratio, bound);
    char text[16];
    snprintf(text, sizeof text, "%.2f", ratio);
    return text;
}

void goalRow(FILE* out, const std::string& what, const std::string& bound,
             const std::vector<std::string>& cells) {
    bool measured = false;
    for (const auto& c : cells) measured |= !c.empty();
    if (!measured) return;  // filtered out of this run
    fprintf(out, "| %s | %s |", what.c_str(), bound.c_str());
    for (const auto& c : cells) fprintf(out, " %s |", c.c_str());
    fprintf(out, "\n");
}

void writeGoals(FILE* out) {
    fprintf(out,
            "Each figure is the best level's median (or the named level's) against the peer's "
            "median in the same run and the same cache state; ✓ within the bound, ✗ over it. The row "
            "primitives' full-width rows are 1920 bytes in the 1920x1080 columns and 3840 "
            "bytes in the 3840x2160 one. For the row primitives at 64 bytes the "
            "figure is the exported call's, which finds its kernels in the table chosen at "
            "load; on consecutive rows it is called once per row down 16,200 rows of one "
            "plane, as a converter of a narrow frame calls it, and so is libyuv's function. "
            "The row primitives are held to their bound warm; cold, where a call mostly waits "
            "for memory, their figures are given without a verdict.\n\n");
    fprintf(out, "| Measure | Bound |");
    for (const Column& c : kColumns) fprintf(out, " %s %s |", c.size, c.cold ? "cold" : "warm");
    fprintf(out, "\n|---|---|---|---|---|\n");

    const auto toMemcpy = [](const Line* l) {
        return l && l->memcpyTime > 0 ? bestTime(*l) / l->memcpyTime : 0.0;
    };
    const auto toPeer = [](const Line* l) {
        return l && l->peerTime > 0 ? bestTime(*l) / l->peerTime : 0.0;
    };
    const auto each = [&](const std::function<std::string(const Column&)>& cell) {
        std::vector<std::string> cells;
        for (const Column& c : kColumns) cells.push_back(cell(c));
        return cells;
    };

    for (const char* r : {"NV12Tile_to_SP", "NV12Tile_to_YUV420P", "NV12Tile_to_YVU420P"}) {
        goalRow(out, std::string(r) + " × memcpy", "≤ 1.05", each([&](const Column& c) {
                    return verdict(toMemcpy(findLine(r, c.size, c.cold)), 1.05);
                }));
    }
    for (const char* r : {"YUV420P_to_SP", "YVU420P_to_SP", "YUV420P_to_SP128M", "YVU420P_to_SP128M",
                          "SP128M_to_YUV420P", "SP128M_to_YVU420P", "YT_to_YUV420P"}) {
        // A repack moves each byte once, as memcpy does, in rows whose
        // lengths it knows, so it is held to beat memcpy, and to keep up
        // with libyuv's function for the same work within 2%.
        goalRow(out, std::string(r) + " × memcpy", "≤ 0.95", each([&](const Column& c) {
                    return verdict(toMemcpy(findLine(r, c.size, c.cold)), 0.95);
                }));
        const Line* any = findLine(r, "1920x1080", false);
        if (any && !any->peer.empty()) {
            goalRow(out, std::string(r) + " × libyuv " + any->peer, "≤ 1.02",
                    each([&](const Column& c) {
                        return verdict(toPeer(findLine(r, c.size, c.cold)), 1.02);
                    }));
        }
    }
    // The tiled route is met when either bound holds: the kernel is fast or
    // memory is the limit. The linear one has no tiles to find and is held
    // to the kernel's speed alone.
    goalRow(out, "NV12Tile_to_RGB565 × libyuv NV12ToRGB565 / × memcpy", "≤ 0.35 or ≤ 1.05",
            each([&](const Column& c) -> std::string {
                const Line* l = findLine("NV12Tile_to_RGB565", c.size, c.cold);
                const double p = toPeer(l), m = toMemcpy(l);
                if (p <= 0 || m <= 0) return "";
                char text[64];
                const bool met = p <= 0.35 || m <= 1.05;
                snprintf(text, sizeof text, met ? "%.2f / %.2f ✓" : "**%.2f / %.2f** ✗", p, m);
                return text;
            }));
    goalRow(out, "SP128M_to_RGB565 × libyuv NV12ToRGB565", "≤ 0.25", each([&](const Column& c) {
                return verdict(toPeer(findLine("SP128M_to_RGB565", c.size, c.cold)), 0.25);
            }));
    goalRow(out, "NV12Tile_to_RGB565 × SP128M_to_RGB565", "≤ 1.10", each([&](const Column& c) {
                const Line* tiled = findLine("NV12Tile_to_RGB565", c.size, c.cold);
                const Line* linear = findLine("SP128M_to_RGB565", c.size, c.cold);
                if (!tiled || !linear || bestTime(*linear) <= 0) return std::string();
                return verdict(bestTime(*tiled) / bestTime(*linear), 1.10);
            }));
    // Any table but the standard clamp takes the lookup kernels, whose speed
    // differs most between levels, so each vector level is judged on its own:
    // a machine without AVX-512 runs the AVX2 one. SSE2 has no bound and is
    // shown for comparison.
    struct TableGoal {
        const char* level;
        double bound;  // 0: no bound
    };
    for (const char* r : {"NV12Tile_to_RGB565_random_table", "SP128M_to_RGB565_random_table"}) {
        for (const TableGoal& g :
             {TableGoal{"SSE2", 0}, TableGoal{"AVX2", 2.00}, TableGoal{"AVX512", 1.00},
              TableGoal{"NEON", 0}}) {
            char bound[16] = "";
            if (g.bound > 0) snprintf(bound, sizeof bound, "≤ %.2f", g.bound);
            goalRow(out, std::string(r) + ", " + g.level + ", × libyuv NV12ToRGB565", bound,
                    each([&](const Column& c) -> std::string {
                        const Line* l = findLine(r, c.size, c.cold);
                        if (!l || l->peerTime <= 0) return "";
                        auto it = l->levelTime.find(g.level);
                        if (it == l->levelTime.end()) return "";
                        const double ratio = it->second / l->peerTime;
                        if (g.bound > 0) return verdict(ratio, g.bound);
                        char text[16];
                        snprintf(text, sizeof text, "%.2f", ratio);
                        return text;
                    }));
        }
    }
    struct RowGoal {
        const char* route;
        const char* peer;
        const char* unit;
    };
    for (const RowGoal& g : {RowGoal{"deinterleave", "SplitUVPlane", "bytes"},
                             RowGoal{"interleaveByLine", "MergeUVPlane", "bytes"},
                             RowGoal{"interleave", "MergeUVPlane", "bytes"},
                             RowGoal{"nv12TileComputeRGB", "NV12ToRGB565", "pixels"}}) {
        // A 64-byte row costs little more than the call, so the exported
        // call, with its look-up of the loaded table, is what is held
        // against the peer where it is measured.
        goalRow(out, std::string(g.route) + ", 64 " + g.unit + ", × libyuv " + g.peer, "≤ 1.00",
                each([&](const Column& c) {
                    if (strcmp(c.size, "1920x1080") != 0) return std::string();
                    const Line* l = findLine(g.route, std::string("64 ") + g.unit, c.cold);
                    if (l && l->exportedTime > 0 && l->peerTime > 0) {
                        return warmVerdict(c, l->exportedTime / l->peerTime, 1.00);
                    }
                    return warmVerdict(c, toPeer(l), 1.00);
                }));
        // The same call down the rows of a narrow plane, where each call's
        // fixed cost adds up and the rows come from the outer caches.
        goalRow(out,
                std::string(g.route) + ", 64 " + g.unit + " × 16,200 consecutive rows, × libyuv " +
                    g.peer,
                "≤ 1.00", each([&](const Column& c) {
                    if (strcmp(c.size, "1920x1080") != 0) return std::string();
                    const Line* l =
                        findLine(g.route, std::string("64 ") + g.unit + " x 16200 rows", c.cold);
                    if (!l || l->exportedTime <= 0 || l->peerTime <= 0) return std::string();
                    return warmVerdict(c, l->exportedTime / l->peerTime, 1.00);
                }));
        goalRow(out, std::string(g.route) + ", full row, × libyuv " + g.peer, "≤ 1.00",
                each([&](const Column& c) {
                    return warmVerdict(c,
                                       toPeer(findLine(g.route,
                                                       std::string(c.rowBytes) + " " + g.unit,
                                                       c.cold)),
                                       1.00);
                }));
    }
}

// The level the layouts were measured at: the one every layout line holds.
std::string layoutLevel() {
    for (const auto& [k, line] : lines()) {
        if (line.layout && !line.levelTime.empty()) return line.levelTime.begin()->first;
    }
    return "";
}

// The layouts' goals, judged at both sizes warm and cold.
constexpr Column kLayoutColumns[] = {{"1920x1080", false, ""},
                                     {"1920x1080", true, ""},
                                     {"3840x2160", false, ""},
                                     {"3840x2160", true, ""}};

void writeLayoutGoals(FILE* out) {
    fprintf(out,
            "The tiled layouts through the frame core (below), at the one level they are "
            "measured at, each against its peer in the same run and the same cache state. "
            "RGB565 is held against SP128M_to_RGB565 on the same picture at the same level. "
            "NV21's figures are given without a bound.\n\n");
    fprintf(out, "| Measure | Bound |");
    for (const Column& c : kLayoutColumns) {
        fprintf(out, " %s %s |", c.size, c.cold ? "cold" : "warm");
    }
    fprintf(out, "\n|---|---|---|---|---|---|\n");
    const auto each = [&](const std::function<std::string(const Column&)>& cell) {
        std::vector<std::string> cells;
        for (const Column& c : kLayoutColumns) cells.push_back(cell(c));
        return cells;
    };
    const auto figure = [](double ratio) {
        if (ratio <= 0) return std::string();
        char text[16];
        snprintf(text, sizeof text, "%.2f", ratio);
        return std::string(text);
    };
    for (const qbench::TiledLayout& layout : qbench::tiledLayouts()) {
        for (const char* to : {"NV12", "I420", "YV12", "NV21"}) {
            const std::string r = std::string(layout.name) + "_to_" + to;
            const bool bounded = strcmp(to, "NV21") != 0;
            goalRow(out, r + " × memcpy", bounded ? "≤ 1.10" : "", each([&](const Column& c) {
                        const Line* l = findLine(r, c.size, c.cold);
                        const double ratio =
                            l && l->memcpyTime > 0 ? bestTime(*l) / l->memcpyTime : 0.0;
                        return bounded ? verdict(ratio, 1.10) : figure(ratio);
                    }));
        }
    }
    for (const char* to : {"NV12", "I420"}) {
        const std::string r = std::string("NV12_16L32S_to_") + to;
        const Line* any = findLine(r, "1920x1080", false);
        if (!any || any->peer.empty()) continue;
        goalRow(out, r + " × libyuv " + any->peer, "≤ 0.80", each([&](const Column& c) {
                    const Line* l = findLine(r, c.size, c.cold);
                    return verdict(l && l->peerTime > 0 ? bestTime(*l) / l->peerTime : 0.0, 0.80);
                }));
    }
    for (const qbench::TiledLayout& layout : qbench::tiledLayouts()) {
        const std::string r = std::string(layout.name) + "_to_RGB565";
        goalRow(out, r + " × SP128M_to_RGB565", "≤ 1.20", each([&](const Column& c) {
                    const Line* tiled = findLine(r, c.size, c.cold);
                    const Line* linear = findLine("SP128M_to_RGB565", c.size, c.cold);
                    if (!tiled || !linear) return std::string();
                    const auto same = linear->levelTime.find(layoutLevel());
                    const double t =
                        same != linear->levelTime.end() ? same->second : bestTime(*linear);
                    return verdict(t > 0 ? bestTime(*tiled) / t : 0.0, 1.20);
                }));
    }
}

// One line per layout route and size, warm beside cold.
void writeLayoutTable(FILE* out) {
    fprintf(out,
            "Every tiled layout decoders hand out, from a buffer placed as GStreamer places it "
            "by default (every tile row whole, ceil(width / tile width) tiles in each, rounded "
            "up to even for NV12_64Z32, the chroma tiles right after the luma tiles), through "
            "the frame core (`convertFrameBandWith` on views, the call the GStreamer element "
            "makes) at the best kernel level this machine has, %s, into a tight destination. "
            "NV12_16L16 is V4L2's 16 x 16 layout, which GStreamer does not name. A layout's "
            "YCbCr routes move the same bytes and share one memcpy; its RGB565 route has its "
            "own. libyuv's MM21 functions read the NV12_16L32S buffer as it is.\n\n",
            layoutLevel().c_str());
#if defined(QUILLON_HAVE_GSTREAMER)
    if (!placementChecks().empty()) {
        // Said once where every layout GStreamer names is placed as it places it.
        bool alike = true;
        for (const auto& [which, check] : placementChecks()) alike &= check == qbench::kAsGstreamer;
        fprintf(out,
                "The sources beside the placement of GStreamer's `gst_video_info_set_format`, "
                "checked in this run:");
        if (alike) {
            fprintf(out, " the same for every layout it names, at every size measured.\n\n");
        } else {
            const char* sep = " ";
            for (const auto& [which, check] : placementChecks()) {
                fprintf(out, "%s%s %s", sep, which.c_str(), check.c_str());
                sep = "; ";
            }
            fprintf(out, ".\n\n");
        }
    }
#endif
    if (!layoutPeerChecks().empty()) {
        fprintf(out,
                "libyuv and quillon on the same NV12_16L32S picture, once, outside the timing:");
        const char* sep = " ";
        for (const auto& [which, check] : layoutPeerChecks()) {
            fprintf(out, "%s%s %s", sep, which.c_str(), check.c_str());
            sep = "; ";
        }
        fprintf(out, ".\n\n");
    }
    fprintf(out,
            "| Route | Size | Mpixel/s warm | × memcpy warm | Mpixel/s cold | × memcpy cold | "
            "libyuv × memcpy warm | libyuv × memcpy cold | libyuv function |\n"
            "|---|---|---|---|---|---|---|---|---|\n");
    const auto ratio = [](const Line* l, double t) -> std::string {
        if (!l || l->memcpyTime <= 0 || t <= 0) return "";
        char text[16];
        snprintf(text, sizeof text, "%.2f", t / l->memcpyTime);
        return text;
    };
    const auto rate = [](const Line* l) -> std::string {
        if (!l || bestTime(*l) <= 0) return "";
        char text[16];
        snprintf(text, sizeof text, "%.0f", l->pixels / bestTime(*l) / 1e6);
        return text;
    };
    for (const qbench::LayoutRoute& route : qbench::layoutRoutes()) {
        for (const char* size : {"1920x1080", "3840x2160"}) {
            const Line* warm = findLine(route.name, size, false);
            const Line* cold = findLine(route.name, size, true);
            if ((!warm || bestTime(*warm) <= 0) && (!cold || bestTime(*cold) <= 0)) continue;
            const Line* named = warm && !warm->peer.empty() ? warm : cold;
            fprintf(out, "| %s | %s | %s | %s | %s | %s | %s | %s | %s |\n", route.name.c_str(),
                    size, rate(warm).c_str(), ratio(warm, warm ? bestTime(*warm) : 0).c_str(),
                    rate(cold).c_str(), ratio(cold, cold ? bestTime(*cold) : 0).c_str(),
                    ratio(warm, warm ? warm->peerTime : 0).c_str(),
                    ratio(cold, cold ? cold->peerTime : 0).c_str(),
                    named ? named->peer.c_str() : "");
        }
    }
}

// Where the converters start to stream on this machine, as the library
// worked it out from the processor's caches when it was loaded.
std::string streamingThresholds() {
    const quillon::Kernels& k = quillon::loadedKernels();
    char text[320];
    snprintf(text, sizeof text,
             "Streaming stores on this machine (from the processor's last cache level, read once "
             "at load): de-tiling and repacking from %.2f MiB written, RGB565 from over %.2f MiB.",
             double(k.streamingBytes) / (1 << 20), double(k.rgb565StreamingBytes) / (1 << 20));
    return text;
}

void writeMarkdown(const char* path) {
    FILE* out = fopen(path, "w");
    if (!out) {
        fprintf(stderr, "cannot write %s\n", path);
        return;
    }
    fprintf(out, "# Benchmarks\n\n");
    fprintf(out,
            "Measured on %s (%s), compiled with %s. Medians of repeated runs; every time is "
            "given as a multiple of a memcpy of the route's bytes moved ((bytes read + bytes "
            "written) / 2), timed in the same run and the same cache state. Lower is faster; "
            "the machine is shared and noisy, so compare figures within one run.\n\n",
            machine().c_str(), benchmark::CPUInfo::Get().num_cpus == 1 ? "1 core" : "several cores",
            // GCC's version string is the bare number; clang's names itself.
            (std::string(strstr(__VERSION__, "lang") ? "" : "g++ ") + __VERSION__).c_str());
    fprintf(out,
            "- **Warm**: the call runs back to back, so whatever of its buffers fits in the "
            "caches stays there.\n"
            "- **Cold**: before each call every cache line of its source and destination is "
            "written back and evicted (%s, then a fence), as when a decoder has just written "
            "the frame by DMA, and that one call alone is timed. memcpy, libyuv and GStreamer "
            "are measured the same way. Only the vector levels are measured cold.\n"
            "- Row primitives run on a single row (a pixel is a chroma pair for the chroma "
            "ones): warm it stays in the first cache level, cold it comes from memory on every "
            "call. On consecutive rows they are called once per 64-byte row down 16,200 rows "
            "of one plane, which warm stay in the outer caches.\n"
            "- libyuv is given the linear layout nearest to the route's source, and "
            "GStreamer's GstVideoConverter (one thread, no dithering) a copy of the tiled "
            "source laid out as its NV12_64Z32, writing its own layout of the destination.\n"
            "- The tiled layouts decoders hand out go through the frame core at 1920x1080 and "
            "3840x2160, at the best kernel level only, in tables of their own.\n\n",
#if defined(__x86_64__)
            "clflushopt or clflush"
#elif defined(__aarch64__)
            "DC CIVAC"
#else
            "no eviction on this processor, so cold is warm here"
#endif
    );
    fprintf(out, "%s\n\n", streamingThresholds().c_str());
    if (!gstChecks().empty()) {
        // Both must read the same tiles for their times to compare.
        fprintf(out, "GStreamer and quillon de-tiling the same picture to semi-planar, once, "
                     "outside the timing:");
        const char* sep = " ";
        for (const auto& [size, check] : gstChecks()) {
            fprintf(out, "%s%s %s", sep, size.c_str(), check.c_str());
            sep = "; ";
        }
        fprintf(out, ".\n\n");
    }
    fprintf(out, "![Each route's time as a multiple of memcpy, warm and cold](bench/benchmarks.png)\n\n");
    fprintf(out, "## Goals\n\n");
    writeGoals(out);
    const bool layouts = !layoutLevel().empty();  // not filtered out of this run
    if (layouts) {
        fprintf(out, "\n### Tiled layouts\n\n");
        writeLayoutGoals(out);
    }
    fprintf(out, "\n## Warm caches\n\n");
    writeTable(out, false);
    fprintf(out, "\n## Cold caches\n\n");
    writeTable(out, true);
    if (layouts) {
        fprintf(out, "\n## Tiled layouts through the frame core\n\n");
        writeLayoutTable(out);
    }
    fclose(out);
}

// Per route at each size with cold figures, one block per size: quillon's best
// level, libyuv and GStreamer, warm and cold, as multiples of memcpy (0 where
// not measured).
void writeChartData(const char* path) {
    FILE* out = fopen(path, "w");
    if (!out) return;
    const auto ratio = [](const Line* l, double t) {
        return l && l->memcpyTime > 0 && t > 0 ? t / l->memcpyTime : 0.0;
    };
    for (const Size& size : kSizes) {
        if (!size.cold) continue;
        fprintf(out, "# %s: route quillon-warm quillon-cold libyuv-warm libyuv-cold "
                     "gstreamer-warm gstreamer-cold\n", size.name);
        for (const qbench::Route& route : qbench::routes()) {
            const Line* warm = findLine(route.name, size.name, false);
            const Line* cold = findLine(route.name, size.name, true);
            if (!warm || !cold || bestTime(*warm) <= 0) continue;
            fprintf(out, "%s %.3f %.3f %.3f %.3f %.3f %.3f\n", route.name,
                    ratio(warm, bestTime(*warm)), ratio(cold, bestTime(*cold)),
                    ratio(warm, warm->peerTime), ratio(cold, cold->peerTime),
                    ratio(warm, warm->gstTime), ratio(cold, cold->gstTime));
        }
        fprintf(out, "\n\n");
    }
    fclose(out);
}

}  // namespace

int main(int argc, char** argv) {
    const char* markdown = nullptr;
    const char* chart = nullptr;
    std::vector<char*> rest;
    for (int i = 0; i < argc; ++i) {
        if (strncmp(argv[i], "--markdown=", 11) == 0) {
            markdown = argv[i] + 11;
        } else if (strncmp(argv[i], "--chart-data=", 13) == 0) {
            chart = argv[i] + 13;
        } else {
            rest.push_back(argv[i]);
        }
    }
    int restCount = static_cast<int>(rest.size());
    benchmark::Initialize(&restCount, rest.data());
    fprintf(stderr, "%s\n", streamingThresholds().c_str());
    if (!qbench::evictionWorks()) {
        fprintf(stderr, "no cache eviction on this processor: cold figures are warm ones\n");
    }
    for (const Size& size : kSizes) {
        for (const qbench::Route& route : qbench::routes()) registerRoute(route, size);
        // The layouts at the sizes measured cold, 1920x1080 and 3840x2160.
        if (size.cold) registerLayouts(size);
    }
    registerKernels(false);
    registerKernels(true);
    registerConsecutiveRows(false);
    registerConsecutiveRows(true);
    Collector collector;
    benchmark::RunSpecifiedBenchmarks(&collector);
    for (const auto& [measured, served] : sharedMemcpy()) {
        for (const std::string& k : served) lines()[k].memcpyTime = lines()[measured].memcpyTime;
    }
    benchmark::Shutdown();
    if (markdown) writeMarkdown(markdown);
    if (chart) writeChartData(chart);
    return 0;
}
