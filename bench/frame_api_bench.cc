// The frame API's calls at 1920 x 1080 beside a direct call of the core on
// the same frames (what the API's checks cost a frame) and, where it is
// installed, libyuv's function for the same conversion. Frames are placed
// by quillon_frame_fill, in page-aligned buffers, with warm caches.
//
//   build/release/bench/frame_api_bench [--markdown=FILE] [benchmark flags]
//
// With --markdown=FILE it appends the frame API's section of BENCHMARKS.md
// to FILE (scripts/bench.sh runs it so).
#include <benchmark/benchmark.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "core/convert_frame.h"
#include "quillon.h"
#include "quillon/frame.h"

#if defined(QUILLON_HAVE_LIBYUV)
#include <libyuv/convert.h>
#include <libyuv/convert_argb.h>
#include <libyuv/convert_from.h>
#endif

namespace {

constexpr int kWidth = 1920, kHeight = 1080;

// Owns one page-aligned block. aligned_alloc wants a size that is a multiple of the alignment, so
// the request is rounded up to whole 4096-byte pages: 3,110,400 bytes become 760 pages, 3,112,960
// bytes. A copied Buffer would free the same block twice, so it is held through a unique_ptr.
struct Buffer {
    uint8_t* data;
    explicit Buffer(int64_t size)
        : data(static_cast<uint8_t*>(aligned_alloc(4096, size_t((size + 4095) / 4096 * 4096)))) {
        // Writing every requested byte brings the pages in before anything is timed. 131 * 4096 is
        // a multiple of 256, so the first term alone would repeat on each page; i / 4096 shifts
        // the pattern by one per page (byte 0 is 0, byte 4096 is 1).
        for (int64_t i = 0; i < size; ++i) data[i] = uint8_t(i * 131 + i / 4096);
    }
    ~Buffer() { free(data); }
};

// The planes of frame point into bytes. The block is on the heap, so moving a Frame leaves those
// pointers valid, while a plain copy of frame borrows the memory without owning it.
struct Frame {
    QuillonFrame frame{};
    std::unique_ptr<Buffer> bytes;
};

Frame placed(int32_t layout) {
    Frame f;
    int64_t size = 0;
    // Filled twice: this call has no memory yet and is made for the size, and the one below places
    // the planes in a buffer of that size.
    if (quillon_frame_fill(&f.frame, QuillonLayout(layout), kWidth, kHeight, nullptr, &size) != 0)
        abort();
    f.bytes = std::make_unique<Buffer>(size);
    quillon_frame_fill(&f.frame, QuillonLayout(layout), kWidth, kHeight, f.bytes->data, &size);
    return f;
}

// The core's view of a placed frame: the API's own reading of it, written
// out for the layouts measured here.
template <typename View, typename Byte>
View viewOf(const QuillonFrame& f) {
    View v;
    switch (f.layout) {
        case QUILLON_LAYOUT_NV12:
            v.format = quillon::FrameFormat::kNV12;
            break;
        case QUILLON_LAYOUT_I420:
            v.format = quillon::FrameFormat::kI420;
            break;
        case QUILLON_LAYOUT_RGB565:
            v.format = quillon::FrameFormat::kRGB16;
            break;
        case QUILLON_LAYOUT_BGRX:
            v.format = quillon::FrameFormat::kBGRx;
            break;
        case QUILLON_LAYOUT_NV12_64Z32:
            v.format = quillon::FrameFormat::kNV12Tiled;
            break;
        case QUILLON_LAYOUT_NV12_16L32S:
            v.format = quillon::FrameFormat::kNV12_16L32S;
            break;
        default:
            // A route with a layout not listed above stops the program while it is being
            // registered, before any benchmark runs.
            abort();
    }
    v.width = f.width;
    v.height = f.height;
    quillon::TileShape luma{}, chroma{};
    const bool tiled = quillon::tileShapesOf(v.format, &luma, &chroma);
    // All three plane slots are copied whatever the layout; tile counts are set only for the first
    // two, since there is one shape for luma and one for chroma.
    for (int i = 0; i < 3; ++i) {
        v.plane[i].data = static_cast<Byte*>(f.plane[i].data);
        v.plane[i].stride = f.plane[i].stride;
        if (tiled && i < 2) {
            const quillon::TileShape t = i == 0 ? luma : chroma;
            // Both divisions truncate, so stride and rows must be whole multiples of the tile's
            // size. A stride of 1920 over tiles 64 wide gives 30 tiles per row.
            v.plane[i].tilesPerRow = int32_t(f.plane[i].stride / t.width);
            v.plane[i].tileRows = int32_t(f.plane[i].rows / t.rows);
        }
    }
    return v;
}

struct Route {
    const char* name;
    int32_t from, to;
    const char* libyuv;  // the peer's function, where it has one
};

// Drives both the registration and the report, which find each other's results by name, so names
// must be unique. The last field is only the text printed in the report; the function actually
// called is chosen in libyuvCall, and the two have to be changed together.
const Route kRoutes[] = {
    {"NV12_64Z32ToNV12", QUILLON_LAYOUT_NV12_64Z32, QUILLON_LAYOUT_NV12, ""},
    {"NV12_64Z32ToI420", QUILLON_LAYOUT_NV12_64Z32, QUILLON_LAYOUT_I420, ""},
    {"NV12_16L32SToNV12", QUILLON_LAYOUT_NV12_16L32S, QUILLON_LAYOUT_NV12, "MM21ToNV12"},
    {"NV12ToI420", QUILLON_LAYOUT_NV12, QUILLON_LAYOUT_I420, "NV12ToI420"},
    {"I420ToNV12", QUILLON_LAYOUT_I420, QUILLON_LAYOUT_NV12, "I420ToNV12"},
    {"NV12ToRGB565", QUILLON_LAYOUT_NV12, QUILLON_LAYOUT_RGB565, "NV12ToRGB565"},
    // libyuv's ARGB is B, G, R, A in memory.
    {"NV12ToBGRX", QUILLON_LAYOUT_NV12, QUILLON_LAYOUT_BGRX, "NV12ToARGB"},
    {"NV12_64Z32ToBGRX", QUILLON_LAYOUT_NV12_64Z32, QUILLON_LAYOUT_BGRX, ""},
};

// Keeps the frames' memory alive until the program ends: the benchmarks run long after
// registerRoute has returned and hold only copies of the plane pointers.
std::vector<std::unique_ptr<Frame>>& frames() {
    static std::vector<std::unique_ptr<Frame>> all;
    return all;
}

// libyuv's function for the same route on the same frames, or none.
std::function<void()> libyuvCall(const Route& r, const QuillonFrame& s, const QuillonFrame& d) {
#if defined(QUILLON_HAVE_LIBYUV)
    const auto p = [](const QuillonFrame& f, int i) {
        return static_cast<uint8_t*>(f.plane[i].data);
    };
    const auto n = [](const QuillonFrame& f, int i) { return int(f.plane[i].stride); };
    if (r.from == QUILLON_LAYOUT_NV12 && r.to == QUILLON_LAYOUT_I420) {
        // Capturing by value copies the two QuillonFrame structs, not the references, so the call
        // outlives the caller's locals.
        return [=] {
            libyuv::NV12ToI420(p(s, 0), n(s, 0), p(s, 1), n(s, 1), p(d, 0), n(d, 0), p(d, 1),
                               n(d, 1), p(d, 2), n(d, 2), kWidth, kHeight);
        };
    }
    if (r.from == QUILLON_LAYOUT_I420 && r.to == QUILLON_LAYOUT_NV12) {
        return [=] {
            libyuv::I420ToNV12(p(s, 0), n(s, 0), p(s, 1), n(s, 1), p(s, 2), n(s, 2), p(d, 0),
                               n(d, 0), p(d, 1), n(d, 1), kWidth, kHeight);
        };
    }
    // MM21: libyuv takes the tiled planes' bytes per row as their strides.
    if (r.from == QUILLON_LAYOUT_NV12_16L32S && r.to == QUILLON_LAYOUT_NV12) {
        return [=] {
            libyuv::MM21ToNV12(p(s, 0), n(s, 0), p(s, 1), n(s, 1), p(d, 0), n(d, 0), p(d, 1),
                               n(d, 1), kWidth, kHeight);
        };
    }
    if (r.from == QUILLON_LAYOUT_NV12 && r.to == QUILLON_LAYOUT_RGB565) {
        return [=] {
            libyuv::NV12ToRGB565(p(s, 0), n(s, 0), p(s, 1), n(s, 1), p(d, 0), n(d, 0), kWidth,
                                 kHeight);
        };
    }
    if (r.from == QUILLON_LAYOUT_NV12 && r.to == QUILLON_LAYOUT_BGRX) {
        return [=] {
            libyuv::NV12ToARGB(p(s, 0), n(s, 0), p(s, 1), n(s, 1), p(d, 0), n(d, 0), kWidth,
                               kHeight);
        };
    }
#else
    (void)r, (void)s, (void)d;
#endif
    // An empty function tests false in registerRoute, which then adds no libyuv benchmark for the
    // route.
    return nullptr;
}

void registerRoute(const Route& r) {
    frames().push_back(std::make_unique<Frame>(placed(r.from)));
    const QuillonFrame src = frames().back()->frame;
    frames().push_back(std::make_unique<Frame>(placed(r.to)));
    const QuillonFrame dst = frames().back()->frame;
    const std::string name = std::string(r.name) + "/1920x1080/";
    // Throughput counts the pixels written, by the destination's bytes per pixel: 3,110,400 for
    // the 4:2:0 layouts, 4,147,200 for RGB565 and 8,294,400 for BGRX.
    const double bytes = double(kWidth) * kHeight *
                         (r.to == QUILLON_LAYOUT_RGB565 ? 2
                          : r.to == QUILLON_LAYOUT_BGRX ? 4
                                                        : 1.5);
    const auto add = [&](const std::string& who, std::function<void()> call) {
        // The outer lambda is used only during registration and may capture by reference; this one
        // runs later and must own its copies of call and bytes.
        benchmark::RegisterBenchmark((name + who).c_str(), [call, bytes](benchmark::State& state) {
            for (auto _ : state) {
                call();
                benchmark::ClobberMemory();
            }
            state.SetBytesProcessed(int64_t(bytes * double(state.iterations())));
        });
    };
    // A failed conversion aborts, so its time never reaches the results.
    add("api", [src, dst] {
        if (quillon_convert(&src, &dst) != 0) abort();
    });
    // Static because the core's benchmarks keep a pointer to the table after this function
    // returns. All routes share the one array, and the pointer to pass on is the one the fill
    // returns.
    static unsigned char entries[kQuillonClipTableEntries];
    const unsigned char* table = quillonFillClipTable(entries);
    // The views are built once, outside the timed loop, so the core's time holds the conversion
    // alone.
    const quillon::SourceFrame s = viewOf<quillon::SourceFrame, const uint8_t>(src);
    const quillon::DestFrame d = viewOf<quillon::DestFrame, uint8_t>(dst);
    add("core", [s, d, table] {
        if (quillon::convertFrame(s, d, table) != quillon::kDone) abort();
    });
    if (std::function<void()> peer = libyuvCall(r, src, dst)) add("libyuv", peer);
}

// Seconds per call, by name: the median where runs are repeated.
std::map<std::string, double>& times() {
    static std::map<std::string, double> all;
    return all;
}

class Collector : public benchmark::ConsoleReporter {
public:
    // With repetitions the single runs are stored first and the median, reported after them,
    // overwrites them; other aggregates such as the mean are skipped.
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& run : runs) {
            if (run.run_type == Run::RT_Aggregate && run.aggregate_name != "median") continue;
            // The adjusted time is per iteration in the run's own unit; 250,000 ns divided by 1e9
            // is stored as 0.00025 s. function_name leaves out suffixes such as the repetition
            // count, so writeMarkdown's lookup matches.
            times()[run.run_name.function_name] =
                run.GetAdjustedRealTime() / benchmark::GetTimeUnitMultiplier(run.time_unit);
        }
        ConsoleReporter::ReportRuns(runs);
    }
};

// Zero stands for "not measured" and gives an empty cell. The format must take exactly one double.
std::string cell(double value, const char* format) {
    if (value <= 0) return "";
    char text[32];
    snprintf(text, sizeof text, format, value);
    return text;
}

// How much longer a takes than b, in percent (negative: shorter).
std::string percent(double a, double b) {
    if (a <= 0 || b <= 0) return "";
    char text[32];
    snprintf(text, sizeof text, "%+.1f%%", 100 * (a / b - 1));
    return text;
}

void writeMarkdown(const char* path) {
    FILE* out = fopen(path, "a");
    if (out == nullptr) {
        fprintf(stderr, "cannot append to %s\n", path);
        return;
    }
    fprintf(out,
            "\n## The frame API\n\n"
            "`quillon_convert` of libquillon-frame (`bench/frame_api_bench.cc`) on 1920 x 1080 "
            "frames placed by `quillon_frame_fill`, warm caches, beside the core's "
            "`convertFrame` called directly on the same frames (the API's checks and its "
            "call through the shared object) and libyuv's function for the same conversion, "
            "in microseconds a frame (medians).\n\n"
            "| Route | API µs | core µs | API over core | libyuv | libyuv µs | libyuv ÷ API |\n"
            "|---|---|---|---|---|---|---|\n");
    for (const Route& r : kRoutes) {
        const std::string name = std::string(r.name) + "/1920x1080/";
        const auto at = [&](const char* who) {
            const auto it = times().find(name + who);
            // A benchmark that was filtered out or never registered reads as 0, which the helpers
            // print as blank.
            return it == times().end() ? 0.0 : it->second;
        };
        const double api = at("api"), core = at("core"), peer = at("libyuv");
        // Seconds become microseconds here. The last column is above 1 where the API is faster:
        // 300 µs for libyuv against 200 µs gives 1.50.
        fprintf(out, "| %s | %s | %s | %s | %s | %s | %s |\n", r.name,
                cell(api * 1e6, "%.1f").c_str(), cell(core * 1e6, "%.1f").c_str(),
                percent(api, core).c_str(), peer > 0 ? r.libyuv : "",
                cell(peer * 1e6, "%.1f").c_str(), api > 0 ? cell(peer / api, "%.2f").c_str() : "");
    }
    fclose(out);
}

}  // namespace

int main(int argc, char** argv) {
    const char* markdown = nullptr;
    std::vector<char*> rest;
    // Our own flag is taken out before the benchmark library parses the rest; argv[0] stays in
    // front, where Initialize expects the program's name. If the flag is repeated, the last one
    // wins.
    for (int i = 0; i < argc; ++i) {
        if (strncmp(argv[i], "--markdown=", 11) == 0) {
            markdown = argv[i] + 11;
        } else {
            rest.push_back(argv[i]);
        }
    }
    int count = int(rest.size());
    benchmark::Initialize(&count, rest.data());
    for (const Route& r : kRoutes) registerRoute(r);
    Collector collector;
    benchmark::RunSpecifiedBenchmarks(&collector);
    benchmark::Shutdown();
    // Has to follow the run, since the report is read from the times the collector stored.
    if (markdown != nullptr) writeMarkdown(markdown);
    return 0;
}
