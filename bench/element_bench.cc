// Speed of the quillonconvert element: the same tiled buffers pushed through
// it and through videoconvert in a GstHarness, each frame pushed and pulled
// back, at 1080p and 4K, warm and cold; beside them the library's own frame
// core called directly on the same buffers, and the element with 4 and 8
// threads. The rows-of-tiles layouts go into NV12 the same three ways. And
// n-threads=0 beside each fixed count from 640x480 to 4K into NV12 and BGRx,
// warm, cold and paced: frames kPace apart as a live stream brings them, so
// that the element's threads have gone to sleep before each one.
//
// Run without arguments it prints Google Benchmark's table; with
// --markdown=FILE it appends the element's section of BENCHMARKS.md to FILE.
#include <benchmark/benchmark.h>
#include <gst/check/gstharness.h>
#include <gst/gst.h>
#include <gst/video/video.h>
#include <stdio.h>
#include <string.h>

#include <chrono>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "band_workers.h"
#include "cache_evict.h"
#include "conversion.h"
#include "core/convert_frame.h"
#include "frames.h"
#include "quillon.h"
#include "quillon_convert.h"

namespace {

using qbench::Span;

// The name goes into every benchmark key and the width and height into the caps, so they must
// describe the same picture. GstVideoInfo works out the rest, such as the padding to whole tiles.
struct Size {
    const char* name;
    int width, height;
};
// Both sizes come back in kThreadSizes and must be spelled alike there: registerAll looks up the
// pipes it has already made by a key that contains this name.
constexpr Size kSizes[] = {{"1920x1080", 1920, 1080}, {"3840x2160", 3840, 2160}};
// The sizes n-threads=0 is measured at, beside each fixed count.
constexpr Size kThreadSizes[] = {{"640x480", 640, 480},
                                 {"1280x720", 1280, 720},
                                 {"1920x1080", 1920, 1080},
                                 {"3840x2160", 3840, 2160}};
// In ascending order, so that the report's search for the best count settles a tie on the fewest
// threads. The markdown text lists these counts in words, so a change here needs one there.
constexpr int kThreadCounts[] = {1, 2, 3, 4, 6, 8};
// These strings serve as caps formats and as the tail of the route name. NV12 shares its route
// with kTargets, so pipes made for that table are found again; BGRx appears only in the thread
// comparison.
constexpr const char* kThreadTargets[] = {"NV12", "BGRx"};

struct Target {
    const char* name;  // as the report shows it
    const char* format;
};
constexpr Target kTargets[] = {{"NV12", "NV12"}, {"I420", "I420"}, {"RGB16", "RGB16"}};

// One layout in three spellings: for the caps string, for GstVideoInfo and for the library. They
// must agree, or the element and the direct call would read the same bytes as different tilings.
struct Layout {
    const char* name;  // GStreamer's
    GstVideoFormat format;
    quillon::FrameFormat core;
};
constexpr Layout kZLayout{"NV12_64Z32", GST_VIDEO_FORMAT_NV12_64Z32,
                          quillon::FrameFormat::kNV12Tiled};
constexpr Layout kRowLayouts[] = {
    {"NV12_16L32S", GST_VIDEO_FORMAT_NV12_16L32S, quillon::FrameFormat::kNV12_16L32S},
    {"NV12_4L4", GST_VIDEO_FORMAT_NV12_4L4, quillon::FrameFormat::kNV12_4L4},
    {"NV12_32L32", GST_VIDEO_FORMAT_NV12_32L32, quillon::FrameFormat::kNV12_32L32},
    {"NV12_8L128", GST_VIDEO_FORMAT_NV12_8L128, quillon::FrameFormat::kNV12_8L128},
};

// In seconds, and with manual time only the timed part counts towards it. The evictions come on
// top, so a cold benchmark takes longer on the clock than this suggests.
constexpr double kColdMinTime = 0.1;
// Paced frames: 120 frames a second, and a fixed count of them, since the
// time between them is not counted.
constexpr auto kPace = std::chrono::microseconds(8333);
// Forty sleeps of 8.333 ms add at least a third of a second to each paced benchmark, none of which
// shows in its reported time.
constexpr int kPacedFrames = 40;

// A harness around one element description, fed one tiled buffer over and
// over. Every output buffer it has handed out is remembered, so that a cold
// frame finds none of the pool's buffers in the caches either.
class Pipe {
public:
    Pipe(const std::string& description, const Size& s, const char* from, const char* to,
         GstBuffer* input)
        : input_(gst_buffer_ref(input)) {
        h_ = gst_harness_new_parse(description.c_str());
        const std::string picture = ",width=" + std::to_string(s.width) + ",height=" +
                                    std::to_string(s.height) + ",framerate=30/1";
        // The first caps describe what is pushed, the second what must come out. Fixing the output
        // format forces a conversion, and since both sides carry the same size and frame rate, no
        // scaling or rate change gets into the timing.
        gst_harness_set_caps_str(h_,
                                 (std::string("video/x-raw,format=") + from +
                                  ",colorimetry=bt601" + picture).c_str(),
                                 (std::string("video/x-raw,format=") + to + picture).c_str());
        // Negotiate and fill the pool before anything is timed.
        for (int i = 0; i < 4; ++i) frame();
    }
    // The harness, the input and the remembered memories are plain references released once here,
    // so a Pipe must not be copied. It is passed around by shared_ptr for that reason.
    ~Pipe() {
        for (const Seen& m : seen_) gst_memory_unref(m.memory);
        gst_harness_teardown(h_);
        gst_buffer_unref(input_);
    }

    // Turns false at the first frame that yields no output and never goes back to true. After
    // construction it tells whether all the warm-up frames came through.
    bool ok() const { return ok_; }

    void frame() {
        // Pushing takes over a reference to the buffer, so each frame gives away a new one and
        // input_ keeps its own for the next push.
        GstBuffer* out = gst_harness_push_and_pull(h_, gst_buffer_ref(input_));
        if (out == nullptr) {
            ok_ = false;
            return;
        }
        // Must come before the unref below, which may hand the buffer back to its pool or free it;
        // until then its memories can still be looked at.
        remember(out);
        gst_buffer_unref(out);
    }

    // The input's spans come first, then those of every output memory seen so far. The list can
    // grow whenever the element hands out a new buffer, so callers should ask again before each
    // eviction instead of keeping an old result.
    std::vector<Span> buffers() const {
        std::vector<Span> spans = spansOf(input_);
        for (const Seen& m : seen_) spans.push_back(m.bytes);
        return spans;
    }

    // Maps the memories one by one because mapping a buffer of several memories as a whole can
    // merge them into a fresh copy, and evicting that would leave the real data cached. A memory
    // that cannot be mapped is left out. The addresses are used after the unmap, so the caller
    // must keep the buffer alive.
    static std::vector<Span> spansOf(GstBuffer* b) {
        std::vector<Span> spans;
        for (guint i = 0; i < gst_buffer_n_memory(b); ++i) {
            GstMemory* m = gst_buffer_peek_memory(b, i);
            GstMapInfo info;
            if (!gst_memory_map(m, &info, GST_MAP_READ)) continue;
            spans.push_back({info.data, info.size});
            gst_memory_unmap(m, &info);
        }
        return spans;
    }

private:
    // Runs inside the timed frame(). Once the pool's buffers are all known it costs a short scan
    // of seen_ for each memory and maps nothing.
    void remember(GstBuffer* out) {
        for (guint i = 0; i < gst_buffer_n_memory(out); ++i) {
            GstMemory* m = gst_buffer_peek_memory(out, i);
            bool known = false;
            // Comparing pointers is enough: seen_ holds a reference to each memory, so its address
            // cannot be reused by a new one while it is listed.
            for (const Seen& seen : seen_) known |= seen.memory == m;
            if (known) continue;
            // System memory stays where it was mapped for as long as it
            // lives, which the reference held here ensures.
            GstMapInfo info;
            if (!gst_memory_map(m, &info, GST_MAP_READ)) continue;
            seen_.push_back({gst_memory_ref(m), {info.data, info.size}});
            gst_memory_unmap(m, &info);
        }
    }

    GstHarness* h_;
    GstBuffer* input_;
    // memory is an owned reference, given up in the destructor, and bytes stays valid only as long
    // as it is held.
    struct Seen {
        GstMemory* memory;
        Span bytes;
    };
    std::vector<Seen> seen_;
    bool ok_ = true;
};

// Plain data without a destructor: whoever fills tiled with randomTiled has to unref it once the
// pipes and direct calls have taken their own references.
struct Frame {
    GstBuffer* tiled = nullptr;
    GstVideoInfo tiledInfo;
};

// Fills in *info and returns a new reference that the caller must release. The generator is seeded
// with the width alone, so a size and format give the same bytes in each run and each time the
// buffer is made, which keeps figures comparable.
GstBuffer* randomTiled(const Size& s, GstVideoFormat format, GstVideoInfo* info) {
    gst_video_info_set_format(info, format, guint(s.width), guint(s.height));
    // Page-aligned, as a decoder's DMA buffer is.
    GstAllocationParams params;
    gst_allocation_params_init(&params);
    // GStreamer takes alignment as a mask, one less than the boundary: 4095 asks for 4096 bytes.
    params.align = 4095;
    GstBuffer* b = gst_buffer_new_allocate(nullptr, info->size, &params);
    GstMapInfo map;
    gst_buffer_map(b, &map, GST_MAP_WRITE);
    std::mt19937 rng(uint32_t(s.width));
    // Fills the whole allocation, including the padding that completes the last tiles.
    for (size_t i = 0; i < map.size; ++i) map.data[i] = uint8_t(rng());
    gst_buffer_unmap(b, &map);
    return b;
}

// The direct call the element's overhead is measured against: the frame core
// on the same tiled buffer, into an NV12 buffer of GStreamer's layout.
class Direct {
public:
    // Takes its own reference to the tiled buffer and keeps both buffers mapped until destruction,
    // so run() times the conversion without any mapping. The frames below point into those
    // mappings. The output gets the same page alignment as the input.
    Direct(GstBuffer* tiled, const GstVideoInfo& in, const Size& s, quillon::FrameFormat from) {
        gst_video_info_set_format(&out_, GST_VIDEO_FORMAT_NV12, guint(s.width), guint(s.height));
        GstAllocationParams params;
        gst_allocation_params_init(&params);
        params.align = 4095;
        outBuffer_ = gst_buffer_new_allocate(nullptr, out_.size, &params);
        tiled_ = gst_buffer_ref(tiled);
        gst_buffer_map(tiled_, &inMap_, GST_MAP_READ);
        gst_buffer_map(outBuffer_, &outMap_, GST_MAP_WRITE);
        src_.format = from;
        dst_.format = quillon::FrameFormat::kNV12;
        src_.width = dst_.width = s.width;
        src_.height = dst_.height = s.height;
        // Two planes on either side: luma, then interleaved chroma.
        for (int p = 0; p < 2; ++p) {
            src_.plane[p].data = inMap_.data + in.offset[p];
            // For a tiled format GStreamer's stride is not a byte count but two packed numbers,
            // tiles across in the low 16 bits and tiles down above them. A stride of 0x0022001E
            // means 30 tiles across and 34 down. The NV12 output is linear, so its stride is
            // passed on in bytes.
            src_.plane[p].tilesPerRow = int32_t(GST_VIDEO_TILE_X_TILES(guint(in.stride[p])));
            src_.plane[p].tileRows = int32_t(GST_VIDEO_TILE_Y_TILES(guint(in.stride[p])));
            dst_.plane[p].data = outMap_.data + out_.offset[p];
            dst_.plane[p].stride = out_.stride[p];
        }
    }
    // The mappings end before the references go, since an unmap needs its buffer alive.
    ~Direct() {
        gst_buffer_unmap(tiled_, &inMap_);
        gst_buffer_unmap(outBuffer_, &outMap_);
        gst_buffer_unref(outBuffer_);
        gst_buffer_unref(tiled_);
    }
    // Any result other than kDone counts as a refusal. registerDirect looks at it once before
    // timing; the timed calls ignore it.
    bool run() { return quillon::convertFrame(src_, dst_, nullptr) == quillon::kDone; }
    std::vector<Span> buffers() const {
        return {{inMap_.data, inMap_.size}, {outMap_.data, outMap_.size}};
    }

private:
    GstVideoInfo out_;
    GstBuffer* tiled_;
    GstBuffer* outBuffer_;
    GstMapInfo inMap_, outMap_;
    quillon::SourceFrame src_;
    quillon::DestFrame dst_;
};

// A copy of the frame's bytes cut into as many slices as threads, on the
// element's own thread pool: how far this machine's memory lets threads
// scale, beside the element's scaling.
class Copy {
public:
    Copy(size_t bytes, int threads) : from_(bytes, 1), to_(bytes, 0), workers_(threads) {}
    void run() { workers_.run(&Copy::slice, this); }
    std::vector<Span> buffers() const { return {{from_.data(), from_.size()}, {to_.data(), to_.size()}}; }

private:
    // Static with a void* so that it can be handed to the workers as a plain function; self is the
    // Copy that run() passed.
    static void slice(void* self, int band) {
        Copy* c = static_cast<Copy*>(self);
        const size_t n = c->workers_.bands(), bytes = c->from_.size();
        // Slices of whole cache lines.
        const size_t per = (bytes / n + 63) / 64 * 64;
        // Rounding up can put a late band past the end: 100 bytes in 4 bands give per = 64, and
        // band 2 would start at 128. Clamped to 100 it copies nothing, and the unsigned
        // subtraction below cannot wrap.
        const size_t first = std::min(bytes, per * size_t(band));
        const size_t count = std::min(bytes - first, per);
        memcpy(c->to_.data() + first, c->from_.data() + first, count);
    }
    qbench::Buffer from_, to_;
    qgst::BandWorkers workers_;
};

// fn and spans are captured by value because the benchmark runs long after registerAll has
// returned; the shared_ptr inside them keeps the pipe or buffers alive until then. name must be a
// key(), since the report finds the result by it. spans is not used for a warm benchmark.
template <typename Fn, typename SpansFn>
void registerCall(const std::string& name, bool cold, Fn fn, SpansFn spans) {
    benchmark::internal::Benchmark* b;
    if (cold) {
        b = benchmark::RegisterBenchmark(name.c_str(), [fn, spans](benchmark::State& state) {
            for (auto _ : state) {
                // Asked for anew in each iteration, as the last frame may have come in a buffer
                // not seen before. This and the eviction stay outside the timed stretch.
                const std::vector<Span> s = spans();
                qbench::evictFromCaches(s.data(), s.size());
                const auto start = std::chrono::steady_clock::now();
                fn();
                // Comes before the clock is read, so that the compiler cannot leave the frame's
                // stores until after stop.
                benchmark::ClobberMemory();
                const auto stop = std::chrono::steady_clock::now();
                state.SetIterationTime(std::chrono::duration<double>(stop - start).count());
            }
        });
        b->UseManualTime()->MinTime(kColdMinTime);
    } else {
        b = benchmark::RegisterBenchmark(name.c_str(), [fn](benchmark::State& state) {
            for (auto _ : state) {
                fn();
                benchmark::ClobberMemory();
            }
        });
    }
    b->Unit(benchmark::kMillisecond);
}

// Like the cold case it reports only the time of fn(), but it evicts nothing: the caches are as
// the sleep left them. The sleep comes before the frame, so the first one is paced too.
template <typename Fn>
void registerPaced(const std::string& name, Fn fn) {
    benchmark::RegisterBenchmark(name.c_str(),
                                 [fn](benchmark::State& state) {
                                     for (auto _ : state) {
                                         std::this_thread::sleep_for(kPace);
                                         const auto start = std::chrono::steady_clock::now();
                                         fn();
                                         benchmark::ClobberMemory();
                                         const auto stop = std::chrono::steady_clock::now();
                                         state.SetIterationTime(
                                             std::chrono::duration<double>(stop - start).count());
                                     }
                                 })
        ->UseManualTime()
        ->Iterations(kPacedFrames)
        ->Unit(benchmark::kMillisecond);
}

// Seconds per frame by benchmark key. The Collector fills it during the run and at() reads it for
// the report.
std::map<std::string, double>& medians() {
    static std::map<std::string, double> all;
    return all;
}

std::vector<std::shared_ptr<Pipe>>& pipes() {
    static std::vector<std::shared_ptr<Pipe>> all;
    return all;
}

std::vector<std::shared_ptr<Direct>>& directs() {
    static std::vector<std::shared_ptr<Direct>> all;
    return all;
}

std::vector<std::shared_ptr<Copy>>& copies() {
    static std::vector<std::shared_ptr<Copy>> all;
    return all;
}

// Gives for example "NV12_64Z32_to_NV12/1920x1080/cold/quillonconvert-4". Registration and report
// build the string separately, and a mismatch raises no error: it only leaves a cell empty.
std::string key(const std::string& route, const Size& s, const char* caches,
                const std::string& who) {
    return route + "/" + s.name + "/" + caches + "/" + who;
}

// A string literal as third argument still picks the overload above, because turning an array into
// a pointer ranks better than turning a pointer into bool.
std::string key(const std::string& route, const Size& s, bool cold, const std::string& who) {
    return key(route, s, cold ? "cold" : "warm", who);
}

// The element on n-threads=threads, as the benchmarks name it.
std::string elementOn(int threads) {
    // One thread gets the bare name, and 4 gives "quillonconvert-4", matching what registerAll
    // writes out for the main tables. That match lets the thread comparison reuse those pipes and
    // their figures.
    return threads == 1   ? std::string("quillonconvert")
           : threads == 0 ? std::string("quillonconvert-auto")
                          : "quillonconvert-" + std::to_string(threads);
}

// The pipes timed warm and cold, by their warm key.
std::map<std::string, std::shared_ptr<Pipe>>& registered() {
    // Holds only pipes that gave frames. One that failed is not found here, so the thread
    // comparison tries to build it again.
    static std::map<std::string, std::shared_ptr<Pipe>> all;
    return all;
}

// One pipe, timed warm and cold, and paced where asked.
void registerPipe(const std::string& route, const Size& s, const std::string& who,
                  const std::string& description, const char* from, const char* to,
                  GstBuffer* tiled, bool paced = false) {
    // The constructor already pushes its warm-up frames, so a route the element cannot negotiate
    // shows up here. It is reported and left out, and its cells in the tables stay empty.
    auto pipe = std::make_shared<Pipe>(description, s, from, to, tiled);
    if (!pipe->ok()) {
        fprintf(stderr, "%s %s %s: the pipeline gave no frame\n", route.c_str(), s.name, who.c_str());
        return;
    }
    pipes().push_back(pipe);
    registered()[key(route, s, false, who)] = pipe;
    // Warm and cold share one pipe, and with it the list of output memories to evict.
    for (const bool cold : {false, true})
        registerCall(key(route, s, cold, who), cold, [pipe] { pipe->frame(); },
                     [pipe] { return pipe->buffers(); });
    if (paced) registerPaced(key(route, s, "paced", who), [pipe] { pipe->frame(); });
}

// The direct call on a frame, timed warm and cold.
void registerDirect(const std::string& route, const Size& s, const Frame& f,
                    quillon::FrameFormat from) {
    auto direct = std::make_shared<Direct>(f.tiled, f.tiledInfo, s, from);
    if (!direct->run()) fprintf(stderr, "%s: the direct call refused\n", route.c_str());
    directs().push_back(direct);
    for (const bool cold : {false, true})
        registerCall(key(route, s, cold, "direct"), cold, [direct] { direct->run(); },
                     [direct] { return direct->buffers(); });
}

// Builds every pipe and buffer before the first benchmark runs, and they stay in memory together.
// A benchmark filter therefore cuts down what is timed, not what is set up.
void registerAll() {
    const char* z = kZLayout.name;
    for (const Size& s : kSizes) {
        Frame f;
        f.tiled = randomTiled(s, kZLayout.format, &f.tiledInfo);
        for (const Target& t : kTargets) {
            const std::string route = std::string("NV12_64Z32_to_") + t.name;
            registerPipe(route, s, "quillonconvert", "quillonconvert n-threads=1", z, t.format,
                         f.tiled);
            registerPipe(route, s, "videoconvert", "videoconvert n-threads=1", z, t.format, f.tiled);
            // Only this target gets the extra run without dithering, and the report prints the
            // extra row only where such a figure exists.
            if (strcmp(t.name, "RGB16") == 0)
                registerPipe(route, s, "videoconvert-nodither", "videoconvert n-threads=1 dither=none",
                             z, t.format, f.tiled);
        }
        const std::string route = "NV12_64Z32_to_NV12";
        registerPipe(route, s, "quillonconvert-4", "quillonconvert n-threads=4", z, "NV12", f.tiled);
        registerPipe(route, s, "quillonconvert-8", "quillonconvert n-threads=8", z, "NV12", f.tiled);
        registerDirect(route, s, f, kZLayout.core);
        // The copy moves as many bytes as the tiled frame has, so its scaling from 1 to 4 threads
        // can be set beside the element's.
        for (const int threads : {1, 4}) {
            auto copy = std::make_shared<Copy>(f.tiledInfo.size, threads);
            copies().push_back(copy);
            for (const bool cold : {false, true})
                registerCall(key(route, s, cold, "memcpy-" + std::to_string(threads)), cold,
                             [copy] { copy->run(); }, [copy] { return copy->buffers(); });
        }
        // The pipes and the direct call hold their own references.
        gst_buffer_unref(f.tiled);
        for (const Layout& l : kRowLayouts) {
            Frame rows;
            rows.tiled = randomTiled(s, l.format, &rows.tiledInfo);
            const std::string to = std::string(l.name) + "_to_NV12";
            registerPipe(to, s, "quillonconvert", "quillonconvert n-threads=1", l.name, "NV12",
                         rows.tiled);
            registerPipe(to, s, "videoconvert", "videoconvert n-threads=1", l.name, "NV12",
                         rows.tiled);
            registerDirect(to, s, rows, l.core);
            gst_buffer_unref(rows.tiled);
        }
    }
    // n-threads=0 beside every fixed count, at the common sizes; the pipes
    // the tables above time warm and cold are only paced here.
    for (const Size& s : kThreadSizes) {
        Frame f;
        f.tiled = randomTiled(s, kZLayout.format, &f.tiledInfo);
        for (const char* to : kThreadTargets) {
            const std::string route = std::string("NV12_64Z32_to_") + to;
            std::vector<int> counts(std::begin(kThreadCounts), std::end(kThreadCounts));
            // Added here and not to kThreadCounts, because the report picks the best fixed count
            // from that array and 0 must not compete.
            counts.push_back(0);
            for (const int threads : counts) {
                const std::string who = elementOn(threads);
                const std::string description =
                    "quillonconvert n-threads=" + std::to_string(threads);
                // At 1920x1080 into NV12 the counts 1, 4 and 8 are found, while 2, 3, 6 and 0 need
                // new pipes; at 640x480, or into BGRx, all seven are new. A pipe found here keeps
                // feeding its own input, whose bytes equal f.tiled because size and format are the
                // same.
                auto known = registered().find(key(route, s, false, who));
                if (known == registered().end()) {
                    registerPipe(route, s, who, description, z, to, f.tiled, true);
                } else {
                    std::shared_ptr<Pipe> pipe = known->second;
                    registerPaced(key(route, s, "paced", who), [pipe] { pipe->frame(); });
                }
            }
        }
        gst_buffer_unref(f.tiled);
    }
}

class Collector : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& run : runs) {
            // With repetitions only the median is kept, not the mean, the deviation or the single
            // runs. Without them there is no median, and single_ lets the plain run stand in.
            if (run.aggregate_name != "median" && !(run.run_type == Run::RT_Iteration && single_))
                continue;
            // function_name is the key as registered, without the suffixes such as "/manual_time"
            // that the printed name carries. The adjusted time is in the benchmark's unit, so 2.5
            // ms is divided by 1000 and stored as 0.0025 s.
            medians()[run.run_name.function_name] =
                run.GetAdjustedRealTime() / benchmark::GetTimeUnitMultiplier(run.time_unit);
        }
        ConsoleReporter::ReportRuns(runs);
    }
    bool single_ = false;  // no repetitions asked: take each run as it is
};

// Returns 0 for a benchmark that was not run or not registered. The formatting helpers turn that
// into an empty cell.
double at(const std::string& k) {
    auto it = medians().find(k);
    return it == medians().end() ? 0 : it->second;
}

// Takes seconds: 0.00125 becomes "1.250".
std::string ms(double seconds) {
    if (seconds <= 0) return "";
    char text[32];
    snprintf(text, sizeof text, "%.3f", seconds * 1e3);
    return text;
}

// How many times longer a takes than b, so the slower contender goes first: 0.012 and 0.004 give
// "3.0". format must hold exactly one conversion for a double.
std::string ratio(double a, double b, const char* format = "%.1f") {
    if (a <= 0 || b <= 0) return "";
    char text[32];
    snprintf(text, sizeof text, format, a / b);
    return text;
}

// Appends, so a second run adds a second section after the first. The tables have fixed rows, and
// whatever was filtered out of the run leaves blanks in them. Call it only after the benchmarks
// have finished, as it reads medians().
void writeMarkdown(const char* path) {
    FILE* out = fopen(path, "a");
    if (!out) {
        fprintf(stderr, "cannot append to %s\n", path);
        return;
    }
    fprintf(out,
            "\n## The GStreamer element\n\n"
            "`quillonconvert` and `videoconvert` (%s, each with n-threads=1 and "
            "otherwise its defaults, so videoconvert dithers RGB16 unless told `dither=none`) "
            "in a GstHarness, fed the same page-aligned NV12_64Z32 buffer: the time from "
            "pushing a frame to pulling its output, per frame, in milliseconds (medians). "
            "Cold, every cache line of the input and of every buffer the element's pool has "
            "handed out is evicted before each frame. The direct call is the library's frame "
            "core on the same input into a buffer of GStreamer's NV12 layout, without "
            "GStreamer.\n\n",
            gst_version_string());
    fprintf(out, "| Route | Size | Caches | quillonconvert ms | videoconvert ms | × faster |\n"
                 "|---|---|---|---|---|---|\n");
    for (const Target& t : kTargets)
        for (const Size& s : kSizes)
            for (const bool cold : {false, true}) {
                const std::string route = std::string("NV12_64Z32_to_") + t.name;
                const double q = at(key(route, s, cold, "quillonconvert"));
                const double v = at(key(route, s, cold, "videoconvert"));
                fprintf(out, "| NV12_64Z32 → %s | %s | %s | %s | %s | %s |\n", t.name, s.name,
                        cold ? "cold" : "warm", ms(q).c_str(), ms(v).c_str(), ratio(v, q).c_str());
                const double nd = at(key(route, s, cold, "videoconvert-nodither"));
                if (nd > 0)
                    fprintf(out, "| NV12_64Z32 → %s, videoconvert dither=none | %s | %s | %s | %s | %s |\n",
                            t.name, s.name, cold ? "cold" : "warm", ms(q).c_str(), ms(nd).c_str(),
                            ratio(nd, q).c_str());
            }
    fprintf(out, "\nThe rows-of-tiles layouts into NV12, fed the same way: the element, "
                 "videoconvert and the direct call on the same frame.\n\n"
                 "| Route | Size | Caches | direct call ms | quillonconvert ms | videoconvert ms | "
                 "× faster |\n"
                 "|---|---|---|---|---|---|---|\n");
    for (const Layout& l : kRowLayouts)
        for (const Size& s : kSizes)
            for (const bool cold : {false, true}) {
                const std::string route = std::string(l.name) + "_to_NV12";
                const double d = at(key(route, s, cold, "direct"));
                const double q = at(key(route, s, cold, "quillonconvert"));
                const double v = at(key(route, s, cold, "videoconvert"));
                fprintf(out, "| %s → NV12 | %s | %s | %s | %s | %s | %s |\n", l.name, s.name,
                        cold ? "cold" : "warm", ms(d).c_str(), ms(q).c_str(), ms(v).c_str(),
                        ratio(v, q).c_str());
            }
    fprintf(out, "\nThe element's own cost and its threads, NV12_64Z32 → NV12. The last column "
                 "is a memcpy of the tiled frame's bytes cut the same way on the same threads: "
                 "how far this machine's memory lets 4 threads go. Its other work shares the "
                 "cores and the memory, so thread figures vary from run to run.\n\n"
                 "| Size | Caches | direct call ms | element ms | element over direct | "
                 "n-threads=4 ms | 1 thread ÷ 4 threads | n-threads=8 ms | 1 thread ÷ 8 threads | "
                 "memcpy ÷ memcpy on 4 threads |\n"
                 "|---|---|---|---|---|---|---|---|---|---|\n");
    for (const Size& s : kSizes)
        for (const bool cold : {false, true}) {
            const std::string route = "NV12_64Z32_to_NV12";
            const double d = at(key(route, s, cold, "direct"));
            const double e = at(key(route, s, cold, "quillonconvert"));
            const double four = at(key(route, s, cold, "quillonconvert-4"));
            const double eight = at(key(route, s, cold, "quillonconvert-8"));
            std::string over;
            // The element's extra time as a signed share of the direct call: 4.1 ms against 4.0 ms
            // gives "+2.5%". Without both figures the cell stays empty.
            if (d > 0 && e > 0) {
                char text[32];
                snprintf(text, sizeof text, "%+.1f%%", (e / d - 1) * 100);
                over = text;
            }
            fprintf(out, "| %s | %s | %s | %s | %s | %s | %s | %s | %s | %s |\n", s.name,
                    cold ? "cold" : "warm", ms(d).c_str(), ms(e).c_str(), over.c_str(),
                    ms(four).c_str(), ratio(e, four, "%.2f").c_str(), ms(eight).c_str(),
                    ratio(e, eight, "%.2f").c_str(),
                    ratio(at(key(route, s, cold, "memcpy-1")), at(key(route, s, cold, "memcpy-4")),
                          "%.2f").c_str());
        }
    fprintf(out, "\nn-threads=0 beside fixed counts: the element on NV12_64Z32 frames into NV12 "
                 "and BGRx, per frame in milliseconds, warm, cold and paced (%d frames %.1f ms "
                 "apart, so that the element's threads sleep between them, as in a live stream). "
                 "The best fixed count is the fastest of 1, 2, 3, 4, 6 and 8; %u processors "
                 "here.\n\n",
            kPacedFrames, std::chrono::duration<double, std::milli>(kPace).count(),
            g_get_num_processors());
    fprintf(out, "| Route | Size | Caches | 1 thread ms | best fixed | best ms | n-threads=0 | "
                 "n-threads=0 ms | over best | over 1 thread |\n"
                 "|---|---|---|---|---|---|---|---|---|---|\n");
    for (const char* to : kThreadTargets)
        for (const Size& s : kThreadSizes)
            for (const char* caches : {"warm", "cold", "paced"}) {
                const std::string route = std::string("NV12_64Z32_to_") + to;
                int best = 0;
                // Holds seconds, like every value from at(); ms() converts it when the row is
                // printed. Zero means that no count has been measured yet.
                double bestMs = 0;
                for (const int threads : kThreadCounts) {
                    const double t = at(key(route, s, caches, elementOn(threads)));
                    // Counts without a figure are skipped, or their 0 would win. If none has one,
                    // best stays 0 and is printed as such.
                    if (t > 0 && (bestMs == 0 || t < bestMs)) {
                        best = threads;
                        bestMs = t;
                    }
                }
                const double one = at(key(route, s, caches, elementOn(1)));
                const double automatic = at(key(route, s, caches, elementOn(0)));
                GstVideoInfo info;
                gst_video_info_set_format(&info, gst_video_format_from_string(to), guint(s.width),
                                          guint(s.height));
                // The thread count shown for n-threads=0 is worked out here from the output
                // format, the output frame's size in bytes and the number of processors; it is not
                // read back from the pipe that was timed.
                const int chosen =
                    qgst::automaticThreads(qgst::formatOf(GST_VIDEO_INFO_FORMAT(&info)),
                                           GST_VIDEO_INFO_SIZE(&info), int(g_get_num_processors()));
                // a is the measured time and b the one it is held against: 5 ms over 4 ms gives
                // "+25.0%", and a minus sign means a was faster.
                auto over = [](double a, double b) {
                    if (a <= 0 || b <= 0) return std::string();
                    char text[32];
                    snprintf(text, sizeof text, "%+.1f%%", (a / b - 1) * 100);
                    return std::string(text);
                };
                fprintf(out,
                        "| NV12_64Z32 → %s | %s | %s | %s | %d | %s | %d | %s | %s | %s |\n", to,
                        s.name, caches, ms(one).c_str(), best, ms(bestMs).c_str(),
                        chosen, ms(automatic).c_str(), over(automatic, bestMs).c_str(),
                        over(automatic, one).c_str());
            }
    fclose(out);
}

}  // namespace

int main(int argc, char** argv) {
    const char* markdown = nullptr;
    std::vector<char*> rest;
    // Starts at 0 because Google Benchmark expects the program's name first in the list it is
    // given. If --markdown= appears more than once, the last one counts.
    for (int i = 0; i < argc; ++i) {
        if (strncmp(argv[i], "--markdown=", 11) == 0) markdown = argv[i] + 11;
        else rest.push_back(argv[i]);
    }
    gst_init(nullptr, nullptr);
    // Makes the element known by name inside this process without a plugin file, so it has to come
    // before registerAll, which builds the pipelines from text. With no rank it is used only where
    // a description names it.
    gst_element_register(nullptr, "quillonconvert", GST_RANK_NONE, GST_TYPE_QUILLON_CONVERT);
    int restCount = int(rest.size());
    benchmark::Initialize(&restCount, rest.data());
    if (!qbench::evictionWorks())
        fprintf(stderr, "no cache eviction on this processor: cold figures are warm ones\n");
    registerAll();
    Collector collector;
    collector.single_ = true;
    for (char* a : rest) collector.single_ &= strncmp(a, "--benchmark_repetitions", 23) != 0;
    // The collector replaces the console reporter and still prints the usual table, as it passes
    // each batch of runs on to its base class.
    benchmark::RunSpecifiedBenchmarks(&collector);
    benchmark::Shutdown();
    if (markdown) writeMarkdown(markdown);
    pipes().clear();
    directs().clear();
    copies().clear();
    gst_deinit();
    return 0;
}
