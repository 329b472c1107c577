// Speed of every route of convert at the common frame sizes and at every
// kernel level this machine has, each beside a memcpy of the same bytes and,
// where it has one, libyuv's closest function, all timed in one run.
//
// Run without arguments it prints Google Benchmark's table; with
// --markdown=FILE it also writes the medians as a Markdown report and, with
// --chart-data=FILE, the figures for the chart.
#include <benchmark/benchmark.h>
#include <stdio.h>
#include <string.h>

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "dispatch/converters.h"
#include "kernels/kernels.h"
#include "frames.h"
#include "repack/chroma_primitives.h"
#include "rgb/standard_table.h"
#include "rgb/tile_block.h"

#if defined(QUILLON_HAVE_LIBYUV)
#include <libyuv/convert.h>
#include <libyuv/convert_argb.h>
#include <libyuv/convert_from.h>
#include <libyuv/planar_functions.h>
#endif

namespace {

struct Size {
    const char* name;
    int width, height;
};

constexpr Size kSizes[] = {
    {"1280x720", 1280, 720}, {"1920x1080", 1920, 1080}, {"3840x2160", 3840, 2160}};

struct Level {
    const char* name;
    unsigned allowed;  // passed to chooseKernels
    unsigned needs;    // level bit that must be present; 0 for scalar
};

constexpr Level kLevels[] = {
    {"scalar", quillon::kScalarOnly, 0},
    {"SSE2", quillon::kLevelSse2, quillon::kLevelSse2},
    {"AVX2", quillon::kLevelSse2 | quillon::kLevelAvx2, quillon::kLevelAvx2},
    {"AVX512", quillon::kLevelSse2 | quillon::kLevelAvx2 | quillon::kLevelAvx512,
     quillon::kLevelAvx512},
    {"NEON", quillon::kLevelNeon, quillon::kLevelNeon}};

// One measured line of the report, filled in as the medians arrive.
struct Line {
    std::string route, size;
    double pixels = 0, bytesMoved = 0;
    std::map<std::string, double> levelTime;  // level name -> median seconds
    double memcpyTime = 0;
    double peerTime = 0;
    std::string peer;
};

std::map<std::string, Line>& lines() {
    static std::map<std::string, Line> all;
    return all;
}

// The buffers of every registered case live as long as the program.
std::vector<std::unique_ptr<qbench::Frame>>& frames() {
    static std::vector<std::unique_ptr<qbench::Frame>> all;
    return all;
}

std::string key(const std::string& route, const std::string& size) { return route + "/" + size; }

template <typename Fn>
void registerLoop(const std::string& name, Fn fn) {
    benchmark::RegisterBenchmark(name.c_str(), [fn](benchmark::State& state) {
        for (auto _ : state) {
            fn();
            benchmark::ClobberMemory();
        }
    });
}

// A block copy of the bytes a case moves, read and written halved.
void registerMemcpy(const std::string& k, size_t bytes) {
    auto from = std::make_shared<std::vector<uint8_t>>(bytes, 1);
    auto to = std::make_shared<std::vector<uint8_t>>(bytes, 0);
    registerLoop(k + "/memcpy", [from, to] { memcpy(to->data(), from->data(), from->size()); });
}

// Runs `run(kernels)` at every level this machine has.
template <typename Run>
void registerLevels(const std::string& k, Run run) {
    for (const Level& level : kLevels) {
        if (level.needs != 0 && (quillon::availableLevels() & level.needs) == 0) continue;
        const quillon::Kernels kernels = quillon::chooseKernels(level.allowed);
        registerLoop(k + "/" + level.name, [run, kernels] { run(kernels); });
    }
}

Line& newLine(const std::string& name, const std::string& size, double pixels, double moved) {
    Line& line = lines()[key(name, size)];
    line.route = name;
    line.size = size;
    line.pixels = pixels;
    line.bytesMoved = moved;
    registerMemcpy(key(name, size), size_t(moved));
    return line;
}

// The exported row and tile functions, on rows that fit in the first cache
// level, beside libyuv's plane functions run on a single row.
void registerKernels() {
    static std::vector<uint8_t> in = [] {
        std::vector<uint8_t> v(3 * 4096);
        for (size_t i = 0; i < v.size(); ++i) v[i] = static_cast<uint8_t>(i * 131 + 7);
        return v;
    }();
    static std::vector<uint8_t> out(4 * 4096);
    const uint8_t* src = in.data();
    uint8_t* dst = out.data();
    unsigned char* table = const_cast<unsigned char*>(qbench::clampTable()) + 277;
    for (const int n : {64, 1920}) {
        const std::string bytes = std::to_string(n) + " bytes";
        const std::string pixels = std::to_string(n) + " pixels";
        Line& split = newLine("deinterleave", bytes, n / 2, n);
        registerLevels(key(split.route, bytes), [=](const quillon::Kernels& k) {
            quillon::deinterleaveWith(k, src, dst, dst + 4096, n);
        });
        Line& merge = newLine("interleaveByLine", bytes, n, 2 * n);
        registerLevels(key(merge.route, bytes), [=](const quillon::Kernels& k) {
            quillon::interleaveByLineWith(k, src, src + 4096, dst, n);
        });
        Line& halves = newLine("interleave", bytes, n / 2, n);
        registerLevels(key(halves.route, bytes), [=](const quillon::Kernels& k) {
            quillon::interleaveWith(k, src, dst, n, YUV420P);
        });
        Line& row = newLine("nv12TileComputeRGB", pixels, n, 2 * n);
        registerLevels(key(row.route, pixels), [=](const quillon::Kernels& k) {
            // What the exported routine does: look at the table, convert.
            quillon::forClipTable(k, table).cbCrToRgb565Block(src, 0, src + 4096, 0, dst, 0,
                                                              size_t(n), 1, table);
        });
#if defined(QUILLON_HAVE_LIBYUV)
        split.peer = "SplitUVPlane";
        registerLoop(key(split.route, bytes) + "/libyuv", [=] {
            libyuv::SplitUVPlane(src, n, dst, n / 2, dst + 4096, n / 2, n / 2, 1);
        });
        merge.peer = "MergeUVPlane";
        registerLoop(key(merge.route, bytes) + "/libyuv",
                     [=] { libyuv::MergeUVPlane(src, n, src + 4096, n, dst, 2 * n, n, 1); });
        halves.peer = "MergeUVPlane";
        registerLoop(key(halves.route, bytes) + "/libyuv", [=] {
            libyuv::MergeUVPlane(src, n / 2, src + n / 2, n / 2, dst, n, n / 2, 1);
        });
        row.peer = "NV12ToRGB565";
        registerLoop(key(row.route, pixels) + "/libyuv",
                     [=] { libyuv::NV12ToRGB565(src, n, src + 4096, n, dst, 2 * n, n, 1); });
#endif
    }
    // One whole tile: 2048 luma bytes and 1024 chroma bytes to 4096.
    Line& tile = newLine("nv12TileTraverseBlock", "64x32", 64 * 32, (2048 + 1024 + 4096) / 2.0);
    registerLevels(key(tile.route, "64x32"), [=](const quillon::Kernels& k) {
        uint8_t* at = dst;
        quillon::traverseTileBlock(quillon::forClipTable(k, table), &at, src, src + 4096, 64, 32,
                                   128, table);
    });
}

void registerRoute(const qbench::Route& route, const Size& size) {
    frames().push_back(
        std::make_unique<qbench::Frame>(qbench::makeFrame(route, size.width, size.height)));
    qbench::Frame* f = frames().back().get();
    const std::string k = key(route.name, size.name);
    Line& line = lines()[k];
    line.route = route.name;
    line.size = size.name;
    line.pixels = double(size.width) * size.height;
    line.bytesMoved = (f->bytesRead + f->bytesWritten) / 2.0;
    unsigned char* table = qbench::tableFor(route);

    for (const Level& level : kLevels) {
        if (level.needs != 0 && (quillon::availableLevels() & level.needs) == 0) continue;
        const quillon::Kernels kernels = quillon::chooseKernels(level.allowed);
        benchmark::RegisterBenchmark((k + "/" + level.name).c_str(),
                                     [f, kernels, table](benchmark::State& state) {
                                         for (auto _ : state) {
                                             quillon::convertWith(kernels, f->src, f->dst, table);
                                             benchmark::ClobberMemory();
                                         }
                                     });
    }

    // A block copy of the bytes the route moves, read and written halved.
    const size_t bytes = size_t(line.bytesMoved);
    auto from = std::make_shared<std::vector<uint8_t>>(bytes, 1);
    auto to = std::make_shared<std::vector<uint8_t>>(bytes, 0);
    benchmark::RegisterBenchmark((k + "/memcpy").c_str(), [from, to](benchmark::State& state) {
        for (auto _ : state) {
            memcpy(to->data(), from->data(), from->size());
            benchmark::ClobberMemory();
        }
    });

#if defined(QUILLON_HAVE_LIBYUV)
    std::function<void()> peer;
    const int w = size.width, h = size.height;
    if ((route.from == YUV420P || route.from == YVU420P) && route.to == SP) {
        // The same merge; for Cr-first planes libyuv is handed them swapped.
        line.peer = "I420ToNV12";
        const bool swapped = route.from == YVU420P;
        peer = [f, w, h, swapped] {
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
        line.peer = "NV12ToI420";
        peer = [f, w, h] {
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
        line.peer = "NV21ToI420";
        peer = [f, w, h] {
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
        line.peer = "NV12ToRGB565";
        peer = [f, w, h] {
            const uint8_t* y = f->source.data();
            libyuv::NV12ToRGB565(y, w, y + size_t(w) * h, w, f->destination.data(), 2 * w, w, h);
        };
    }
    if (peer) {
        benchmark::RegisterBenchmark((k + "/libyuv").c_str(), [peer](benchmark::State& state) {
            for (auto _ : state) {
                peer();
                benchmark::ClobberMemory();
            }
        });
    }
#endif
}

// Keeps the medians of repeated runs while the console shows everything.
class Collector : public benchmark::ConsoleReporter {
public:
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

void writeMarkdown(const char* path) {
    FILE* out = fopen(path, "w");
    if (!out) {
        fprintf(stderr, "cannot write %s\n", path);
        return;
    }
    fprintf(out, "# Benchmarks\n\n");
    fprintf(out,
            "Measured on %s (%s), compiled with %s. Medians of repeated runs, warm "
            "caches; every time is given as a multiple of a memcpy of the route's bytes "
            "moved ((bytes read + bytes written) / 2), timed in the same run. Lower is "
            "faster; the machine is shared and noisy, so compare figures within one run. "
                 "For the row primitives a pixel is a chroma pair; they run on one row that "
                 "stays in cache, as does the memcpy they are compared with.\n\n",
            machine().c_str(), benchmark::CPUInfo::Get().num_cpus == 1 ? "1 core" : "several cores",
            __VERSION__);
    fprintf(out, "![Each route's time as a multiple of memcpy](bench/benchmarks.png)\n\n");
    std::vector<std::string> levels;
    for (const Level& level : kLevels) {
        if (level.needs == 0 || (quillon::availableLevels() & level.needs)) {
            levels.push_back(level.name);
        }
    }
    fprintf(out, "| Route | Size | Best Mpixel/s |");
    for (const auto& l : levels) fprintf(out, " %s × memcpy |", l.c_str());
    fprintf(out, " libyuv × memcpy | libyuv function |\n|---|---|---|");
    for (size_t i = 0; i < levels.size(); ++i) fprintf(out, "---|");
    fprintf(out, "---|---|\n");
    for (const auto& [k, line] : lines()) {
        double best = 0;
        for (const auto& [name, t] : line.levelTime) {
            if (t > 0 && (best == 0 || t < best)) best = t;
        }
        if (best == 0) continue;  // filtered out of this run
        fprintf(out, "| %s | %s | %.0f |", line.route.c_str(), line.size.c_str(),
                line.pixels / best / 1e6);
        for (const auto& l : levels) {
            auto it = line.levelTime.find(l);
            if (it == line.levelTime.end() || line.memcpyTime == 0) {
                fprintf(out, " |");
            } else {
                fprintf(out, " %.2f |", it->second / line.memcpyTime);
            }
        }
        if (line.peerTime > 0 && line.memcpyTime > 0) {
            fprintf(out, " %.2f | %s |\n", line.peerTime / line.memcpyTime, line.peer.c_str());
        } else {
            fprintf(out, " | |\n");
        }
    }
    fclose(out);
}

// Per route at one size: best level and libyuv, as multiples of memcpy.
void writeChartData(const char* path, const char* size) {
    FILE* out = fopen(path, "w");
    if (!out) return;
    fprintf(out, "# route quillon libyuv\n");
    for (const auto& [k, line] : lines()) {
        if (line.size != size || line.memcpyTime == 0) continue;
        double best = 0;
        for (const auto& [name, t] : line.levelTime) {
            if (t > 0 && (best == 0 || t < best)) best = t;
        }
        fprintf(out, "%s %.3f %.3f\n", line.route.c_str(), best / line.memcpyTime,
                line.peerTime > 0 ? line.peerTime / line.memcpyTime : 0.0);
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
    for (const Size& size : kSizes) {
        for (const qbench::Route& route : qbench::routes()) registerRoute(route, size);
    }
    registerKernels();
    Collector collector;
    benchmark::RunSpecifiedBenchmarks(&collector);
    benchmark::Shutdown();
    if (markdown) writeMarkdown(markdown);
    if (chart) writeChartData(chart, "1920x1080");
    return 0;
}
