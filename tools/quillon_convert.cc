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

// Turns the command line into one of three runs: a conversion, a built-in sample, or the
// description of a layout. parseOptions fills an Options that the later steps read but do not
// change, and main passes it to the function for its mode. The layout, size and name checks come
// before an output is opened. A conversion then hands runFrames a set of callbacks that read,
// convert and deliver frames, sharing the counters in convertFiles. OutputFiles::commit comes
// last, once every frame is written, and a failed check throws a Failure that main turns into a
// message and an exit status.
constexpr const char* kProgram = "quillon-convert";
constexpr int kRawJobs = 2;
// What the default jobs may hold of frames, which keeps every route at
// 3840x2160 under 200 MiB with the program itself.
constexpr int64_t kJobsBudget = int64_t{180} << 20;

// The words between @ signs are marks that helpText() replaces with tables made from the code.
// Each must stay in the text: a mark that find() misses gives npos, and std::string::replace
// throws out_of_range for it. @LAYOUTS@ and @APPLICABILITY@ are replaced together with the newline
// after them, so each needs to end its line.
const char* kHelp = R"(Usage:
  quillon-convert --size WxH --from LAYOUT --to LAYOUT [options] INPUT OUTPUT
  quillon-convert --size WxH --sample LAYOUT [--frames N] [--buffer WxH] OUTPUT
  quillon-convert --size WxH --info LAYOUT [--buffer WxH] [--align N] [PICTURE.png]
  quillon-convert --help | --version

Converts raw YCbCr 4:2:0 frames with libquillon, frame by frame. INPUT may be
- for standard input and OUTPUT - for standard output. Each frame is written
as soon as it and every frame before it are converted, so the tool works in a
live pipe (decoder | quillon-convert ... - - | player). Each option may be
given once; -- ends the options; values may be attached (-s1280x720,
--size=1280x720); a long option may be cut to any prefix that no other
option's name begins with (--siz 1280x720), as getopt_long takes it.

@LAYOUTS@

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
  sp -> nv12_16l32s, nv12_4l4, nv12_32l32, nv12_8l128, nv12_16l16
                     placed in rows of tiles
  nv12_16l32s, nv12_4l4, nv12_32l32, nv12_8l128, nv12_16l16, nv21
    -> sp, nv21, yuv420p, yvu420p, rgb565   the library's frame views
  nv12tile, sp, yuv420p, yvu420p -> nv21    the library's frame views
  yuv420p -> yt      chroma rows paired Cr first by interleaveByLine
  sp -> rgb565       rows by nv12TileComputeRGB, the tiled frames' rule
  every other pair of YCbCr layouts: chained through the steps above, as
                   sp -> sp128m -> yuv420p, yt -> yuv420p -> sp -> nv12tile
  any YCbCr layout -> y4m   as yuv420p; y4m reads as yuv420p
  any YCbCr layout -> rgbx, bgrx, xrgb, xbgr, rgba, bgra, argb, abgr, rgb,
                   bgr, rgb16, bgr16, png
                     the library's frame views, read as stored, in the
                     colours of --matrix and --range; png as 8-bit RGB
  rgb565 -> png      its own colours, each field widened to 8 bits
  a layout -> itself        repacked from --buffer and --in-align to --align
rgb565 keeps the tiled frames' rule, BT.601 limited range (sp128m -> rgb565
the library's own, which differs). Not served: anything from RGB but
rgb565 -> png (the library has no route from RGB; rgbx to bgr16 are written
only).
Odd widths and heights (chroma of the last column and row rounded up, as
FFmpeg lays such frames out) are taken where every step serves them:
@ODD@

Options:
  -s, --size WxH      picture size in pixels (required, but for a y4m INPUT,
                      whose header gives it)
                        --size 1280x720
  -b, --buffer WxH    size of the buffer the picture sits in, where it differs
                      (rows of that many bytes; padding right and below); a
                      tiled layout's buffer is always whole tiles, checked if
                      given
                        --buffer 1280x736
  -f, --from LAYOUT   layout of INPUT                     --from nv12tile
  -t, --to LAYOUT     layout of OUTPUT, or png            --to png
                      either may be left out where the file's extension
                      names it: .y4m, .png, or a layout's name or alias
                      (dump.nv12tile, out.i420); an option given wins
  -a, --align N       chroma plane alignment of sp, nv21, yuv420p and yvu420p
                      output: the chroma planes start at the luma size rounded
                      up to a multiple of N (a power of two; default 1)
                        --align 4096
      --in-align N    the same for INPUT                  --in-align 4096
  -n, --frames N|A-B|A-
                      convert only the first N frames, frames A to B (counted
                      from 0, inclusive) or A to the end; with --sample, the
                      number of frames to write            --frames 10-19
  -q, --quiet         no progress line (it is shown only on a terminal anyway)
  -j, --jobs N        convert on N threads, 1 to 256; the files are the same
                      whatever N is. A run holds at most N + 2 frames (1 with
                      one job), each with its input and output (for png its
                      PNG bytes), and each job the intermediate frames of
                      its route (up to three, each about a frame) and for
                      png its RGB picture. Default: 2 for raw and y4m
                      OUTPUT, which memory bandwidth bounds, and every
                      processor this process may use for png, but fewer
                      where what they hold would pass 180 MiB (at 3840x2160,
                      1 or 2), and 1 at least               --jobs 4
      --compression N zlib level of PNG output, 0 (none) to 9 (smallest);
                      default 1, fast for previews       --compression 9
      --matrix M      the YCbCr matrix of INPUT, for RGB and png output:
                      bt601, bt709 or bt2020 (also FFmpeg's smpte170m and
                      bt470bg for bt601, bt2020nc for bt2020); default bt601,
                      as raw dumps and y4m headers name none  --matrix bt709
      --range R       the range of INPUT's YCbCr, likewise: limited (16 to
                      235; also tv, mpeg) or full (0 to 255; also pc, jpeg);
                      default limited, or full for a y4m INPUT whose header
                      has XCOLORRANGE=FULL, which --range overrides
                                                              --range full
                      Both apply only where colour changes: the RGB layouts
                      rgbx to bgr16 and png (not rgb565, whose rule is
                      BT.601 limited, nor png of rgb565)
      --fps RATE      frame rate of y4m output (default 25, or the y4m
                      input's)                        --fps 30000/1001
      --y4m-tags TAGS interlacing, pixel aspect, chroma siting and X tags of
                      y4m output (default: a y4m input's, else Ip A0:0
                      C420jpeg)               --y4m-tags "C420mpeg2 It A1:1"
      --info LAYOUT   print the frame size and each plane's offset and stride
                        --info nv12tile --size 1280x720
                      with a PICTURE.png, a tiled layout also draws its tiles:
                      each one's stored number over the tile grid; nv12tile's
                      paired tile rows in one hue, an unpaired last row in
                      orange
      --sample LAYOUT write the built-in test picture (colour bars, a ramp and
                      a moving marker) in LAYOUT; with --buffer, padded to
                      that buffer as a decoder's would be   --sample nv12tile
  -h, --help          this text
      --version       the version of quillon-convert

Where the options that shape the output apply (any other use is refused):
@APPLICABILITY@

PNG output of many frames writes one picture per frame: OUTPUT names them with
a printf pattern (frame-%03d.png), or else -%04d is put before .png. A device,
a FIFO or standard output takes one picture.

OUTPUT's extension, if it names a kind of file, must fit --to (or --sample):
.png for png; .yuv for any YCbCr layout; .nv12 for sp; .nv21 for nv21; .i420
and .iyuv for yuv420p; .yv12 for yvu420p; .rgb565, .rgb16 and .rgb565le for
rgb565 and rgb16, whose pixels are alike; .y4m for y4m; a layout's own name
or alias for that layout (.bgrx, .bgr0, .rgb24). Other pictures and videos
(.jpg, .mp4, .h264, ...) are refused; other extensions (.bin, .raw, ...) fit
anything.

A regular OUTPUT is written under a temporary name beside it and renamed onto
it when every frame is done; a symbolic link keeps pointing at the new file;
devices, FIFOs, sockets and /dev/stdout are written directly. OUTPUT may not
be INPUT, under any name. On SIGINT, SIGTERM, SIGHUP or SIGPIPE the temporary
files are removed and the exit status is 128 + the signal number; a signal
ignored when the tool starts (nohup) stays ignored.

Examples:
  quillon-convert --size 1280x720 --sample nv12tile frame.nv12tile
  quillon-convert --size 1280x720 --from nv12tile --to png frame.nv12tile frame.png
  quillon-convert -s 1920x1080 -f nv12tile -t yuv420p dump.bin out.yuv
  quillon-convert -s 1920x1080 dump.nv12tile out.i420
  quillon-convert -s 1280x720 -f yt -t png --frames 0-9 dump.yt out-%04d.png
  quillon-convert -s 1280x720 -f nv12tile -t y4m dump.bin - | ffmpeg -i - out.mp4
  quillon-convert -s 1920x1080 --matrix bt709 dump.mm21 out.bgrx
  quillon-convert -s 448x160 --info nv12tile tiles.png
)";

enum class Mode { Convert, Sample, Info };

// What the command line said, with defaults for the rest. Zero in from, to, info and sample means
// not given, which mode() and the extension lookup in parseOptions rely on.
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
    // Zero leaves the choice to defaultJobs(); --jobs itself accepts 1 to 256, so a given value
    // can't be mistaken for it.
    int jobs = 0;  // chosen by the output
    int compression = kPngDefaultLevel;
    Colours colours;
    bool haveFps = false;
    Rate fps;
    bool haveTags = false;
    // The raw text is kept beside the parsed tags because convertFiles parses it a second time
    // over a y4m header's tags, so that tags the user left out keep the header's values.
    std::string tagsText;
    Y4mTags tags;
    std::vector<std::string> files;
    std::vector<std::string> given;  // long names of the options given

    // Takes the long spelling with its dashes, such as "--range", whichever way the user wrote it,
    // since takeOption records that form.
    bool has(const char* option) const {
        for (const std::string& g : given) {
            if (g == option) return true;
        }
        return false;
    }
    // Derived from info and sample and not stored. With both set it would say Info, so
    // refuseOptionsThatDoNotApply refuses that pair before it looks at the mode.
    Mode mode() const { return info != 0 ? Mode::Info : sample != 0 ? Mode::Sample : Mode::Convert; }
};

// Where each option that shapes the output applies: every other use is
// refused, so that no option is silently ignored. --help prints this table.
struct Applicability {
    // Must match a long name in kOptionNames letter for letter: Options::has() compares it with
    // the recorded names, and a mismatch would make the row's rule silently do nothing.
    const char* option;
    const char* where;
    // A plain function pointer, so a row may hold a lambda without captures or a named function
    // such as coloursApply. It is asked after the extensions have filled in from and to.
    bool (*applies)(const Options& o);
};

bool rawLayout(int layout) { return layout != kPng && layout != kY4m; }
// Where colour changes: conversions to the RGB layouts and to png, but for
// png of rgb565, whose colours are set.
bool coloursApply(const Options& o) {
    return o.mode() == Mode::Convert && (isRgbLayout(o.to) || (o.to == kPng && o.from != RGB565));
}
// The layout an option about the output is asked of, in each mode.
int outputLayout(const Options& o) {
    // In a conversion this is 0 while the output layout is still unknown, because the
    // applicability rules run before convertFiles reports a missing --to.
    return o.mode() == Mode::Info ? o.info : o.mode() == Mode::Sample ? o.sample : o.to;
}

// A new option that shapes the output needs a row here as well as in kOptionNames and takeOption;
// without one it is accepted in every mode. The text in the second column appears both in --help
// and in the refusal, so it has to agree with the test beside it.
const Applicability kApplicability[] = {
    {"--buffer", "a raw INPUT (not y4m); --sample and --info of a raw layout",
     [](const Options& o) { return o.mode() == Mode::Convert ? o.from != kY4m : rawLayout(outputLayout(o)); }},
    {"--in-align", "INPUT sp, nv21, yuv420p, yvu420p",
     [](const Options& o) { return o.mode() == Mode::Convert && hasPlaneAlignment(o.from); }},
    {"--align", "OUTPUT, --sample and --info sp, nv21, yuv420p, yvu420p",
     [](const Options& o) { return hasPlaneAlignment(outputLayout(o)); }},
    {"--fps", "OUTPUT and --sample y4m",
     [](const Options& o) { return o.mode() != Mode::Info && outputLayout(o) == kY4m; }},
    {"--y4m-tags", "OUTPUT and --sample y4m",
     [](const Options& o) { return o.mode() != Mode::Info && outputLayout(o) == kY4m; }},
    {"--matrix", "OUTPUT rgbx to bgr16, and png of a YCbCr INPUT", coloursApply},
    {"--range", "OUTPUT rgbx to bgr16, and png of a YCbCr INPUT", coloursApply},
    {"--compression", "OUTPUT and --sample png; --info of a tiled layout with a PICTURE.png",
     [](const Options& o) { return o.mode() == Mode::Info ? !o.files.empty() : outputLayout(o) == kPng; }},
    {"--jobs", "conversions (not --sample or --info)", [](const Options& o) { return o.mode() == Mode::Convert; }},
    {"--frames", "conversions and --sample (not --info)", [](const Options& o) { return o.mode() != Mode::Info; }},
};

std::string applicabilityTable() {
    std::string out;
    for (const Applicability& a : kApplicability) {
        std::string name = a.option;
        // Pads the name to a column of 16. A longer name would be cut here, so the width has to
        // grow with one; the longest now, --compression, has 13 characters.
        name.resize(16, ' ');
        out += "  " + name + a.where + "\n";
    }
    return out;
}

std::string helpText() {
    std::string help = kHelp;
    const std::string layouts = "@LAYOUTS@\n";
    help.replace(help.find(layouts), layouts.size(), layoutHelp());
    const std::string mark = "@APPLICABILITY@\n";
    help.replace(help.find(mark), mark.size(), applicabilityTable());
    // The pairs that take odd sizes, a group of sources a line, wrapped
    // after a comma.
    std::string pairs, line = "  ";
    // The added "; " closes the last group like the others, so the loop below ends each group in
    // the same way and puts at least one line into pairs.
    const std::string odds = servedAtOddSizesText() + "; ";
    // Each turn takes the text up to and including a comma or semicolon, then steps over that
    // character and the space after it. This relies on the list separating its items with exactly
    // ", " and "; ".
    for (size_t at = 0, end; (end = odds.find_first_of(",;", at)) != std::string::npos; at = end + 2) {
        const std::string word = odds.substr(at, end - at + 1);
        // 78 counts the word with its comma but without the space that follows it. The line so far
        // ends in a space, which is dropped when it is broken, and its continuation is indented by
        // four in place of two.
        if (line.size() + word.size() > 78) {
            pairs += line.substr(0, line.size() - 1) + "\n";
            line = "    ";
        }
        line += word + " ";
        if (odds[end] == ';') {
            // Drops the "; " that ended the group, as the line break now separates it from the
            // next.
            line.resize(line.size() - 2);
            pairs += line + "\n";
            line = "  ";
        }
    }
    // The @ODD@ mark is replaced without its newline, so the last newline of pairs would leave an
    // empty line in the help. The string is not empty here, thanks to the closing semicolon added
    // above.
    pairs.pop_back();
    const std::string odd = "@ODD@";
    help.replace(help.find(odd), odd.size(), pairs);
    return help;
}

std::string contextOf(const Options& o) {
    switch (o.mode()) {
    // Mentions the absent PICTURE because --compression is refused for exactly that reason: --info
    // takes it once a picture file is named.
    case Mode::Info: return std::string("--info ") + layoutName(o.info) + (o.files.empty() ? "" : " without a PICTURE");
    case Mode::Sample: return std::string("--sample ") + layoutName(o.sample);
    case Mode::Convert: break;
    }
    // Runs before the check for missing layouts, so either side may still be unknown and is then
    // shown as a question mark.
    return std::string("--from ") + (o.from ? layoutName(o.from) : "?") + " --to " + (o.to ? layoutName(o.to) : "?");
}

void refuseOptionsThatDoNotApply(const Options& o) {
    if (o.info != 0 && o.sample != 0) throw Failure("give --info or --sample, not both", true);
    if (o.mode() != Mode::Convert && (o.from != 0 || o.to != 0)) {
        throw Failure(std::string(o.mode() == Mode::Info ? "--info" : "--sample") +
                          " describes one layout: --from and --to do not go with it",
                      true);
    }
    // Goes by the order of the table, not of the command line, so with several misplaced options
    // the message names the one whose row comes first.
    for (const Applicability& a : kApplicability) {
        if (o.has(a.option) && !a.applies(o)) {
            throw Failure(std::string(a.option) + " does not apply to " + contextOf(o) + ": it applies to " + a.where +
                              " (see the table in --help)",
                          true);
        }
    }
}

// The long name of an option, whichever way it is spelt; empty for none.
struct OptionName {
    char shortName;  // 0: none
    const char* longName;
    bool takesValue;
};

// Both forms of optionNamed search this table, and its order is the order in which an ambiguous
// prefix lists its candidates. An option listed here but absent from takeOption would be accepted
// without effect.
constexpr OptionName kOptionNames[] = {
    {'s', "--size", true},       {'b', "--buffer", true},   {'f', "--from", true},    {'t', "--to", true},
    {'a', "--align", true},      {0, "--in-align", true},   {'n', "--frames", true},  {'q', "--quiet", false},
    {'j', "--jobs", true},       {0, "--compression", true}, {0, "--fps", true},       {0, "--y4m-tags", true},
    {0, "--info", true},         {0, "--sample", true},     {'h', "--help", false},   {0, "--version", false},
    {0, "--matrix", true},       {0, "--range", true},
};

// The option a long name spells, whole or, as getopt_long reads it, cut to
// a prefix that no other option begins with; null for none.
const OptionName* optionNamed(const std::string& longName) {
    // A whole name is tried first, so an option stays reachable even if a later one is added whose
    // name begins with it.
    for (const OptionName& n : kOptionNames) {
        if (longName == n.longName) return &n;
    }
    std::vector<const OptionName*> starting;
    for (const OptionName& n : kOptionNames) {
        // The length test keeps a bare "--" from matching every option; it can arrive here from an
        // argument such as "--=5", whose name part is just the two dashes.
        if (longName.size() > 2 && strncmp(n.longName, longName.c_str(), longName.size()) == 0) {
            starting.push_back(&n);
        }
    }
    if (starting.size() > 1) {
        std::string names;
        for (size_t i = 0; i < starting.size(); ++i) {
            // Joins the candidates as prose: "--f" gives "--from, --frames or --fps".
            names += std::string(i == 0 ? "" : i + 1 == starting.size() ? " or " : ", ") + starting[i]->longName;
        }
        throw Failure(longName + " is ambiguous: it may be " + names + " (see --help)", true);
    }
    return starting.empty() ? nullptr : starting[0];
}

const OptionName* optionNamed(char shortName) {
    // Options without a short form hold 0, which can't match a character of a command-line
    // argument, since those end at their first zero byte.
    for (const OptionName& n : kOptionNames) {
        if (n.shortName == shortName) return &n;
    }
    return nullptr;
}

// A whole number from `low` to `high`; the message names the range.
int64_t parseNumber(const std::string& text, const std::string& flag, int64_t low, int64_t high) {
    const std::string range = flag + " wants a number from " + std::to_string(low) + " to " + std::to_string(high);
    // Only digits pass, so signs, spaces and hexadecimal are refused here, and strtoll below does
    // not meet text that it would read in part.
    if (text.empty() || text.find_first_not_of("0123456789") != std::string::npos) {
        throw Failure(range + ", not '" + text + "'", true);
    }
    // Counts digits without leading zeros, so that "0000000000000000000025" has two and is read as
    // 25. A text of zeros alone counts as one digit.
    const size_t digits = text.find_first_not_of('0') == std::string::npos ? 1 : text.size() - text.find_first_not_of('0');
    // 18 digits fit an int64_t in any case. Anything longer is not converted but becomes
    // INT64_MAX, which lies above the limits passed in this program and so fails the range test
    // below.
    const int64_t value = digits > 18 ? INT64_MAX : strtoll(text.c_str(), nullptr, 10);
    if (value < low || value > high) throw Failure(range + ", not " + text, true);
    return value;
}

// 2147483647, the largest signed 32-bit value; at this limit the product of two sides still fits
// an int64_t.
constexpr int64_t kLargestSide = (int64_t{1} << 31) - 1;
constexpr int64_t kLargestFrameNumber = int64_t{1} << 40;
constexpr int kMostJobs = 256;
constexpr int64_t kLargestAlignment = int64_t{1} << 30;

Size parseSize(const std::string& text, const std::string& flag) {
    const size_t x = text.find('x');
    if (x == std::string::npos) throw Failure(flag + " wants WIDTHxHEIGHT, not '" + text + "'", true);
    // Splits at the first x, so in "1280x720x2" the height text is "720x2" and parseNumber refuses
    // it. An absent side, as in "1280x", is refused there too as empty text.
    return Size{parseNumber(text.substr(0, x), flag + " width", 1, kLargestSide),
                parseNumber(text.substr(x + 1), flag + " height", 1, kLargestSide)};
}

int64_t parseAlignment(const std::string& text, const std::string& flag) {
    const int64_t a = parseNumber(text, flag, 1, kLargestAlignment);
    // A power of two has a single bit set, and subtracting one clears it and sets those below:
    // 4096 & 4095 is 0, while 12 & 11 is 8 and is refused. The value is at least 1 here, so zero
    // can't slip through the test.
    if ((a & (a - 1)) != 0) throw Failure(flag + " wants a power of two (1, 2, 4, ... 4096 ...), not " + text, true);
    return a;
}

int parseLayout(const std::string& text, const std::string& flag, bool pngAllowed, bool y4mAllowed = true) {
    const int layout = layoutByName(text);
    // Asked before the general test so that y4m gets a hint in place of the unknown-layout
    // message. Of the callers only --info turns y4m off.
    if (layout == kY4m && !y4mAllowed) {
        throw Failure("a y4m frame is a yuv420p frame after a FRAME line: see " + flag + " yuv420p", true);
    }
    // layoutByName gives 0 for a name it does not know, the same 0 that means not given in
    // Options, so it must not be returned as a layout.
    if (layout == 0 || (layout == kPng && !pngAllowed)) {
        throw Failure("unknown layout '" + text + "' for " + flag + "; layouts: " +
                          layoutNames(pngAllowed, y4mAllowed),
                      true);
    }
    return layout;
}

// The values of --matrix and --range, with the names FFmpeg's -colorspace
// and -color_range give them.
struct ColourName {
    const char* name;
    int value;
};
constexpr ColourName kMatrixNames[] = {
    {"bt601", QUILLON_MATRIX_BT601},
    {"bt709", QUILLON_MATRIX_BT709},
    {"bt2020", QUILLON_MATRIX_BT2020},
    {"smpte170m", QUILLON_MATRIX_BT601},
    {"bt470bg", QUILLON_MATRIX_BT601},
    {"bt2020nc", QUILLON_MATRIX_BT2020},
};
constexpr ColourName kRangeNames[] = {
    {"limited", QUILLON_RANGE_LIMITED},
    {"full", QUILLON_RANGE_FULL},
    {"tv", QUILLON_RANGE_LIMITED},
    {"mpeg", QUILLON_RANGE_LIMITED},
    {"pc", QUILLON_RANGE_FULL},
    {"jpeg", QUILLON_RANGE_FULL},
};

// N is deduced from the table, so entries can be added to either table without touching this
// function. Names in the tables must be lower case, because the user's text is lowered before it
// is compared: "BT709" finds bt709.
template <size_t N>
int parseColourName(const std::string& text, const std::string& flag, const ColourName (&names)[N]) {
    std::string lower = text;
    // tolower is defined for unsigned char values and EOF, so a byte above 127 has to be converted
    // first where char is signed.
    for (char& c : lower) c = static_cast<char>(tolower(static_cast<unsigned char>(c)));
    std::string all;
    for (const ColourName& n : names) {
        if (lower == n.name) return n.value;
        // The list for the message grows while the search runs, so by the time the loop ends
        // without a match it holds every name.
        all += std::string(all.empty() ? "" : ", ") + n.name;
    }
    throw Failure(flag + " wants one of " + all + ", not '" + text + "'", true);
}

// N, A-B or A-: a count of at least 1 or a range of frame numbers.
void parseFrames(const std::string& v, Options& o) {
    const size_t dash = v.find('-');
    const std::string forms = "--frames wants N (a count of at least 1), A-B or A- (frames counted from 0), not '" + v + "'";
    // Refuses a leading dash, empty text, foreign characters and a second dash. When there is no
    // dash at all, dash + 1 wraps round to 0 and the last search simply runs over the whole text
    // and finds nothing.
    if (dash == 0 || v.empty() || v.find_first_not_of("0123456789-") != std::string::npos ||
        v.find('-', dash + 1) != std::string::npos) {
        throw Failure(forms, true);
    }
    if (dash == std::string::npos) {
        // Catches "0", "00" and so on ahead of parseNumber, whose message would only give the
        // range.
        if (v.find_first_not_of('0') == std::string::npos) {
            throw Failure("--frames 0 asks for no frames; give a count of at least 1", true);
        }
        o.frameCount = parseNumber(v, "--frames", 1, kLargestFrameNumber);
        return;
    }
    // For "A-" the count stays at -1, which means to the end of the input.
    o.firstFrame = parseNumber(v.substr(0, dash), "--frames", 0, kLargestFrameNumber);
    if (dash + 1 < v.size()) {
        const int64_t last = parseNumber(v.substr(dash + 1), "--frames", 0, kLargestFrameNumber);
        if (last < o.firstFrame) throw Failure("--frames " + v + " is empty", true);
        // Both ends are included: "10-19" gives first frame 10 and a count of 10, and "7-7" gives
        // a count of 1.
        o.frameCount = last - o.firstFrame + 1;
    }
}

void takeOption(const OptionName& name, const std::string& value, Options& o) {
    const std::string option = name.longName;
    // A second value would silently win over the first: refuse it.
    if (o.has(name.longName)) throw Failure(option + " is given twice; give each option once", true);
    // Recorded under the long name, so "-s" followed by "--size" is caught as the same option
    // given twice.
    o.given.push_back(option);
    // Acts at once: options before it have been parsed and could already have failed, while those
    // after it and the file names are not looked at.
    if (option == "--help") {
        fputs(helpText().c_str(), stdout);
        exit(0);
    } else if (option == "--version") {
        printf("%s %s\n", kProgram, QUILLON_VERSION);
        exit(0);
    } else if (option == "--size") {
        o.size = parseSize(value, option);
        o.haveSize = true;
    } else if (option == "--buffer") {
        o.buffer = parseSize(value, option);
        o.haveBuffer = true;
    } else if (option == "--from") {
        o.from = parseLayout(value, option, false);
    } else if (option == "--to") {
        o.to = parseLayout(value, option, true);
    } else if (option == "--align") {
        o.alignOut = parseAlignment(value, option);
    } else if (option == "--in-align") {
        o.alignIn = parseAlignment(value, option);
    } else if (option == "--frames") {
        parseFrames(value, o);
    } else if (option == "--quiet") {
        o.quiet = true;
    } else if (option == "--jobs") {
        o.jobs = static_cast<int>(parseNumber(value, option, 1, kMostJobs));
    } else if (option == "--compression") {
        o.compression = static_cast<int>(parseNumber(value, option, kPngFastest, kPngSmallest));
    } else if (option == "--matrix") {
        o.colours.matrix = static_cast<QuillonMatrix>(parseColourName(value, option, kMatrixNames));
    } else if (option == "--range") {
        o.colours.range = static_cast<QuillonRange>(parseColourName(value, option, kRangeNames));
    } else if (option == "--fps") {
        if (!parseRate(value, &o.fps)) {
            throw Failure("--fps wants frames a second, such as 25 or 30000/1001, not '" + value + "'", true);
        }
        o.haveFps = true;
    } else if (option == "--y4m-tags") {
        // Parsed here over the default tags, which serves a y4m output whose input has no header
        // and reports bad text before a file is touched.
        const std::string problem = parseY4mTags(value, &o.tags);
        if (!problem.empty()) {
            throw Failure("--y4m-tags wants tags of a y4m header such as \"C420mpeg2 It A1:1\": " + problem, true);
        }
        o.haveTags = true;
        o.tagsText = value;
    } else if (option == "--info") {
        o.info = parseLayout(value, option, false, false);
    } else if (option == "--sample") {
        o.sample = parseLayout(value, option, true);
    }
}

// Options as getopt_long reads them: "-s 1280x720", "-s1280x720", "-qs1280x720",
// "--size 1280x720" and "--size=1280x720"; "--" ends them, and "-" is a file.
Options parseOptions(int argc, char** argv) {
    Options o;
    bool optionsEnded = false;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        // A lone "-" counts as a file because it stands for a standard stream, and empty arguments
        // are kept as files too, so that they count towards the number of names given.
        if (optionsEnded || arg == "-" || arg.empty() || arg[0] != '-') {
            o.files.push_back(arg);
            continue;
        }
        if (arg == "--") {
            optionsEnded = true;
            continue;
        }
        // Takes the next argument whatever it looks like, even one that begins with a dash, and
        // moves i past it so that the loop does not read it again as an option or a file.
        auto valueAfter = [&](const std::string& spelt) -> std::string {
            if (i + 1 >= argc) throw Failure(spelt + " needs a value", true);
            return argv[++i];
        };
        if (arg[1] == '-') {
            const size_t equals = arg.find('=');
            // Without an equals sign the position is npos and substr takes the whole argument.
            const std::string spelt = arg.substr(0, equals);
            const OptionName* name = optionNamed(spelt);
            if (name == nullptr) throw Failure("unknown option " + spelt + " (see --help; -- ends the options)", true);
            if (!name->takesValue && equals != std::string::npos) {
                throw Failure(std::string(name->longName) + " takes no value", true);
            }
            // "--size=" passes on an empty value and does not reach for the next argument;
            // refusing it is left to the option's own parser.
            const std::string value = !name->takesValue            ? ""
                                      : equals != std::string::npos ? arg.substr(equals + 1)
                                                                    : valueAfter(name->longName);
            takeOption(*name, value, o);
            continue;
        }
        // A cluster of short options; one that takes a value takes the rest.
        for (size_t at = 1; at < arg.size(); ++at) {
            const OptionName* name = optionNamed(arg[at]);
            if (name == nullptr) {
                throw Failure("unknown option " + (at == 1 ? arg : "-" + arg.substr(at, 1) + " in " + arg) +
                                  " (see --help; -- ends the options)",
                              true);
            }
            if (!name->takesValue) {
                takeOption(*name, "", o);
                continue;
            }
            const std::string spelt = std::string("-") + arg[at];
            takeOption(*name, at + 1 < arg.size() ? arg.substr(at + 1) : valueAfter(spelt), o);
            break;
        }
    }
    // With any other number of files there is no telling which is the input, so names are not
    // consulted and convertFiles reports the count.
    if (o.mode() == Mode::Convert && o.files.size() == 2) {
        // A file named for its layout says what --from or --to would; the
        // standard streams have no name to say it.
        const int from = o.files[0] == "-" ? 0 : layoutFromName(o.files[0]);
        const int to = o.files[1] == "-" ? 0 : layoutFromName(o.files[1]);
        // PNG is not readable as an input, just as --from refuses it, so a .png name leaves the
        // layout unknown. Filling in only zeros is what lets a given option win.
        if (o.from == 0 && from != kPng) o.from = from;
        if (o.to == 0) o.to = to;
    }
    // Has to follow the lookup by extension, as the rules test from and to: --fps with out.y4m and
    // no --to is accepted because to has been set by now.
    refuseOptionsThatDoNotApply(o);
    // A y4m header says the size itself.
    if (!o.haveSize && (o.from != kY4m || o.mode() != Mode::Convert)) {
        throw Failure("missing --size WxH, the picture size (see --help)", true);
    }
    return o;
}

void check(const FrameShape& shape, const char* what) {
    // An empty text from checkShape means the shape is acceptable; otherwise `what` tells the user
    // which side it belongs to, such as input or output.
    const std::string problem = checkShape(shape);
    if (!problem.empty()) throw Failure(std::string(what) + ": " + problem, true);
}

void writeAll(FILE* out, const uint8_t* bytes, int64_t n, const std::string& path) {
    // A short count is treated as an error and not retried, and a message about it can carry
    // errno. Data may still sit in stdio's buffer after success, so some failures show up first at
    // the flush in writeFrame.
    if (fwrite(bytes, 1, static_cast<size_t>(n), out) != static_cast<size_t>(n)) {
        throw Failure("cannot write " + outputName(path) + ": " + strerror(errno));
    }
}

// The name of the picture of frame `frame`: the user's printf pattern, or
// -%04d before the extension when there are many frames.
std::string pictureName(const std::string& output, bool many, int64_t frame) {
    // The returned name depends on where the number can go: "out.png" with many frames becomes
    // "out-%04d.png" and frame 7 gives "out-0007.png". A pattern of the user's own is filled in
    // even for a single picture.
    const size_t percent = output.find('%');
    std::string pattern = output;
    if (percent == std::string::npos) {
        if (!many) return output;
        const size_t dot = output.rfind('.');
        const size_t slash = output.rfind('/');
        // A dot before the last slash belongs to a directory: in "dir.v2/out" the number goes at
        // the end of the name and does not split the directory's.
        const size_t at = dot != std::string::npos && (slash == std::string::npos || dot > slash)
                              ? dot : output.size();
        pattern = output.substr(0, at) + "-%04d" + output.substr(at);
    }
    char name[4096];
    // The user's text serves as the format, so checkPattern must have accepted it first: it may
    // hold one conversion, and that one must read an int, which is why the frame number is cast.
    snprintf(name, sizeof name, pattern.c_str(), static_cast<int>(frame));
    return name;
}

void checkPattern(const std::string& output) {
    const size_t percent = output.find('%');
    if (percent == std::string::npos) return;
    size_t i = percent + 1;
    while (i < output.size() && isdigit(static_cast<unsigned char>(output[i]))) ++i;
    // After the percent sign and its digits there must be a d, and no other percent sign may
    // follow. This refuses "%s", "%-4d", a name ending in "%04", and also "%%".
    if (i >= output.size() || output[i] != 'd' || output.find('%', i) != std::string::npos) {
        throw Failure("the picture name " + output + " may hold one %d (or %04d and the like) and no other %", true);
    }
}

// A status line on stderr that rewrites itself through a carriage return. As a local object it
// also closes that line when an exception unwinds the stack, so the message main prints afterwards
// starts on a line of its own.
class Progress {
public:
    // start_ is declared ahead of last_, and members are initialised in that order, so last_ may
    // be copied from it. A negative total means that the number of frames is unknown.
    Progress(bool shown, int64_t total) : shown_(shown), total_(total), start_(Clock::now()), last_(start_) {}

    // Takes the number of frames finished so far, not the number added since the last call.
    void done(int64_t frames) {
        if (!shown_) return;
        const auto now = Clock::now();
        // At most one update in 200 ms, but the last frame is let through so that the line ends on
        // the full count. With an unknown total no frame matches, and the last figure shown may
        // lag behind.
        if (frames != total_ && now - last_ < std::chrono::milliseconds(200)) return;
        last_ = now;
        const double seconds = std::chrono::duration<double>(now - start_).count();
        const double fps = seconds > 0 ? frames / seconds : 0;
        if (total_ >= 0) {
            // Assumes the average speed so far holds: 25 of 100 frames after 5 s is 5 fps, so the
            // other 75 are put at 15 s.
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
        // Makes a second call harmless: the destructor runs finish() again after the explicit call
        // that precedes the summary.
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

// The most bytes a run on `jobs` threads holds for its frames: jobs + 2
// frames in flight (one when the calling thread does everything), each
// `frameBytes` of input and output, and `jobBytes` of each job's own.
int64_t heldBytes(int jobs, int64_t frameBytes, int64_t jobBytes) {
    // With one job this is one frame and one job's buffers. With 4 jobs, frames of 20 MB and 10 MB
    // for each job it is 6 x 20 + 4 x 10 = 160 MB. The factor jobs + 2 has to follow the number of
    // frames that runFrames keeps in flight.
    return (jobs == 1 ? 1 : jobs + 2) * frameBytes + jobs * jobBytes;
}

// Reads whole frames; a short last frame is an error.
// Frames converted at once by default. Raw and y4m outputs are bound by
// memory bandwidth: 20 frames of 3840x2160 (nv12tile to yuv420p, y4m and yt,
// sp to nv12tile) took 0.26 to 0.31 s on two threads, 0.31 to 0.37 s on one,
// and no less on three or four. PNG output is bound by zlib, which gains
// from every processor. Either way no more jobs than the budget holds.
int defaultJobs(int to, int64_t frameBytes, int64_t jobBytes) {
    // Starts from the wished number and steps down while the budget is exceeded, stopping at 1
    // even if that one is too large. With 20 MB frames, 10 MB a job and 8 processors, 5 jobs would
    // hold 190 MB against a budget of about 188.7 MB, so 4 remain. A number given with --jobs does
    // not pass through here.
    int jobs = to == kPng ? processorCount() : kRawJobs;
    while (jobs > 1 && heldBytes(jobs, frameBytes, jobBytes) > kJobsBudget) --jobs;
    return jobs;
}

void refuseOddSizes(int from, int to, Size picture, const char* what) {
    if (picture.width % 2 == 0 && picture.height % 2 == 0) return;
    if (servedAtOddSizes(from, to)) return;
    throw Failure(std::string(what) + " " + std::to_string(picture.width) + "x" + std::to_string(picture.height) +
                      " is odd, and " + layoutName(from) + " -> " + layoutName(to) +
                      " needs an even width and height (the library's repacking routes drop the chroma of an odd "
                      "last row and column); odd sizes are taken by " + servedAtOddSizesText(),
                  true);
}

// A device, a FIFO or standard output takes one picture: a second would
// follow the first in one stream, and pictures named after it would be
// made beside it (/dev/null-0001.png).
void refuseManyPicturesInPlace(const std::string& output, int64_t count) {
    // A percent sign means that the name is a pattern for separate files. The count must be
    // settled before this is called: -1 stands for a stream of unknown length, which is refused
    // since more than one picture might come.
    if (output.find('%') != std::string::npos || count == 1 || !writtenInPlace(output)) return;
    const std::string how = "; give --frames 1 (or A-A) for one picture, or name files for them, such as frame-%04d.png";
    const std::string takes = output == "-" ? "standard output takes one picture"
                                            : output + " is " + inPlaceKind(output) + ", which takes one picture";
    if (count < 0) {
        throw Failure(takes + ", and the input is a stream of frames that nobody can count" + how, true);
    }
    throw Failure(takes + ", not " + std::to_string(count) + how, true);
}

std::string summaryNames(const std::vector<std::string>& names) {
    if (names.empty()) return "nothing written";
    return names.size() == 1 ? names[0] : names.front() + " to " + names.back();
}

// Writes and flushes, so that a frame reaches a pipe's reader whole.
void writeFrame(FILE* out, const uint8_t* bytes, int64_t n, const std::string& path) {
    writeAll(out, bytes, n, path);
    // fwrite may only have filled stdio's buffer, so a full disk or a closed reader can first be
    // noticed by this flush.
    if (fflush(out) != 0) throw Failure("cannot write " + outputName(path) + ": " + strerror(errno));
}

int convertFiles(const Options& o) {
    if (o.files.size() != 2) throw Failure("give an INPUT and an OUTPUT file (see --help)", true);
    // Throws on every call, so the code after the two checks below can take both layouts as known.
    auto missing = [](const char* option, const char* which, const std::string& file, const std::string& stream) {
        throw Failure("missing " + std::string(option) + " LAYOUT (" +
                          (file == "-" ? stream + " has no name to give it"
                                       : "the " + std::string(which) + " " + file + " is not named for a layout") +
                          "; see --help)",
                      true);
    };
    if (o.from == 0) missing("--from", "input", o.files[0], "standard input");
    if (o.to == 0) missing("--to", "output", o.files[1], "standard output");
    if (!served(o.from, o.to)) {
        throw Failure(std::string("there is no conversion ") + layoutName(o.from) + " -> " + layoutName(o.to) +
                          "; the pairs served are " + servedText(),
                      true);
    }
    // Before anything is read: a y4m input's header is read right below.
    const std::string& output = o.files[1];
    // Both checks have to come before the input is opened, and well before outputs.open(), as
    // opening a file for writing can destroy an input that goes by the same name.
    refuseOutputThatIsInput(o.files[0], output);
    refuseClosedStandardStreams(o.files[0], output);
    std::unique_ptr<FrameReader> reader;
    Size size = o.size;
    Rate rate = o.fps;
    Y4mTags tags = o.tags;
    Colours colours = o.colours;
    if (o.from == kY4m) {
        auto y4m = std::make_unique<Y4mReader>(o.files[0]);
        const Size header = y4m->picture();
        // For a y4m input --size is not needed and serves just as a cross-check; the header's size
        // is used.
        if (o.haveSize && (o.size.width != header.width || o.size.height != header.height)) {
            throw Failure("--size " + std::to_string(o.size.width) + "x" + std::to_string(o.size.height) +
                              " differs from the y4m header's W" + std::to_string(header.width) + " H" +
                              std::to_string(header.height),
                          true);
        }
        size = header;
        if (!o.haveFps) rate = y4m->rate();
        // Tags given on the command line win over the header's, one by one.
        tags = y4m->tags();
        // The result is not looked at because takeOption has already parsed the same text and
        // reported any problem.
        if (o.haveTags) parseY4mTags(o.tagsText, &tags);
        std::string value;
        const Y4mRange range = rangeOf(y4m->tags(), &value);
        // An unknown range matters only where colours are computed and the user gave no --range.
        // For other outputs, such as yuv420p, the samples are passed on without asking what it
        // means.
        if (coloursApply(o) && !o.has("--range")) {
            if (range == Y4mRange::kUnknown) {
                throw Failure("the y4m header's XCOLORRANGE=" + value +
                                  " names no range FULL or LIMITED; give --range limited or --range full",
                              true);
            }
            if (range == Y4mRange::kFull) colours.range = QUILLON_RANGE_FULL;
        }
        // Top or bottom field first; mixed streams (Im) say so frame by
        // frame, which the tool does not read, and stay progressive.
        colours.interlaced = y4m->tags().interlacing == "t" || y4m->tags().interlacing == "b";
        reader = std::move(y4m);
    }
    refuseOddSizes(o.from, o.to, size, "the picture");
    // A y4m frame's samples are laid out as yuv420p, the FRAME line being the reader's concern, so
    // the converter is told YUV420P while messages go on naming y4m.
    FrameShape in = shapeOf(o.from == kY4m ? YUV420P : o.from, size, o.alignIn);
    if (o.haveBuffer) in.buffer = o.buffer;
    check(in, "input");
    const std::string badName = extensionProblem(output, o.to);
    if (!badName.empty()) throw Failure(badName, true);
    const bool png = o.to == kPng;
    if (png) checkPattern(output);
    FrameConverter converter(in, o.to, o.alignOut, colours);
    check(converter.output(), "output");
    // A PNG made from rgb565 input is the one case where the converter hands over RGB565; from
    // YCbCr it delivers 8-bit RGB. The value is used by the PNG encoder alone.
    const PngPixels pixels = converter.output().layout == RGB565 ? PngPixels::kRgb565 : PngPixels::kRgb;
    // Read now, since the converter is moved into the vector further down and must not be asked
    // afterwards.
    const int64_t inputBytes = converter.inputBytes(), outputBytes = converter.outputBytes();

    // A y4m input already has its reader, opened for the header. A raw one can be opened only now,
    // as it takes the frame size that the converter works out.
    if (!reader) reader = std::make_unique<RawReader>(o.files[0], inputBytes);
    FrameReader& input = *reader;
    // -1 means to the end. It becomes a real number below if the input can be counted, and
    // otherwise stays -1 for the rest of the run.
    int64_t count = o.frameCount;
    if (input.frames() >= 0) {
        // May be negative when the first frame asked for lies beyond the end. An input of 20
        // frames with --frames 10-25 has 10 available against a count of 16 and is refused; with
        // "15-" the count becomes 5.
        const int64_t available = input.frames() - o.firstFrame;
        // Without --frames an input of no frames gives no frames; frames
        // that are asked for must be there.
        const bool asked = o.has("--frames");
        if ((asked && available <= 0) || (count >= 0 && count > available)) {
            throw Failure("input holds " + std::to_string(input.frames()) +
                          (input.frames() == 1 ? " frame of " : " frames of ") +
                          std::to_string(inputBytes) + " bytes; --frames asks for frames " +
                          std::to_string(o.firstFrame) + " to " +
                          (count >= 0 ? std::to_string(o.firstFrame + count - 1) : "the end"));
        }
        // For an empty input without --frames this gives 0, and the run goes on with no frames to
        // convert.
        if (count < 0) count = std::max<int64_t>(available, 0);
    }
    if (png) refuseManyPicturesInPlace(output, count);
    input.skip(o.firstFrame);

    // Comes after the checks on layouts, names and counts, so a refused command has not created an
    // output.
    OutputFiles outputs(o.files[0]);
    Progress progress(!o.quiet && isatty(2), count);
    // An unknown count is treated as many, because the first picture has to be named before it is
    // known whether a second one follows.
    const bool many = count != 1;
    FILE* out = png ? nullptr : outputs.open(output);
    if (o.to == kY4m) {
        // The header uses the picture's size, not the buffer's, and has to be written before any
        // frame is delivered to the same stream.
        const std::string header = y4mHeader(size, rate, tags);
        writeFrame(out, reinterpret_cast<const uint8_t*>(header.data()), static_cast<int64_t>(header.size()), output);
    }
    // Each thread converts with its own buffers; files are written here, in
    // frame order.
    // A PNG job also keeps its RGB picture, and its frames' output is the
    // PNG bytes.
    const int64_t frameBytes = inputBytes + (png ? pngBytesBound(size.width, size.height) : outputBytes);
    const int64_t jobBytes = converter.stageBytes() + (png ? outputBytes : 0);
    // More threads than frames would only hold idle buffers, so --jobs 8 for 3 frames runs 3. An
    // empty input still gets one job, which keeps the vector of converters non-empty, and an
    // unknown count sets no practical cap.
    const int jobs = static_cast<int>(std::min<int64_t>(o.jobs > 0 ? o.jobs : defaultJobs(o.to, frameBytes, jobBytes),
                                                        count > 0 ? count : count == 0 ? 1 : INT32_MAX));
    // The last job takes the first converter's buffers, so that none are
    // held idle.
    std::vector<FrameConverter> converters;
    // Reserving up front keeps push_back from relocating converters while the vector fills. For
    // jobs = 3 the loop makes two copies and the move adds the third.
    converters.reserve(static_cast<size_t>(jobs));
    for (int j = 1; j < jobs; ++j) converters.push_back(converter);
    converters.push_back(std::move(converter));
    std::vector<std::vector<uint8_t>> pictures(png ? static_cast<size_t>(jobs) : 0);
    // taken counts frames read and done counts frames written; taken can run ahead by the frames
    // still in flight. The callbacks below refer to both, so they must not outlive this call.
    int64_t done = 0, taken = 0;
    FrameJobs pipeline;
    pipeline.read = [&](uint8_t* frame) {
        // The count is tested first, so once enough frames are taken nothing more is asked of the
        // input. On a live pipe one more read could wait for a frame that nobody wants.
        if ((count >= 0 && taken >= count) || !input.next(frame)) return false;
        ++taken;
        return true;
    };
    pipeline.cancel = [&] { input.cancel(); };
    // The thread number picks the converter and the RGB picture, neither of which is locked. It
    // must lie from 0 to jobs - 1, and two calls with the same number must not overlap.
    pipeline.work = [&](int thread, const uint8_t* frame, std::vector<uint8_t>* bytes) {
        FrameConverter& c = converters[static_cast<size_t>(thread)];
        if (!png) {
            // Bytes outside the picture are never written, and stay zero.
            if (bytes->empty()) bytes->assign(static_cast<size_t>(outputBytes), 0);
            c.convertFrame(frame, bytes->data());
            return;
        }
        std::vector<uint8_t>& rgb = pictures[static_cast<size_t>(thread)];
        // Allocated on the thread's first frame and kept for its later ones, which is the buffer
        // that jobBytes accounts for above.
        if (rgb.empty()) rgb.assign(static_cast<size_t>(outputBytes), 0);
        c.convertFrame(frame, rgb.data());
        const std::string error = encodePng(bytes, rgb.data(), pixels, size.width, size.height, o.compression);
        if (!error.empty()) throw Failure("cannot make a PNG picture: " + error);
    };
    // Frames must arrive here one at a time and in order: a picture's number comes from how many
    // were delivered before it, and a raw file has nothing else to tell its frames apart.
    pipeline.deliver = [&](const std::vector<uint8_t>& bytes) {
        const int64_t n = static_cast<int64_t>(bytes.size());
        if (png) {
            // Numbered as in the input, not from zero: --frames 10-19 gives 0010 to 0019 under the
            // default pattern.
            const std::string name = pictureName(output, many, o.firstFrame + done);
            writeFrame(outputs.open(name), bytes.data(), n, name);
        } else {
            // Written without a flush, as the frame right after it flushes both together.
            if (o.to == kY4m) writeAll(out, reinterpret_cast<const uint8_t*>(kY4mFrameLine), kY4mFrameLineBytes, output);
            writeFrame(out, bytes.data(), n, output);
        }
        progress.done(++done);
    };
    runFrames(jobs, static_cast<size_t>(inputBytes), pipeline);
    // Needed for inputs that could not be counted beforehand, whose end shows up only while
    // reading. It stands before commit(), so an incomplete result is not put in place as the
    // finished output.
    if (count >= 0 && done < count) {
        throw Failure("input ended after " + std::to_string(done) + " of the frames asked for");
    }
    const std::vector<std::string> names = outputs.commit();
    // Ends the status line before the summary, which goes to the same stream.
    progress.finish();
    if (!o.quiet && output != "-") {
        fprintf(stderr, "%s: %lld frame%s %s -> %s, %s\n", kProgram, static_cast<long long>(done),
                done == 1 ? "" : "s", layoutName(o.from), layoutName(o.to), summaryNames(names).c_str());
    }
    return 0;
}

int writeSample(const Options& o) {
    if (o.files.size() != 1) throw Failure("give the OUTPUT file of --sample (see --help)", true);
    const std::string& output = o.files[0];
    const int layout = o.sample;
    const bool png = layout == kPng;
    // True for every output that is drawn tiled first and then converted, including rgb565 and
    // png.
    const bool rgb = png || layout == RGB565 || isRgbLayout(layout);
    const bool y4m = layout == kY4m;
    // There is no input, so its name is passed as empty and only the output is named.
    refuseClosedStandardStreams("", output);
    // An odd sample is drawn where the tiled route to RGB565 and the layout
    // itself take odd sizes.
    if ((o.size.width % 2 != 0 || o.size.height % 2 != 0) && !rgb &&
        (y4m ? !takesOddSizes(YUV420P) : !takesOddSizes(layout))) {
        throw Failure(std::string("a ") + layoutName(layout) + " sample needs an even width and height", true);
    }
    // RGB pictures come from the tiled sample as a conversion of it makes
    // them, in the default colours. With --buffer the sample sits top left
    // in a buffer of that size, the rest zero, and reads back with the same
    // --size and --buffer.
    FrameShape drawn = shapeOf(rgb ? NV12Tile : y4m ? YUV420P : layout, o.size, o.alignOut);
    // For RGB output the buffer describes the finished file and not the tiled frame it is made
    // from, so there it is applied to `file` further down.
    if (o.haveBuffer && !rgb) drawn.buffer = o.buffer;
    check(drawn, "sample");
    // Stays null for the layouts that drawSample draws directly; the uses below are all behind the
    // same rgb or png condition.
    std::unique_ptr<FrameConverter> toRgb(rgb ? new FrameConverter(drawn, layout, 1) : nullptr);
    FrameShape file = png ? toRgb->output() : shapeOf(y4m ? YUV420P : layout, o.size, o.alignOut);
    if (o.haveBuffer) file.buffer = o.buffer;
    check(file, "sample");
    const Layout fileLayout = layoutOf(file);
    const Layout packedRgb = rgb ? layoutOf(toRgb->output()) : Layout{};
    // Filled only if --buffer makes the RGB file differ from the converter's packed output. Its
    // being empty is what tells the loop that no copy is needed. It starts as zeros, and each
    // frame's planes go to the same places, which leaves the padding zero.
    std::vector<uint8_t> padded(rgb && !sameLayout(packedRgb, fileLayout) ? fileLayout.frameBytes : 0);
    const int64_t count = o.frameCount < 0 ? 1 : o.frameCount;
    if (png) checkPattern(output);
    const std::string badName = extensionProblem(output, layout);
    if (!badName.empty()) throw Failure(badName, true);
    if (png) refuseManyPicturesInPlace(output, count);

    std::vector<uint8_t> bytes(static_cast<size_t>(layoutOf(drawn).frameBytes));
    std::vector<uint8_t> converted(static_cast<size_t>(packedRgb.frameBytes));
    OutputFiles outputs;
    Progress progress(!o.quiet && isatty(2), count);
    FILE* out = png ? nullptr : outputs.open(output);
    if (y4m) {
        const std::string header = y4mHeader(o.size, o.fps, o.tags);
        writeFrame(out, reinterpret_cast<const uint8_t*>(header.data()), static_cast<int64_t>(header.size()), output);
    }
    for (int64_t f = 0; f < count; ++f) {
        // The frame number changes the picture, so with --frames N the files differ and the moving
        // marker advances.
        drawSample(drawn, f, bytes.data());
        const uint8_t* frame = bytes.data();
        if (rgb) {
            toRgb->convertFrame(bytes.data(), converted.data());
            frame = converted.data();
            if (!padded.empty()) {
                movePlanes(packedRgb, frame, fileLayout, padded.data());
                frame = padded.data();
            }
        }
        if (png) {
            const std::string name = pictureName(output, count != 1, f);
            // Pictures are encoded straight to their file here, one after another, where a
            // conversion encodes them in memory on its threads. The pixels are 8-bit RGB, as the
            // converter gives for png from a tiled frame.
            const std::string error =
                writePng(outputs.open(name), frame, PngPixels::kRgb, o.size.width, o.size.height, o.compression);
            if (!error.empty()) throw Failure("cannot write " + outputName(name) + ": " + error);
        } else {
            if (y4m) writeAll(out, reinterpret_cast<const uint8_t*>(kY4mFrameLine), kY4mFrameLineBytes, output);
            writeFrame(out, frame, fileLayout.frameBytes, output);
        }
        progress.done(f + 1);
    }
    const std::vector<std::string> names = outputs.commit();
    progress.finish();
    if (!o.quiet && output != "-") {
        fprintf(stderr, "%s: %lld sample frame%s of %s (%lld bytes each) -> %s\n", kProgram,
                static_cast<long long>(count), count == 1 ? "" : "s", layoutName(layout),
                static_cast<long long>(fileLayout.frameBytes), summaryNames(names).c_str());
    }
    return 0;
}

// The --info picture of a tiled layout, drawn and written a band of rows
// at a time.
void writeTilePicture(const Options& o) {
    // Checked here and not in the applicability table, since --info of a layout without tiles is
    // valid as long as no picture is asked for.
    if (!isTiled(o.info)) {
        throw Failure(std::string(layoutName(o.info)) + " has no tiles to picture; the tiled layouts do: " +
                          tiledLayoutNames(),
                      true);
    }
    if (o.files.size() != 1) throw Failure(std::string("give one PICTURE.png to --info ") + layoutName(o.info), true);
    const std::string& output = o.files[0];
    const std::string badName = extensionProblem(output, kPng);
    if (!badName.empty()) throw Failure(badName, true);
    refuseClosedStandardStreams("", output);
    TilePictureRows picture(o.info, o.size);
    // Two bytes a pixel, for RGB565. The one buffer serves every row, which PngRows allows because
    // a row needs to stay valid only until the next is asked for.
    std::vector<uint8_t> row(static_cast<size_t>(2 * picture.width));
    OutputFiles outputs;
    const std::string error = writePngRows(
        outputs.open(output),
        [&](int64_t y) {
            picture.row(y, row.data());
            return row.data();
        },
        PngPixels::kRgb565, picture.width, picture.height, o.compression);
    // Thrown before commit(), so a picture that failed part way is not put in place as the
    // finished output.
    if (!error.empty()) throw Failure("cannot write " + outputName(output) + ": " + error);
    outputs.commit();
    if (!o.quiet && output != "-") {
        fprintf(stderr, "%s: the tiles of %lldx%lld %s (%lldx%lld pixels) -> %s\n", kProgram,
                static_cast<long long>(o.size.width), static_cast<long long>(o.size.height), layoutName(o.info),
                static_cast<long long>(picture.width), static_cast<long long>(picture.height), output.c_str());
    }
}

int main(int argc, char** argv) {
    // Comes before any file is opened: a new file takes the lowest free descriptor, so with a
    // standard stream closed it could become 0, 1 or 2 and be mixed up with that stream.
    holdClosedStandardDescriptors();
    // Has to be set up before the first output is opened, or a signal arriving in between would
    // leave its temporary file behind.
    removeTemporariesOnSignals();
    try {
        const Options o = parseOptions(argc, argv);
        if (o.info != 0) {
            if ((o.size.width % 2 != 0 || o.size.height % 2 != 0) && !takesOddSizes(o.info)) {
                throw Failure(std::string(layoutName(o.info)) + " needs an even width and height", true);
            }
            // alignOut is used although nothing is written, because --info describes the layout as
            // an output with the same --align would have it.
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
        // Status 2 marks a command that was given wrongly, the failures thrown with true as their
        // second argument; 1 marks a run that failed on its files or data.
        return f.usage ? 2 : 1;
    } catch (const std::exception& e) {
        fprintf(stderr, "%s: %s\n", kProgram, e.what());
        // Reached by exceptions of the standard library, such as bad_alloc when a very large
        // --size asks for more memory than there is.
        return 1;
    }
}

}  // namespace
}  // namespace tool

int main(int argc, char** argv) { return tool::main(argc, argv); }
