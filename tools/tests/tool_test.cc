// Runs quillon-convert the way a user does and checks what it leaves behind.
#include <png.h>
#include <stdio.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <algorithm>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "quillon.h"
#include "support/records.h"
#include "tile_picture.h"

namespace {

using Bytes = std::vector<uint8_t>;

constexpr int kWidth = 180;   // half of it is not a multiple of 16, the tile count is odd
constexpr int kHeight = 66;   // three tile rows, an unpaired last one
constexpr int kFrames = 2;
const std::string kSize = "180x66";

std::string path(const std::string& name) { return std::string(TOOL_WORK_DIR) + "/" + name; }

struct Result {
    int status;
    std::string errors;
};

// Runs a shell command in the work directory.
Result shell(const std::string& line) {
    const std::string errors = path("stderr.txt");
    const std::string command = std::string("cd ") + TOOL_WORK_DIR + " && " + line + " 2>" + errors;
    const int raw = system(command.c_str());
    std::ifstream in(errors);
    return {WIFEXITED(raw) ? WEXITSTATUS(raw) : -1,
            std::string(std::istreambuf_iterator<char>(in), {})};
}

// Runs the tool with `args` (file names relative to the work directory).
Result tool(const std::string& args) { return shell(std::string(QUILLON_CONVERT) + " " + args); }

Bytes readFile(const std::string& name) {
    std::ifstream in(path(name), std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), {});
}

void writeFile(const std::string& name, const Bytes& bytes) {
    std::ofstream out(path(name), std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

bool exists(const std::string& name) {
    struct stat st;
    return stat(path(name).c_str(), &st) == 0;
}

// Writes a sample of `layout` with `frames` frames unless it is there already.
std::string sample(const std::string& layout, int frames = kFrames) {
    const std::string name = "sample-" + std::to_string(frames) + "." + layout;
    if (!exists(name)) {
        const Result r = tool("-q --size " + kSize + " --frames " + std::to_string(frames) +
                              " --sample " + layout + " " + name);
        EXPECT_EQ(r.status, 0) << r.errors;
    }
    return name;
}

struct Picture {
    int width = 0, height = 0;
    Bytes rgb;  // 8-bit RGB, rows 3 * width apart
};

Picture decodePng(const std::string& name) {
    Picture p;
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, path(name).c_str())) {
        ADD_FAILURE() << name << ": " << image.message;
        return p;
    }
    image.format = PNG_FORMAT_RGB;
    p.rgb.resize(PNG_IMAGE_SIZE(image));
    if (!png_image_finish_read(&image, nullptr, p.rgb.data(), 0, nullptr)) {
        ADD_FAILURE() << name << ": " << image.message;
        return p;
    }
    p.width = static_cast<int>(image.width);
    p.height = static_cast<int>(image.height);
    return p;
}

std::vector<uint8_t> clampTable() {
    unsigned char t[kQuillonClipTableEntries];
    quillonFillClipTable(t);
    return std::vector<uint8_t>(t, t + sizeof t);
}

// Frame f of a file of `frames` equal frames.
Bytes frameOf(const Bytes& file, int frames, int f) {
    const size_t n = file.size() / frames;
    return Bytes(file.begin() + f * n, file.begin() + (f + 1) * n);
}

// Applies `f` to each of the kFrames frames of `file` and joins the results.
Bytes eachFrame(const Bytes& file, const std::function<Bytes(const Bytes&)>& f) {
    Bytes out;
    for (int i = 0; i < kFrames; ++i) {
        const Bytes b = f(frameOf(file, kFrames, i));
        out.insert(out.end(), b.begin(), b.end());
    }
    return out;
}

// The library's convert on one frame of the picture size kWidth x kHeight in
// a buffer of bufferWidth x bufferHeight, into `outBytes` zeroed bytes.
Bytes library(ColorConvertFormat from, Bytes in, int bufferWidth, int bufferHeight, ColorConvertFormat to,
              size_t outBytes) {
    static std::vector<uint8_t> table = clampTable();
    Bytes out(outBytes, 0);
    const ColorConvertParams s =
        qtest::record(from, bufferWidth, bufferHeight, kWidth, kHeight, in.data(), 0);
    const ColorConvertParams d = qtest::record(to, kWidth, kHeight, kWidth, kHeight, out.data());
    EXPECT_EQ(convert(s, d, table.data() + 277), 0);
    return out;
}

constexpr size_t kLuma = kWidth * kHeight;
constexpr size_t kPlanarBytes = kLuma * 3 / 2;
constexpr size_t kSp128mBytes = 256 * (96 + 48);  // 128-byte rows, 32 and 16-row planes
constexpr size_t kTiledLuma = 4 * 3 * 2048;       // 4 tiles a row, 3 tile rows
constexpr size_t kTiledBytes = kTiledLuma + 4 * 2 * 2048;

// Planar Y, Cb, Cr to Y, Cr, Cb, or back.
Bytes swapChroma(const Bytes& p) {
    Bytes out(p.begin(), p.begin() + kLuma);
    out.insert(out.end(), p.begin() + kLuma + kLuma / 4, p.end());
    out.insert(out.end(), p.begin() + kLuma, p.begin() + kLuma + kLuma / 4);
    return out;
}

Bytes planarToSp(const Bytes& p) { return library(YUV420P, p, kWidth, kHeight, SP, kPlanarBytes); }
Bytes planarToSp128m(const Bytes& p) { return library(YUV420P, p, kWidth, kHeight, SP128M, kSp128mBytes); }

// Stored number of tile (c, r) in a plane of `perRow` tiles a row and
// `rows` tile rows: pairs of rows in blocks of four in Z order, a last
// unpaired row as it runs.
size_t tileNumber(size_t c, size_t r, size_t perRow, size_t rows) {
    if (r % 2 == 1) return (c & ~size_t{3}) + c + 2 + (r - 1) * perRow;
    if (rows % 2 == 1 && r == rows - 1) return c + r * perRow;
    return ((c + 2) & ~size_t{3}) + c + r * perRow;
}

// A packed Cb-first semi-planar frame laid out in tiles.
Bytes tiled(const Bytes& sp) {
    Bytes out(kTiledBytes, 0);
    auto plane = [&](const uint8_t* linear, size_t rows, uint8_t* tiles) {
        const size_t tileRows = (rows + 31) / 32;
        for (size_t y = 0; y < rows; ++y) {
            for (size_t x = 0; x < kWidth; ++x) {
                tiles[2048 * tileNumber(x / 64, y / 32, 4, tileRows) + 64 * (y % 32) + x % 64] = linear[y * kWidth + x];
            }
        }
    };
    plane(sp.data(), kHeight, out.data());
    plane(sp.data() + kLuma, kHeight / 2, out.data() + kTiledLuma);
    return out;
}

// A planar frame as YT: luma, then from 4096 on chroma rows 192 bytes apart
// of Cr, Cb pairs.
Bytes yt(const Bytes& p) {
    Bytes out(12288 + 192 * kHeight / 2, 0);
    std::copy_n(p.begin(), kLuma, out.begin());
    for (size_t y = 0; y < kHeight / 2; ++y) {
        for (size_t x = 0; x < kWidth / 2; ++x) {
            out[12288 + 192 * y + 2 * x] = p[kLuma + kLuma / 4 + y * kWidth / 2 + x];
            out[12288 + 192 * y + 2 * x + 1] = p[kLuma + y * kWidth / 2 + x];
        }
    }
    return out;
}

Bytes tiledRgb(const Bytes& p) {
    return library(NV12Tile, tiled(planarToSp(p)), 256, 96, RGB565, 2 * kLuma);
}

bool haveFfmpeg() {
    static const bool found = system("ffmpeg -version >/dev/null 2>&1") == 0;
    if (!found) ADD_FAILURE() << "ffmpeg is needed: scripts/test.sh installs it";
    return found;
}

std::string text(const Bytes& b) { return std::string(b.begin(), b.end()); }

void makeWorkDir() {
    static const bool made = [] {
        const std::string command = std::string("rm -rf ") + TOOL_WORK_DIR + " && mkdir -p " + TOOL_WORK_DIR;
        return system(command.c_str()) == 0;
    }();
    ASSERT_TRUE(made);
}

class ToolTest : public ::testing::Test {
protected:
    void SetUp() override { makeWorkDir(); }
};

// Every pair the tool serves gives, frame by frame, the bytes of a direct
// library call on the same sample, and its frames are as long as the
// library writes.
TEST_F(ToolTest, EveryServedPairMatchesTheLibrary) {
    struct Case {
        const char* from;
        ColorConvertFormat src;
        int bufferWidth, bufferHeight;  // of the sample
        const char* to;
        ColorConvertFormat dst;
        int alignment;
    };
    const Case cases[] = {
        {"nv12tile", NV12Tile, 256, 96, "rgb565", RGB565, 1},
        {"nv12tile", NV12Tile, 256, 96, "sp", SP, 1},
        {"nv12tile", NV12Tile, 256, 96, "yuv420p", YUV420P, 4096},
        {"nv12tile", NV12Tile, 256, 96, "yvu420p", YVU420P, 1},
        {"yuv420p", YUV420P, kWidth, kHeight, "sp128m", SP128M, 1},
        {"yuv420p", YUV420P, kWidth, kHeight, "sp", SP, 64},
        {"yvu420p", YVU420P, kWidth, kHeight, "sp", SP, 1},
        {"sp128m", SP128M, kWidth, kHeight, "yuv420p", YUV420P, 1},
        {"sp128m", SP128M, kWidth, kHeight, "rgb565", RGB565, 1},
        {"yt", YT, kWidth, kHeight, "yuv420p", YUV420P, 1},
        {"yt", YT, kWidth, kHeight, "yuv420p", YUV420P, 256},
    };
    std::vector<uint8_t> table = clampTable();
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.from) + " -> " + c.to + " aligned to " + std::to_string(c.alignment));
        const std::string in = sample(c.from);
        const std::string out = std::string("out.") + c.to;
        const bool aligned = std::string(c.to) == "sp" || std::string(c.to) == "yuv420p" || std::string(c.to) == "yvu420p";
        const Result r = tool("-q -s " + kSize + " -f " + c.from + " -t " + c.to +
                              (aligned ? " --align " + std::to_string(c.alignment) : "") + " " + in + " " + out);
        ASSERT_EQ(r.status, 0) << r.errors;
        Bytes source = readFile(in);
        const Bytes converted = readFile(out);
        ASSERT_EQ(source.size() % kFrames, 0u);
        ASSERT_EQ(converted.size() % kFrames, 0u);
        const size_t inBytes = source.size() / kFrames, outBytes = converted.size() / kFrames;
        for (int f = 0; f < kFrames; ++f) {
            Bytes expected(outBytes + 8192, 0);
            const ColorConvertParams s = qtest::record(c.src, c.bufferWidth, c.bufferHeight, kWidth,
                                                       kHeight, source.data() + f * inBytes, 0);
            const ColorConvertParams d = qtest::record(c.dst, kWidth, kHeight, kWidth, kHeight,
                                                       expected.data(), c.alignment);
            ASSERT_EQ(convert(s, d, table.data() + 277), 0);
            EXPECT_TRUE(std::equal(converted.begin() + f * outBytes,
                                   converted.begin() + (f + 1) * outBytes, expected.begin()))
                << "frame " << f;
            EXPECT_EQ(std::count(expected.begin() + outBytes, expected.end(), 0), 8192)
                << "the library writes past the tool's frame";
        }
    }
}

// The SP128M routes keep YVU420P chroma rows 16-aligned; the tool's files
// are packed, so both orders of the same picture must agree plane for plane.
TEST_F(ToolTest, PackedYvuFilesMatchTheirYuvTwins) {
    const std::string yuv = sample("yuv420p"), yvu = sample("yvu420p");
    ASSERT_EQ(tool("-q -s " + kSize + " -f yuv420p -t sp128m " + yuv + " a.sp128m").status, 0);
    ASSERT_EQ(tool("-q -s " + kSize + " -f yvu420p -t sp128m " + yvu + " b.sp128m").status, 0);
    EXPECT_EQ(readFile("a.sp128m"), readFile("b.sp128m"));

    const std::string sp128m = sample("sp128m");
    ASSERT_EQ(tool("-q -s " + kSize + " -f sp128m -t yuv420p " + sp128m + " c.yuv").status, 0);
    ASSERT_EQ(tool("-q -s " + kSize + " -f sp128m -t yvu420p " + sp128m + " c.yvu").status, 0);
    const Bytes i420 = readFile("c.yuv"), yv12 = readFile("c.yvu");
    ASSERT_EQ(i420.size(), yv12.size());
    const size_t luma = kWidth * kHeight, quarter = luma / 4, frame = luma + 2 * quarter;
    ASSERT_EQ(i420.size(), kFrames * frame);
    for (size_t f = 0; f < kFrames; ++f) {
        const auto a = i420.begin() + f * frame, b = yv12.begin() + f * frame;
        EXPECT_TRUE(std::equal(a, a + luma, b));
        EXPECT_TRUE(std::equal(a + luma, a + luma + quarter, b + luma + quarter));  // Cb
        EXPECT_TRUE(std::equal(a + luma + quarter, a + frame, b + luma));            // Cr
    }
}

// A planar picture in a padded buffer reads as the packed one does.
TEST_F(ToolTest, PaddedBufferReadsLikeThePackedFrame) {
    const Bytes packed = readFile(sample("yuv420p", 1));
    const int stride = 192, rows = 70;
    Bytes padded(stride * rows * 3 / 2, 0x55);
    for (int y = 0; y < kHeight; ++y) std::copy_n(&packed[y * kWidth], kWidth, &padded[y * stride]);
    const size_t luma = kWidth * kHeight, bufferLuma = stride * rows;
    for (int plane = 0; plane < 2; ++plane) {
        for (int y = 0; y < kHeight / 2; ++y) {
            std::copy_n(&packed[luma + plane * luma / 4 + y * kWidth / 2], kWidth / 2,
                        &padded[bufferLuma + plane * bufferLuma / 4 + y * stride / 2]);
        }
    }
    writeFile("padded.yuv", padded);
    ASSERT_EQ(tool("-q -s " + kSize + " -f yuv420p -t sp " + sample("yuv420p", 1) + " a.sp").status, 0);
    const Result r = tool("-q -s " + kSize + " --buffer 192x70 -f yuv420p -t sp padded.yuv b.sp");
    ASSERT_EQ(r.status, 0) << r.errors;
    EXPECT_EQ(readFile("a.sp"), readFile("b.sp"));
}

// Every layout previews the same picture, and the bars have their colours.
TEST_F(ToolTest, PicturesOfEveryLayoutShowTheBars) {
    ASSERT_EQ(tool("-q -s " + kSize + " -f nv12tile -t png " + sample("nv12tile", 1) + " tile.png").status, 0);
    const Picture tile = decodePng("tile.png");
    ASSERT_EQ(tile.width, kWidth);
    ASSERT_EQ(tile.height, kHeight);
    // 75% bars: white, yellow, cyan, green, magenta, red, blue, black.
    const int bars[8][3] = {{1, 1, 1}, {1, 1, 0}, {0, 1, 1}, {0, 1, 0},
                            {1, 0, 1}, {1, 0, 0}, {0, 0, 1}, {0, 0, 0}};
    for (int bar = 0; bar < 8; ++bar) {
        const int x = (2 * bar + 1) * kWidth / 16, y = kHeight / 3;
        for (int channel = 0; channel < 3; ++channel) {
            EXPECT_NEAR(tile.rgb[3 * (y * kWidth + x) + channel], 191 * bars[bar][channel], 12)
                << "bar " << bar << " channel " << channel;
        }
    }
    for (const char* layout : {"sp128m", "sp", "yuv420p", "yvu420p", "yt", "rgb565"}) {
        SCOPED_TRACE(layout);
        const std::string picture = std::string(layout) + ".png";
        const Result r = tool("-q -s " + kSize + " -f " + layout + " -t png " + sample(layout, 1) + " " + picture);
        ASSERT_EQ(r.status, 0) << r.errors;
        EXPECT_EQ(decodePng(picture).rgb, tile.rgb);
    }
}

// Many frames make numbered pictures, a range picks frames by number, and
// standard input streams frame by frame.


// Many frames make numbered pictures, a range picks frames by number, and
// standard input streams frame by frame.
TEST_F(ToolTest, FramesAreNumberedPickedAndStreamed) {
    const std::string tiles = sample("nv12tile", 3);
    ASSERT_EQ(tool("-q -s " + kSize + " -f nv12tile -t png " + tiles + " all.png").status, 0);
    ASSERT_TRUE(exists("all-0000.png") && exists("all-0001.png") && exists("all-0002.png"));
    EXPECT_FALSE(exists("all.png"));
    EXPECT_NE(decodePng("all-0000.png").rgb, decodePng("all-0001.png").rgb) << "the marker moves";

    ASSERT_EQ(tool("-q -s " + kSize + " -f nv12tile -t png --frames 1-2 " + tiles + " pick%02d.png").status, 0);
    EXPECT_FALSE(exists("pick00.png"));
    EXPECT_EQ(decodePng("pick01.png").rgb, decodePng("all-0001.png").rgb);
    EXPECT_EQ(decodePng("pick02.png").rgb, decodePng("all-0002.png").rgb);

    ASSERT_EQ(tool("-q -s " + kSize + " -f nv12tile -t yuv420p " + tiles + " whole.yuv").status, 0);
    ASSERT_EQ(tool("-q -s " + kSize + " -f nv12tile -t yuv420p --frames 2 - streamed.yuv < " + tiles).status, 0);
    ASSERT_EQ(tool("-q -s " + kSize + " -f nv12tile -t yuv420p --frames 2- " + tiles + " last.yuv").status, 0);
    const Bytes whole = readFile("whole.yuv");
    const size_t frame = whole.size() / 3;
    EXPECT_EQ(readFile("streamed.yuv"), Bytes(whole.begin(), whole.begin() + 2 * frame));
    EXPECT_EQ(readFile("last.yuv"), Bytes(whole.begin() + 2 * frame, whole.end()));
}

// Each bad request is refused with a message that names the problem, a
// non-zero status and no output file, finished or not.
TEST_F(ToolTest, BadRequestsLeaveNoOutput) {
    const std::string tiles = sample("nv12tile", 1);
    const Bytes frame = readFile(tiles);
    Bytes longer = frame;
    longer.insert(longer.end(), frame.begin(), frame.begin() + frame.size() / 2);
    writeFile("one-and-a-half.nv12tile", longer);
    const std::string half = "input is not a whole number of frames: its " + std::to_string(longer.size()) +
                             " bytes are 1 frame of " + std::to_string(frame.size()) + " bytes and " +
                             std::to_string(frame.size() / 2) + " bytes over";
    struct Case {
        std::string args;
        std::string output;
        std::string message;
    };
    const Case cases[] = {
        {"-s " + kSize + " -f nv12tiles -t png " + tiles + " bad.png", "bad.png", "unknown layout 'nv12tiles'"},
        {"-s " + kSize + " -f nv12tile -t jpeg " + tiles + " bad.jpeg", "bad.jpeg", "unknown layout 'jpeg'"},
        {"-f nv12tile -t png " + tiles + " bad.png", "bad.png", "missing --size"},
        {"-s 181x66 -f yuv420p -t sp in.yuv bad.sp", "bad.sp",
         "yuv420p -> sp needs an even width and height (the library's repacking routes drop the chroma of an odd "
         "last row and column); odd sizes are taken by nv12tile -> nv12tile, rgb565, png; sp128m"},
        {"-s 181x66 -f yt -t png in.yt bad.png", "bad.png", "yt -> png needs an even width and height"},
        {"-s " + kSize + " -f nv12tile -t png one-and-a-half.nv12tile bad.png", "bad.png", half},
        {"-s " + kSize + " -f nv12tile -t png one-and-a-half.nv12tile bad%d.png", "bad1.png", half},
        {"-s " + kSize + " -f nv12tile -t yuv420p - bad.yuv < one-and-a-half.nv12tile", "bad.yuv", half},
        {"-s " + kSize + " -f rgb565 -t sp " + tiles + " bad.sp", "bad.sp",
         "convert does not serve rgb565 -> sp; it serves nv12tile, sp128m, sp, nv21, yuv420p, yvu420p, yt, y4m -> "
         "nv12tile, sp128m, sp, nv21, yuv420p, yvu420p, yt, rgb565, png, y4m; rgb565 -> rgb565, png"},
        {"-s " + kSize + " -f nv12tile -t yuv420p --frames 1-1 " + tiles + " bad.yuv", "bad.yuv",
         "input holds 1 frame of"},
        {"-s " + kSize + " -f nv12tile -t yuv420p " + tiles + " missing/bad.yuv", "missing/bad.yuv",
         "cannot write missing/bad.yuv"},
        {"-s " + kSize + " -f nv12tile -t yuv420p --align 3 " + tiles + " bad.yuv", "bad.yuv",
         "power of two"},
        {"-s " + kSize + " -f nv12tile -t y4m --align 4096 " + tiles + " bad.y4m", "bad.y4m",
         "--align does not apply"},
        {"-s " + kSize + " -f nv12tile -t png --jobs 0 " + tiles + " bad.png", "bad.png", "--jobs wants a number from 1 to 256, not 0"},
        {"-s " + kSize + " -f nv12tile -t png --compression 10 " + tiles + " bad.png", "bad.png",
         "--compression wants a number from 0 to 9, not 10"},
        {"-s " + kSize + " -f nv12tile -t y4m --fps 0 " + tiles + " bad.y4m", "bad.y4m", "--fps wants"},
        {"-s " + kSize + " --info y4m", "", "see --info yuv420p"},
        {"-s " + kSize + " --info yuv420p bad.png", "bad.png", "only nv12tile has a picture"},
        {"-s " + kSize + " --sample png --buffer 192x70 bad.png", "bad.png", "--buffer does not apply to --sample png"},
        {"-s " + kSize + " --sample y4m --buffer 192x70 bad.y4m", "bad.y4m", "--buffer does not apply to --sample y4m"},
        {"-s " + kSize + " --sample nv12tile --buffer 256x128 bad.nv12tile", "bad.nv12tile",
         "has a buffer of 256x96"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args);
        const Result r = tool(c.args);
        EXPECT_NE(r.status, 0);
        EXPECT_NE(r.errors.find(c.message), std::string::npos) << r.errors;
        if (!c.output.empty()) {
            EXPECT_FALSE(exists(c.output));
        }
    }
    // Nor any half-written file under another name.
    const std::string leftovers = "ls " + path("") + " | grep -q part";
    EXPECT_NE(system(leftovers.c_str()), 0);
}

// --info gives the size of the frames the tool itself writes.
TEST_F(ToolTest, InfoGivesTheFrameSize) {
    for (const char* layout : {"nv12tile", "sp128m", "sp", "yuv420p", "yvu420p", "yt", "rgb565"}) {
        SCOPED_TRACE(layout);
        const Result r = tool(std::string("-s ") + kSize + " --info " + layout + " > info.txt");
        ASSERT_EQ(r.status, 0) << r.errors;
        const Bytes info = readFile("info.txt");
        const std::string text(info.begin(), info.end());
        const std::string size = "frame size: " + std::to_string(readFile(sample(layout, 1)).size()) + " bytes";
        EXPECT_NE(text.find(size), std::string::npos) << text;
    }
}

}  // namespace

namespace {

// Pairs without a direct library route give what the library's routes give
// chained by hand, or the layout's own bytes built here from its
// description. Inputs are made from one planar picture, so every expectation
// is a function of it.
TEST_F(ToolTest, ChainedPairsMatchTheLibraryAndTheLayouts) {
    const Bytes planar = readFile(sample("yuv420p"));
    using Of = std::function<Bytes(const Bytes&)>;
    const Of same = [](const Bytes& p) { return p; };
    const Of tiles = [](const Bytes& p) { return tiled(planarToSp(p)); };
    struct Case {
        const char* from;
        Of input;  // the input frame made from the planar one
        const char* to;
        Of expected;
        const char* options = "";
    };
    const Case cases[] = {
        {"yuv420p", same, "yvu420p", swapChroma},
        {"yvu420p", swapChroma, "yuv420p", same},
        {"sp", planarToSp, "sp128m", planarToSp128m},
        {"sp", planarToSp, "yuv420p", same},
        {"sp", planarToSp, "yvu420p", swapChroma},
        {"sp", planarToSp, "rgb565", tiledRgb},
        {"sp", planarToSp, "nv12tile", tiles},
        {"sp", planarToSp, "yt", yt},
        {"sp128m", planarToSp128m, "sp", planarToSp},
        {"sp128m", planarToSp128m, "nv12tile", tiles},
        {"nv12tile", tiles, "sp128m", planarToSp128m},
        {"nv12tile", tiles, "yt", yt},
        {"nv12tile", tiles, "nv12tile", tiles},
        {"yuv420p", same, "nv12tile", tiles},
        {"yuv420p", same, "yt", yt},
        {"yuv420p", same, "rgb565", tiledRgb},
        {"yvu420p", swapChroma, "nv12tile", tiles},
        {"yt", yt, "sp", planarToSp},
        {"yt", yt, "yvu420p", swapChroma},
        {"yt", yt, "sp128m", planarToSp128m},
        {"yt", yt, "nv12tile", tiles},
        {"yt", yt, "rgb565", tiledRgb},
        {"yuv420p", same, "yuv420p", [](const Bytes& p) {
             Bytes out(p.begin(), p.begin() + kLuma);
             out.resize(12288, 0);
             out.insert(out.end(), p.begin() + kLuma, p.end());
             return out;
         }, "--align 4096"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.from) + " -> " + c.to + " " + c.options);
        const std::string in = std::string("in.") + c.from, out = std::string("out.") + c.to;
        writeFile(in, eachFrame(planar, c.input));
        const Result r = tool("-q -s " + kSize + " -f " + c.from + " -t " + c.to + " " + c.options + " " + in + " " + out);
        ASSERT_EQ(r.status, 0) << r.errors;
        EXPECT_EQ(readFile(out), eachFrame(planar, c.expected));
    }

    // Tiles made by the tool read back through the library's de-tiling.
    writeFile("in.sp", eachFrame(planar, planarToSp));
    ASSERT_EQ(tool("-q -s " + kSize + " -f sp -t nv12tile in.sp made.nv12tile").status, 0);
    ASSERT_EQ(tool("-q -s " + kSize + " -f nv12tile -t sp made.nv12tile back.sp").status, 0);
    EXPECT_EQ(readFile("back.sp"), readFile("in.sp"));
}

// y4m output is what FFmpeg reads as yuv420p, from a file and from a pipe.
TEST_F(ToolTest, Y4mOutputReadsBackThroughFfmpeg) {
    if (!haveFfmpeg()) return;
    const std::string decode = " -f rawvideo -pix_fmt yuv420p -y ";
    for (const char* from : {"nv12tile", "sp128m", "sp", "yt", "yvu420p"}) {
        SCOPED_TRACE(from);
        const std::string in = sample(from);
        ASSERT_EQ(tool("-q -s " + kSize + " -f " + from + " -t yuv420p " + in + " ref.yuv").status, 0);
        const Result r = tool("-q -s " + kSize + " -f " + from + " -t y4m " + in + " out.y4m");
        ASSERT_EQ(r.status, 0) << r.errors;
        ASSERT_EQ(shell("ffmpeg -nostdin -v error -i out.y4m" + decode + "back.yuv").status, 0);
        EXPECT_EQ(readFile("back.yuv"), readFile("ref.yuv"));
    }
    const Result r = tool("-q -s " + kSize + " -f nv12tile -t y4m --fps 30000/1001 " + sample("nv12tile") +
                          " - | tee piped.y4m | ffmpeg -v error -i -" + decode + "piped.yuv");
    ASSERT_EQ(r.status, 0) << r.errors;
    EXPECT_EQ(text(readFile("piped.y4m")).rfind("YUV4MPEG2 W180 H66 F30000:1001 ", 0), 0u);
    ASSERT_EQ(tool("-q -s " + kSize + " -f nv12tile -t yuv420p " + sample("nv12tile") + " ref.yuv").status, 0);
    EXPECT_EQ(readFile("piped.yuv"), readFile("ref.yuv"));
}

// A y4m input has its size in its header and frames of yuv420p, whatever
// FRAME parameters and 4:2:0 siting it names; other streams are refused.
TEST_F(ToolTest, Y4mInputReadsAsYuv420p) {
    if (!haveFfmpeg()) return;
    const std::string planar = sample("yuv420p");
    ASSERT_EQ(shell("ffmpeg -nostdin -v error -f rawvideo -pix_fmt yuv420p -s " + kSize +
                   " -r 30 -i " + planar + " -f yuv4mpegpipe -y ff.y4m").status, 0);
    ASSERT_EQ(tool("-q -s " + kSize + " -f yuv420p -t sp " + planar + " ref.sp").status, 0);
    Result r = tool("-q -f y4m -t sp ff.y4m a.sp");
    ASSERT_EQ(r.status, 0) << r.errors;
    EXPECT_EQ(readFile("a.sp"), readFile("ref.sp"));
    ASSERT_EQ(tool("-q -f y4m -t sp - b.sp < ff.y4m").status, 0);
    EXPECT_EQ(readFile("b.sp"), readFile("ref.sp"));
    ASSERT_EQ(tool("-q -f y4m -t y4m --frames 1- ff.y4m c.y4m").status, 0);
    const Bytes c = readFile("c.y4m"), p = readFile(planar);
    EXPECT_EQ(text(c).rfind("YUV4MPEG2 W180 H66 F30:1 ", 0), 0u) << "the input's rate is kept";
    EXPECT_TRUE(c.size() >= kPlanarBytes && std::equal(c.end() - kPlanarBytes, c.end(), p.end() - kPlanarBytes));

    const Bytes frame = frameOf(p, kFrames, 0);
    auto stream = [&](const std::string& header, const std::string& frameLine, size_t bytes) {
        Bytes b(header.begin(), header.end());
        b.insert(b.end(), frameLine.begin(), frameLine.end());
        b.insert(b.end(), frame.begin(), frame.begin() + bytes);
        return b;
    };
    writeFile("params.y4m", stream("YUV4MPEG2 C420mpeg2 W180 H66 XCOLORRANGE=LIMITED\n", "FRAME Ip\n", kPlanarBytes));
    r = tool("-q -f y4m -t yuv420p params.y4m params.yuv");
    ASSERT_EQ(r.status, 0) << r.errors;
    EXPECT_EQ(readFile("params.yuv"), frame);

    struct Bad {
        Bytes input;
        std::string options, message;
    };
    const Bad bad[] = {
        {stream("YUV4MPEG2 W180 H66 C444\n", "FRAME\n", kPlanarBytes), "", "C444 is not 8-bit 4:2:0"},
        {stream("YUV4MPEG2 W180 H66 C420p10\n", "FRAME\n", kPlanarBytes), "", "C420p10 is not 8-bit 4:2:0"},
        {stream("YUV4MPEG2 W181 H66\n", "FRAME\n", kPlanarBytes), "", "y4m -> sp needs an even width and height"},
        {stream("YUV4MPEG2 H66\n", "FRAME\n", kPlanarBytes), "", "gives no W and H"},
        {stream("YUV4MPEG2 W180 H66\n", "FRAME\n", kPlanarBytes - 1), "", "ends inside y4m frame 0"},
        {stream("YUV4MPEG2 W180 H66\n", "FRAMES\n", kPlanarBytes), "", "does not start with a FRAME line"},
        {frame, "", "is no YUV4MPEG2 stream"},
        {stream("YUV4MPEG2 W180 H66\n", "FRAME\n", kPlanarBytes), "-s 180x64", "differs from the y4m header's W180 H66"},
        {stream("YUV4MPEG2 W180 H66\n", "FRAME\n", kPlanarBytes), "--buffer 192x70", "--buffer does not apply to --from y4m"},
    };
    for (const Bad& b : bad) {
        SCOPED_TRACE(b.message);
        writeFile("bad.y4m", b.input);
        const Result e = tool("-q -f y4m -t sp " + b.options + " bad.y4m bad.sp");
        EXPECT_NE(e.status, 0);
        EXPECT_NE(e.errors.find(b.message), std::string::npos) << e.errors;
        EXPECT_FALSE(exists("bad.sp"));
    }
}

// A sample in a padded buffer is as long as --info says for that buffer and
// reads back, with the same flags, as the packed sample's picture.
TEST_F(ToolTest, SampleInABufferReadsBackWithTheSameFlags) {
    struct Case {
        const char* layout;
        const char* buffer;
    };
    const Case cases[] = {{"sp", "192x70"},      {"yuv420p", "192x70"}, {"yvu420p", "200x66"},
                          {"yt", "192x80"},      {"sp128m", "300x100"}, {"rgb565", "181x67"},
                          {"nv12tile", "256x96"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.layout) + " in " + c.buffer);
        const std::string flags = "-q -s " + kSize + " --buffer " + c.buffer + " ";
        const std::string name = std::string("padded.") + c.layout;
        const std::string l = c.layout;
        const bool aligned = l == "sp" || l == "yuv420p" || l == "yvu420p";
        const std::string align = aligned ? "--align 64 " : "", inAlign = aligned ? "--in-align 64 " : "";
        Result r = tool(flags + "--frames 2 " + align + "--sample " + c.layout + " " + name);
        ASSERT_EQ(r.status, 0) << r.errors;
        ASSERT_EQ(tool(flags + align + "--info " + c.layout + " > info.txt").status, 0);
        EXPECT_NE(text(readFile("info.txt")).find("frame size: " + std::to_string(readFile(name).size() / 2) + " bytes"),
                  std::string::npos);
        r = tool(flags + inAlign + "-f " + c.layout + " -t png --frames 1-1 " + name + " padded.png");
        ASSERT_EQ(r.status, 0) << r.errors;
        ASSERT_EQ(tool("-q -s " + kSize + " -f " + c.layout + " -t png --frames 1-1 " + sample(c.layout) + " packed.png").status, 0);
        EXPECT_EQ(decodePng("padded.png").rgb, decodePng("packed.png").rgb);
    }
}

// Frames converted on many threads come out in order and byte for byte as
// on one; every compression level keeps the pixels.
TEST_F(ToolTest, JobsAndLevelsKeepTheBytes) {
    const std::string tiles = sample("nv12tile", 7);
    for (const char* jobs : {"1", "3", "8"}) {
        SCOPED_TRACE(std::string("--jobs ") + jobs);
        Result r = tool("-q -s " + kSize + " -f nv12tile -t png --jobs " + jobs + " " + tiles + " j" + jobs + "-%d.png");
        ASSERT_EQ(r.status, 0) << r.errors;
        r = tool("-q -s " + kSize + " -f nv12tile -t yuv420p --jobs " + jobs + " " + tiles + " j" + jobs + ".yuv");
        ASSERT_EQ(r.status, 0) << r.errors;
        EXPECT_EQ(readFile(std::string("j") + jobs + ".yuv"), readFile("j1.yuv"));
        for (int f = 0; f < 7; ++f) {
            EXPECT_EQ(readFile("j" + std::string(jobs) + "-" + std::to_string(f) + ".png"),
                      readFile("j1-" + std::to_string(f) + ".png")) << "frame " << f;
        }
    }
    EXPECT_NE(readFile("j1-0.png"), readFile("j1-1.png")) << "frames are not in one another's place";
    for (const char* level : {"0", "9"}) {
        SCOPED_TRACE(std::string("--compression ") + level);
        ASSERT_EQ(tool("-q -s " + kSize + " -f nv12tile -t png --frames 1 --compression " + level + " " + tiles +
                       " level.png").status, 0);
        EXPECT_EQ(decodePng("level.png").rgb, decodePng("j1-0.png").rgb);
    }
    EXPECT_GT(readFile("level.png").size(), 0u);
}

// The picture of the tiled layout: one pixel per buffer byte, the luma plane
// over the chroma plane, tile backgrounds by how the rows are stored, and
// each tile's number drawn at the place the layout gives it.
TEST_F(ToolTest, TilePictureShowsTheStoredOrder) {
    // 7 tile columns of picture (8 stored), 5 luma tile rows and 3 chroma
    // tile rows: both planes end in an unpaired row.
    const Result r = tool("-q -s 448x160 --info nv12tile tiles.png > info.txt");
    ASSERT_EQ(r.status, 0) << r.errors;
    EXPECT_NE(text(readFile("info.txt")).find("5 tile rows"), std::string::npos) << "the --info text is kept";
    const Picture p = decodePng("tiles.png");
    ASSERT_EQ(p.width, 512);
    ASSERT_EQ(p.height, 160 + 16 + 96);
    auto colour = [&](int x, int y) {
        const uint8_t* c = &p.rgb[3 * (y * p.width + x)];
        return uint16_t((c[0] >> 3) << 11 | (c[1] >> 2) << 5 | c[2] >> 3);
    };
    struct Plane {
        int top, tileRows;
    };
    for (const Plane plane : {Plane{0, 5}, Plane{176, 3}}) {
        SCOPED_TRACE("plane at row " + std::to_string(plane.top));
        for (int r = 0; r < plane.tileRows; ++r) {
            for (int c = 0; c < 8; ++c) {
                // A corner clear of the number, the order line and the frames.
                const uint16_t got = colour(64 * c + 58, plane.top + 32 * r + 3);
                const uint16_t want = c == 7                      ? tool::kTileOutside
                                      : r == plane.tileRows - 1 ? tool::kTileUnpaired
                                      : r % 2 == 0              ? tool::kTilePairUpper[r / 2 % 2]
                                                                : tool::kTilePairLower[r / 2 % 2];
                EXPECT_EQ(got, want) << "tile " << c << ", " << r;
            }
        }
    }
    // The number drawn in a tile: its ink, black pixels of the top left corner.
    auto ink = [&](int top, size_t n, int tileRows) {
        for (int r = 0; r < tileRows; ++r) {
            for (int c = 0; c < 8; ++c) {
                if (tileNumber(c, r, 8, tileRows) != n) continue;
                std::vector<bool> mask;
                for (int y = 3; y < 21; ++y) {
                    for (int x = 3; x < 40; ++x) mask.push_back(colour(64 * c + x, top + 32 * r + y) == 0);
                }
                return mask;
            }
        }
        return std::vector<bool>();
    };
    // The chroma plane numbers its first pair as the luma plane does, so the
    // same numbers must look the same wherever they are, and others not.
    for (size_t n : {0, 3, 6, 13, 15}) {
        const std::vector<bool> luma = ink(0, n, 5);
        EXPECT_NE(std::count(luma.begin(), luma.end(), true), 0) << "number " << n;
        EXPECT_EQ(luma, ink(176, n, 3)) << "number " << n;
        EXPECT_NE(luma, ink(0, n + 1, 5)) << "number " << n;
    }
}

}  // namespace
