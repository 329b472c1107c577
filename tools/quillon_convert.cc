// quillon-convert: converts raw frame dumps between the library's layouts and
// to PNG pictures, describes layouts, and writes a built-in test picture.
// Every conversion goes through the library's exported routes; this program
// only reads and lays out files.
#include <errno.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "frame_pool.h"
#include "frame_reader.h"
#include "failure.h"
#include "layouts.h"
#include "output_file.h"
#include "output_names.h"
#include "png_writer.h"
#include "quillon.h"
#include "routes.h"
#include "sample.h"
#include "tile_picture.h"
#include "y4m.h"

namespace tool {
namespace {

constexpr const char* kProgram = "quillon-convert";

const char* kHelp = R"(Usage:
  quillon-convert --size WxH --from LAYOUT --to LAYOUT [options] INPUT OUTPUT
  quillon-convert --size WxH --sample LAYOUT [--frames N] [--buffer WxH] OUTPUT
  quillon-convert --size WxH --info LAYOUT [--buffer WxH] [--align N] [PICTURE.png]
  quillon-convert --help | --version

Converts raw YCbCr 4:2:0 frames with libquillon, frame by frame. INPUT may be
- for standard input and OUTPUT - for standard output (raw layouts only).
Each option may be given once; -- ends the options.

Layouts: nv12tile  semi-planar in 64x32 macro-tiles, Cb first
         sp128m    semi-planar, rows padded to 128 bytes, luma plane to 32 rows
         sp        semi-planar, Cb first, packed (NV12)
         yuv420p   planar Y, Cb, Cr (I420)
         yvu420p   planar Y, Cr, Cb (YV12)
         yt        semi-planar, Cr first, chroma plane 4096-aligned
         rgb565    16-bit RGB, low byte first
         png       (destination only) a picture to look at
         y4m       YUV4MPEG2 4:2:0 (C420jpeg) stream of yuv420p frames, as
                   FFmpeg, mpv and x264 read and write it; as INPUT its
                   header gives the size
Aliases:  nv12 = sp, i420 = iyuv = yuv420p, yv12 = yvu420p; names in any case

Conversions served. Each goes through the library's routes; where the
library has none for a pair, the tool chains them with steps that only lay
bytes out, and never changes a sample itself:
  nv12tile         -> rgb565, sp, yuv420p, yvu420p   the library's routes
  yuv420p, yvu420p -> sp128m, sp                     the library's routes
  sp128m           -> yuv420p, yvu420p, rgb565       the library's routes
  yt               -> yuv420p                        the library's route
  sp128m <-> sp                                      rows padded or packed
  yuv420p <-> yvu420p                                chroma planes swapped
  sp -> nv12tile     placed in tiles by nv12TileGetTiledMemBlockNum
  yuv420p -> yt      chroma rows paired Cr first by interleaveByLine
  sp -> rgb565       rows by nv12TileComputeRGB, the tiled frames' rule
  every other pair of YCbCr layouts: chained through the steps above, as
                   sp -> sp128m -> yuv420p, yt -> yuv420p -> sp -> nv12tile
  any YCbCr layout -> y4m   as yuv420p; y4m reads as yuv420p
  any layout -> png         the tiled frames' rule (sp128m -> rgb565 keeps
                   the library's own rule, which differs)
  a layout -> itself        repacked from --buffer and --in-align to --align
Not served: rgb565 to anything but png and rgb565 (the library has no route
from RGB).

Options:
  -s, --size WxH      picture size in pixels (required, but for a y4m INPUT,
                      whose header gives it)
                        --size 1280x720
  -b, --buffer WxH    size of the buffer the picture sits in, where it differs
                      (rows of that many bytes; padding right and below); an
                      nv12tile buffer is always whole tiles, checked if given
                        --buffer 1280x736
  -f, --from LAYOUT   layout of INPUT                     --from nv12tile
  -t, --to LAYOUT     layout of OUTPUT, or png            --to png
  -a, --align N       chroma plane alignment of sp, yuv420p and yvu420p output:
                      the chroma planes start at the luma size rounded up to a
                      multiple of N (a power of two; default 1)  --align 4096
      --in-align N    the same for INPUT                  --in-align 4096
  -n, --frames N|A-B|A-
                      convert only the first N frames, frames A to B (counted
                      from 0, inclusive) or A to the end; with --sample, the
                      number of frames to write            --frames 10-19
  -q, --quiet         no progress line (it is shown only on a terminal anyway)
  -j, --jobs N        convert on N threads (default: every processor this
                      process may use); the files are the same  --jobs 4
      --compression N zlib level of PNG output, 0 (none) to 9 (smallest);
                      default 1, fast for previews       --compression 9
      --fps RATE      frame rate of y4m output (default 25, or the y4m
                      input's)                        --fps 30000/1001
      --info LAYOUT   print the frame size and each plane's offset and stride
                        --info nv12tile --size 1280x720
                      with a PICTURE.png, nv12tile also draws its tiles: each
                      one's stored number over the tile grid, paired tile
                      rows in one hue, an unpaired last row in orange
      --sample LAYOUT write the built-in test picture (colour bars, a ramp and
                      a moving marker) in LAYOUT; with --buffer, padded to
                      that buffer as a decoder's would be   --sample nv12tile
  -h, --help          this text
      --version       the version of quillon-convert

PNG output of many frames writes one picture per frame: OUTPUT names them with
a printf pattern (frame-%03d.png), or else -%04d is put before .png.

OUTPUT's extension, if it names a kind of file, must fit --to (or --sample):
.png for png; .yuv for any YCbCr layout; .nv12 for sp; .i420 and .iyuv for
yuv420p; .yv12 for yvu420p; .rgb565 and .rgb16 for rgb565; .y4m for y4m; a
layout's own name for that layout. Other pictures and videos (.jpg, .mp4, .h264, ...) are
refused; other extensions (.bin, .raw, ...) fit anything.

A regular OUTPUT is written under a temporary name beside it and renamed onto
it when every frame is done; a symbolic link keeps pointing at the new file;
devices, FIFOs, sockets and /dev/stdout are written directly. OUTPUT may not
be INPUT, under any name. On SIGINT, SIGTERM, SIGHUP or SIGPIPE the temporary
files are removed and the exit status is 128 + the signal number.

Examples:
  quillon-convert --size 1280x720 --sample nv12tile frame.nv12tile
  quillon-convert --size 1280x720 --from nv12tile --to png frame.nv12tile frame.png
  quillon-convert -s 1920x1080 -f nv12tile -t yuv420p dump.bin out.yuv
  quillon-convert -s 1280x720 -f yt -t png --frames 0-9 dump.yt out-%04d.png
  quillon-convert -s 1280x720 -f nv12tile -t y4m dump.bin - | ffmpeg -i - out.mp4
  quillon-convert -s 448x160 --info nv12tile tiles.png
)";

struct Options {
    int from = 0;
    int to = 0;
    bool haveSize = false;
    Size size;
    bool haveBuffer = false;
    Size buffer;
    int64_t alignIn = 1;
    int64_t alignOut = 1;
    int64_t firstFrame = 0;
    int64_t frameCount = -1;  // all
    bool quiet = false;
    int info = 0;
    int sample = 0;
    int jobs = 0;  // every processor
    int compression = kPngDefaultLevel;
    bool haveFps = false;
    Rate fps;
    std::vector<std::string> files;
};

// The long name of an option, whichever way it is spelt; empty for none.
std::string canonicalOption(const std::string& arg) {
    static const char* const kPairs[][2] = {
        {"-s", "--size"}, {"-b", "--buffer"}, {"-f", "--from"},  {"-t", "--to"}, {"-a", "--align"},
        {"-n", "--frames"}, {"-q", "--quiet"}, {"-h", "--help"},
    };
    for (const auto& pair : kPairs) {
        if (arg == pair[0] || arg == pair[1]) return pair[1];
    }
    return arg.rfind("--", 0) == 0 ? arg : "";
}

int64_t parseNumber(const std::string& text, const std::string& flag) {
    if (text.empty() || text.find_first_not_of("0123456789") != std::string::npos ||
        text.size() > 10) {
        throw Failure(flag + " wants a number, not '" + text + "'", true);
    }
    return strtoll(text.c_str(), nullptr, 10);
}

Size parseSize(const std::string& text, const std::string& flag) {
    const size_t x = text.find('x');
    if (x == std::string::npos) throw Failure(flag + " wants WIDTHxHEIGHT, not '" + text + "'", true);
    const Size s{parseNumber(text.substr(0, x), flag), parseNumber(text.substr(x + 1), flag)};
    if (s.width < 1 || s.height < 1) throw Failure(flag + " " + text + " is empty", true);
    return s;
}

int parseLayout(const std::string& text, const std::string& flag, bool pngAllowed) {
    const int layout = layoutByName(text);
    if (layout == 0 || (layout == kPng && !pngAllowed)) {
        throw Failure("unknown layout '" + text + "' for " + flag + "; layouts: " + layoutNames(pngAllowed),
                      true);
    }
    return layout;
}

// N, A-B or A-: a count of at least 1 or a range of frame numbers.
void parseFrames(const std::string& v, Options& o) {
    const size_t dash = v.find('-');
    const std::string forms = "--frames wants N (a count of at least 1), A-B or A- (frames counted from 0), not '" + v + "'";
    if (dash == 0 || v.empty() || v.find_first_not_of("0123456789-") != std::string::npos ||
        v.find('-', dash + 1) != std::string::npos) {
        throw Failure(forms, true);
    }
    if (dash == std::string::npos) {
        o.frameCount = parseNumber(v, "--frames");
        if (o.frameCount == 0) throw Failure("--frames 0 asks for no frames; give a count of at least 1", true);
        return;
    }
    o.firstFrame = parseNumber(v.substr(0, dash), "--frames");
    if (dash + 1 < v.size()) {
        const int64_t last = parseNumber(v.substr(dash + 1), "--frames");
        if (last < o.firstFrame) throw Failure("--frames " + v + " is empty", true);
        o.frameCount = last - o.firstFrame + 1;
    }
}

Options parseOptions(int argc, char** argv) {
    Options o;
    std::vector<std::string> seen;
    bool optionsEnded = false;
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        if (optionsEnded || arg == "-" || arg.empty() || arg[0] != '-') {
            o.files.push_back(arg);
            continue;
        }
        if (arg == "--") {
            optionsEnded = true;
            continue;
        }
        std::string value;
        bool hasValue = false;
        if (arg.rfind("--", 0) == 0 && arg.find('=') != std::string::npos) {
            value = arg.substr(arg.find('=') + 1);
            arg = arg.substr(0, arg.find('='));
            hasValue = true;
        }
        auto next = [&]() -> std::string {
            if (hasValue) return value;
            if (i + 1 >= argc) throw Failure(arg + " needs a value", true);
            return argv[++i];
        };
        // A second value would silently win over the first: refuse it.
        const std::string option = canonicalOption(arg);
        if (!option.empty()) {
            for (const std::string& earlier : seen) {
                if (earlier == option) throw Failure(option + " is given twice; give each option once", true);
            }
            seen.push_back(option);
        }
        if (arg == "-h" || arg == "--help") {
            fputs(kHelp, stdout);
            exit(0);
        } else if (arg == "--version") {
            printf("%s %s\n", kProgram, QUILLON_VERSION);
            exit(0);
        } else if (arg == "-s" || arg == "--size") {
            o.size = parseSize(next(), "--size");
            o.haveSize = true;
        } else if (arg == "-b" || arg == "--buffer") {
            o.buffer = parseSize(next(), "--buffer");
            o.haveBuffer = true;
        } else if (arg == "-f" || arg == "--from") {
            o.from = parseLayout(next(), "--from", false);
        } else if (arg == "-t" || arg == "--to") {
            o.to = parseLayout(next(), "--to", true);
        } else if (arg == "-a" || arg == "--align") {
            o.alignOut = parseNumber(next(), "--align");
        } else if (arg == "--in-align") {
            o.alignIn = parseNumber(next(), "--in-align");
        } else if (arg == "-n" || arg == "--frames") {
            parseFrames(next(), o);
        } else if (arg == "-q" || arg == "--quiet") {
            o.quiet = true;
        } else if (arg == "-j" || arg == "--jobs") {
            o.jobs = static_cast<int>(parseNumber(next(), "--jobs"));
            if (o.jobs < 1 || o.jobs > 1024) throw Failure("--jobs wants 1 to 1024 threads", true);
        } else if (arg == "--compression") {
            const int64_t level = parseNumber(next(), "--compression");
            if (level > kPngSmallest) throw Failure("--compression wants a zlib level, 0 to 9", true);
            o.compression = static_cast<int>(level);
        } else if (arg == "--fps") {
            const std::string v = next();
            if (!parseRate(v, &o.fps)) {
                throw Failure("--fps wants frames a second, such as 25 or 30000/1001, not '" + v + "'", true);
            }
            o.haveFps = true;
        } else if (arg == "--info") {
            o.info = parseLayout(next(), "--info", false);
        } else if (arg == "--sample") {
            o.sample = parseLayout(next(), "--sample", true);
        } else {
            throw Failure("unknown option " + arg + " (see --help; -- ends the options)", true);
        }
    }
    // A y4m header says the size itself.
    if (!o.haveSize && (o.from != kY4m || o.info != 0 || o.sample != 0)) {
        throw Failure("missing --size WxH, the picture size (see --help)", true);
    }
    return o;
}

void check(const FrameShape& shape, const char* what) {
    const std::string problem = checkShape(shape);
    if (!problem.empty()) throw Failure(std::string(what) + ": " + problem, true);
}

// The caller's clamp table of the RGB565 routes, the standard one.
struct ClampTable {
    ClampTable() : zero_(quillonFillClipTable(entries_)) {}
    uint8_t* zero() { return zero_; }

private:
    unsigned char entries_[kQuillonClipTableEntries];
    unsigned char* zero_;
};

void run(const FrameShape& src, uint8_t* in, const FrameShape& dst, uint8_t* out,
         uint8_t* clip) {
    ColorConvertParams d = paramsOf(dst, out);
    // The tiled route refuses pictures whose width is not a multiple of 4;
    // its rows are packed by the picture width whatever this says.
    if (src.layout == NV12Tile && dst.layout == RGB565) d.width = (d.width + 3) & ~uint64_t{3};
    const int status = convert(paramsOf(src, in), d, clip);
    if (status != 0) {
        throw Failure(std::string("the library refused ") + layoutName(src.layout) + " -> " +
                      layoutName(dst.layout) + " (status " + std::to_string(status) + ")");
    }
}

void writeAll(FILE* out, const uint8_t* bytes, int64_t n, const std::string& path) {
    if (fwrite(bytes, 1, static_cast<size_t>(n), out) != static_cast<size_t>(n)) {
        throw Failure("cannot write " + path + ": " + strerror(errno));
    }
}

// The name of the picture of frame `frame`: the user's printf pattern, or
// -%04d before the extension when there are many frames.
std::string pictureName(const std::string& output, bool many, int64_t frame) {
    const size_t percent = output.find('%');
    std::string pattern = output;
    if (percent == std::string::npos) {
        if (!many) return output;
        const size_t dot = output.rfind('.');
        const size_t slash = output.rfind('/');
        const size_t at = dot != std::string::npos && (slash == std::string::npos || dot > slash)
                              ? dot : output.size();
        pattern = output.substr(0, at) + "-%04d" + output.substr(at);
    }
    char name[4096];
    snprintf(name, sizeof name, pattern.c_str(), static_cast<int>(frame));
    return name;
}

void checkPattern(const std::string& output) {
    const size_t percent = output.find('%');
    if (percent == std::string::npos) return;
    size_t i = percent + 1;
    while (i < output.size() && isdigit(static_cast<unsigned char>(output[i]))) ++i;
    if (i >= output.size() || output[i] != 'd' || output.find('%', i) != std::string::npos) {
        throw Failure("the picture name " + output + " may hold one %d (or %04d and the like) and no other %", true);
    }
}

class Progress {
public:
    Progress(bool shown, int64_t total) : shown_(shown), total_(total), start_(Clock::now()), last_(start_) {}

    void done(int64_t frames) {
        if (!shown_) return;
        const auto now = Clock::now();
        if (frames != total_ && now - last_ < std::chrono::milliseconds(200)) return;
        last_ = now;
        const double seconds = std::chrono::duration<double>(now - start_).count();
        const double fps = seconds > 0 ? frames / seconds : 0;
        if (total_ >= 0) {
            const double left = fps > 0 ? (total_ - frames) / fps : 0;
            fprintf(stderr, "\rframe %lld/%lld, %.1f fps, %.0f s left   ", static_cast<long long>(frames),
                    static_cast<long long>(total_), fps, left);
        } else {
            fprintf(stderr, "\rframe %lld, %.1f fps   ", static_cast<long long>(frames), fps);
        }
        printed_ = true;
    }

    // Ends the line, so that what follows starts on its own.
    void finish() {
        if (printed_) fputc('\n', stderr);
        printed_ = false;
    }

    ~Progress() { finish(); }

private:
    using Clock = std::chrono::steady_clock;
    bool shown_;
    int64_t total_;
    Clock::time_point start_, last_;
    bool printed_ = false;
};

// Reads whole frames; a short last frame is an error.
class Input : public FrameReader {
public:
    Input(const std::string& path, int64_t frameBytes) : path_(path), frameBytes_(frameBytes) {
        file_ = path == "-" ? stdin : fopen(path.c_str(), "rb");
        if (file_ == nullptr) throw Failure("cannot read " + path + ": " + strerror(errno));
        struct stat st;
        if (file_ != stdin && fstat(fileno(file_), &st) == 0 && S_ISREG(st.st_mode)) {
            if (st.st_size % frameBytes != 0 || st.st_size == 0) throw Failure(shortText(st.st_size));
            frames_ = st.st_size / frameBytes;
        }
    }
    ~Input() {
        if (file_ != nullptr && file_ != stdin) fclose(file_);
    }

    // Frames in the input, or -1 when it is a stream.
    int64_t frames() const { return frames_; }

    void skip(int64_t frames) {
        if (frames == 0) return;
        if (frames_ >= 0 && fseeko(file_, static_cast<off_t>(frames * frameBytes_), SEEK_SET) == 0) {
            read_ = frames * frameBytes_;
            return;
        }
        std::vector<uint8_t> scratch(static_cast<size_t>(frameBytes_));
        for (int64_t i = 0; i < frames; ++i) {
            if (!next(scratch.data())) {
                throw Failure(path_ + " holds " + std::to_string(i) + " frames, fewer than the first one asked for");
            }
        }
    }

    // Reads the next frame; false at the end of the input.
    bool next(uint8_t* frame) {
        const size_t got = fread(frame, 1, static_cast<size_t>(frameBytes_), file_);
        read_ += static_cast<int64_t>(got);
        if (got == static_cast<size_t>(frameBytes_)) return true;
        if (ferror(file_)) throw Failure("cannot read " + path_ + ": " + strerror(errno));
        if (got != 0 || read_ == 0) throw Failure(shortText(read_));
        return false;
    }

private:
    std::string shortText(int64_t bytes) const {
        if (bytes < frameBytes_) {
            return "input holds " + std::to_string(bytes) + " bytes, less than one frame of " +
                   std::to_string(frameBytes_) + " bytes; check --size, --buffer and --from against --info";
        }
        const int64_t whole = bytes / frameBytes_, over = bytes % frameBytes_;
        return "input is not a whole number of frames: its " + std::to_string(bytes) + " bytes are " +
               std::to_string(whole) + (whole == 1 ? " frame" : " frames") + " of " +
               std::to_string(frameBytes_) + " bytes and " + std::to_string(over) +
               (over == 1 ? " byte" : " bytes") + " over; check --size, --buffer and --from against --info";
    }

    std::string path_;
    int64_t frameBytes_;
    FILE* file_ = nullptr;
    int64_t frames_ = -1;
    int64_t read_ = 0;
};

int convertFiles(const Options& o) {
    if (o.from == 0) throw Failure("missing --from LAYOUT (see --help)", true);
    if (o.to == 0) throw Failure("missing --to LAYOUT (see --help)", true);
    if (o.files.size() != 2) throw Failure("give an INPUT and an OUTPUT file (see --help)", true);
    if (!served(o.from, o.to)) {
        throw Failure(std::string("convert does not serve ") + layoutName(o.from) + " -> " +
                          layoutName(o.to) + "; it serves " + servedText(),
                      true);
    }
    // Before anything is read: a y4m input's header is read right below.
    const std::string& output = o.files[1];
    refuseOutputThatIsInput(o.files[0], output);
    std::unique_ptr<FrameReader> reader;
    Size size = o.size;
    Rate rate = o.fps;
    if (o.from == kY4m) {
        if (o.haveBuffer || o.alignIn != 1) {
            throw Failure("y4m frames are packed yuv420p: --buffer and --in-align do not apply", true);
        }
        auto y4m = std::make_unique<Y4mReader>(o.files[0]);
        const Size header = y4m->picture();
        if (o.haveSize && (o.size.width != header.width || o.size.height != header.height)) {
            throw Failure("--size " + std::to_string(o.size.width) + "x" + std::to_string(o.size.height) +
                              " differs from the y4m header's W" + std::to_string(header.width) + " H" +
                              std::to_string(header.height),
                          true);
        }
        size = header;
        if (!o.haveFps) rate = y4m->rate();
        reader = std::move(y4m);
    }
    if (o.to == kY4m && o.alignOut != 1) throw Failure("y4m frames are packed yuv420p: --align does not apply", true);
    FrameShape in = shapeOf(o.from == kY4m ? YUV420P : o.from, size, o.alignIn);
    if (o.haveBuffer) in.buffer = o.buffer;
    check(in, "input");
    const std::string badName = extensionProblem(output, o.to);
    if (!badName.empty()) throw Failure(badName, true);
    const bool png = o.to == kPng;
    if (png) {
        if (output == "-") throw Failure("PNG pictures are written to files, not standard output", true);
        checkPattern(output);
    }
    const FrameConverter converter(in, o.to, o.alignOut);
    check(converter.output(), "output");

    if (!reader) reader = std::make_unique<Input>(o.files[0], converter.inputBytes());
    FrameReader& input = *reader;
    int64_t count = o.frameCount;
    if (input.frames() >= 0) {
        const int64_t available = input.frames() - o.firstFrame;
        if (available <= 0 || (count >= 0 && count > available)) {
            throw Failure("input holds " + std::to_string(input.frames()) +
                          (input.frames() == 1 ? " frame of " : " frames of ") +
                          std::to_string(converter.inputBytes()) + " bytes; --frames asks for frames " +
                          std::to_string(o.firstFrame) + " to " +
                          (count >= 0 ? std::to_string(o.firstFrame + count - 1) : "the end"));
        }
        if (count < 0) count = available;
    }
    input.skip(o.firstFrame);

    OutputFiles outputs(o.files[0]);
    Progress progress(!o.quiet && isatty(2), count);
    const bool many = count != 1;
    FILE* out = png ? nullptr : outputs.open(output);
    if (o.to == kY4m) {
        const std::string header = y4mHeader(size, rate);
        writeAll(out, reinterpret_cast<const uint8_t*>(header.data()), static_cast<int64_t>(header.size()), output);
    }
    // Each thread converts with its own buffers; files are written here, in
    // frame order.
    const int jobs = static_cast<int>(std::min<int64_t>(o.jobs > 0 ? o.jobs : processorCount(),
                                                        count > 0 ? count : INT32_MAX));
    std::vector<FrameConverter> converters(static_cast<size_t>(jobs), converter);
    int64_t done = 0, taken = 0;
    FrameJobs pipeline;
    pipeline.read = [&](uint8_t* frame) {
        if ((count >= 0 && taken >= count) || !input.next(frame)) return false;
        ++taken;
        return true;
    };
    pipeline.work = [&](int thread, uint8_t* frame, std::vector<uint8_t>* bytes) {
        const uint8_t* converted = converters[static_cast<size_t>(thread)].convertFrame(frame);
        if (!png) {
            bytes->assign(converted, converted + converter.outputBytes());
            return;
        }
        const std::string error = encodePng(bytes, converted, size.width, size.height, o.compression);
        if (!error.empty()) throw Failure("cannot make a PNG picture: " + error);
    };
    pipeline.deliver = [&](const std::vector<uint8_t>& bytes) {
        const int64_t n = static_cast<int64_t>(bytes.size());
        if (png) {
            const std::string name = pictureName(output, many, o.firstFrame + done);
            writeAll(outputs.open(name), bytes.data(), n, name);
        } else {
            if (o.to == kY4m) writeAll(out, reinterpret_cast<const uint8_t*>(kY4mFrameLine), kY4mFrameLineBytes, output);
            writeAll(out, bytes.data(), n, output);
        }
        progress.done(++done);
    };
    runFrames(jobs, static_cast<size_t>(converter.inputBytes()), pipeline);
    if (count >= 0 && done < count) {
        throw Failure("input ended after " + std::to_string(done) + " of the frames asked for");
    }
    const std::vector<std::string> names = outputs.commit();
    progress.finish();
    if (!o.quiet && output != "-") {
        fprintf(stderr, "%s: %lld frame%s %s -> %s, %s\n", kProgram, static_cast<long long>(done),
                done == 1 ? "" : "s", layoutName(o.from), layoutName(o.to),
                names.size() == 1 ? names[0].c_str()
                                  : (names.front() + " to " + names.back()).c_str());
    }
    return 0;
}

int writeSample(const Options& o) {
    if (o.files.size() != 1) throw Failure("give the OUTPUT file of --sample (see --help)", true);
    const std::string& output = o.files[0];
    const int layout = o.sample;
    const bool png = layout == kPng;
    const bool rgb = png || layout == RGB565;
    const bool y4m = layout == kY4m;
    if (o.haveBuffer && (png || y4m)) {
        throw Failure(std::string("a ") + layoutName(layout) + " sample has no buffer around its picture; "
                      "--buffer applies to raw layouts", true);
    }
    if (y4m && o.alignOut != 1) throw Failure("y4m frames are packed yuv420p: --align does not apply", true);
    // RGB pictures come from the tiled sample through the library's route.
    // With --buffer the sample sits top left in a buffer of that size, the
    // rest zero, and reads back with the same --size and --buffer.
    FrameShape drawn = shapeOf(rgb ? NV12Tile : y4m ? YUV420P : layout, o.size, o.alignOut);
    if (o.haveBuffer && !rgb) drawn.buffer = o.buffer;
    check(drawn, "sample");
    FrameShape file = shapeOf(png ? RGB565 : y4m ? YUV420P : layout, o.size, o.alignOut);
    if (o.haveBuffer) file.buffer = o.buffer;
    check(file, "sample");
    const Layout fileLayout = layoutOf(file);
    const Layout packedRgb = layoutOf(shapeOf(RGB565, o.size, 1));
    std::vector<uint8_t> padded(rgb && !sameLayout(packedRgb, fileLayout) ? fileLayout.frameBytes : 0);
    const int64_t count = o.frameCount < 0 ? 1 : o.frameCount;
    if (png) checkPattern(output);
    const std::string badName = extensionProblem(output, layout);
    if (!badName.empty()) throw Failure(badName, true);
    if (png && output == "-") throw Failure("PNG pictures are written to files, not standard output", true);

    std::vector<uint8_t> bytes(static_cast<size_t>(layoutOf(drawn).frameBytes));
    std::vector<uint8_t> converted(static_cast<size_t>(layoutOf(shapeOf(RGB565, o.size, 1)).frameBytes));
    ClampTable clip;
    OutputFiles outputs;
    Progress progress(!o.quiet && isatty(2), count);
    FILE* out = png ? nullptr : outputs.open(output);
    if (y4m) {
        const std::string header = y4mHeader(o.size, o.fps);
        writeAll(out, reinterpret_cast<const uint8_t*>(header.data()), static_cast<int64_t>(header.size()), output);
    }
    for (int64_t f = 0; f < count; ++f) {
        drawSample(drawn, f, bytes.data());
        const uint8_t* frame = bytes.data();
        if (rgb) {
            run(drawn, bytes.data(), shapeOf(RGB565, o.size, 1), converted.data(), clip.zero());
            frame = converted.data();
            if (!padded.empty()) {
                movePlanes(packedRgb, frame, fileLayout, padded.data());
                frame = padded.data();
            }
        }
        if (png) {
            const std::string name = pictureName(output, count != 1, f);
            const std::string error =
                writePng(outputs.open(name), frame, o.size.width, o.size.height, o.compression);
            if (!error.empty()) throw Failure("cannot write " + name + ": " + error);
        } else {
            if (y4m) writeAll(out, reinterpret_cast<const uint8_t*>(kY4mFrameLine), kY4mFrameLineBytes, output);
            writeAll(out, frame, fileLayout.frameBytes, output);
        }
        progress.done(f + 1);
    }
    const std::vector<std::string> names = outputs.commit();
    progress.finish();
    if (!o.quiet && output != "-") {
        fprintf(stderr, "%s: %lld sample frame%s of %s (%lld bytes each) -> %s\n", kProgram,
                static_cast<long long>(count), count == 1 ? "" : "s", layoutName(layout),
                static_cast<long long>(fileLayout.frameBytes),
                names.size() == 1 ? names[0].c_str() : (names.front() + " to " + names.back()).c_str());
    }
    return 0;
}

// The --info picture of the tiled layout.
void writeTilePicture(const Options& o) {
    if (o.info != NV12Tile) throw Failure("only nv12tile has a picture of its layout", true);
    if (o.files.size() != 1) throw Failure("give one PICTURE.png to --info nv12tile", true);
    const std::string& output = o.files[0];
    if (output == "-") throw Failure("PNG pictures are written to files, not standard output", true);
    const TilePicture picture = drawTilePicture(o.size);
    OutputFiles outputs;
    const std::string error = writePng(outputs.open(output), picture.rgb565.data(), picture.width, picture.height,
                                       o.compression);
    if (!error.empty()) throw Failure("cannot write " + output + ": " + error);
    outputs.commit();
}

int main(int argc, char** argv) {
    removeTemporariesOnSignals();
    try {
        const Options o = parseOptions(argc, argv);
        if (o.info != 0) {
            if (o.info == kY4m) {
                throw Failure("a y4m frame is a yuv420p frame after a FRAME line: see --info yuv420p", true);
            }
            FrameShape s = shapeOf(o.info, o.size, o.alignOut);
            if (o.haveBuffer) s.buffer = o.buffer;
            check(s, "--info");
            if (!o.files.empty()) writeTilePicture(o);
            fputs(describe(s).c_str(), stdout);
            return 0;
        }
        if (o.sample != 0) return writeSample(o);
        return convertFiles(o);
    } catch (const Failure& f) {
        fprintf(stderr, "%s: %s\n", kProgram, f.what());
        return f.usage ? 2 : 1;
    } catch (const std::exception& e) {
        fprintf(stderr, "%s: %s\n", kProgram, e.what());
        return 1;
    }
}

}  // namespace
}  // namespace tool

int main(int argc, char** argv) { return tool::main(argc, argv); }
