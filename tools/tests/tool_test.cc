// Runs quillon-convert the way a user does and checks what it leaves behind.
#include <png.h>
#include <stdio.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "quillon.h"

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

// Runs the tool with `args` (file names relative to the work directory).
Result tool(const std::string& args) {
    const std::string errors = path("stderr.txt");
    const std::string command = std::string("cd ") + TOOL_WORK_DIR + " && " + QUILLON_CONVERT +
                                " " + args + " 2>" + errors;
    const int raw = system(command.c_str());
    std::ifstream in(errors);
    return {WIFEXITED(raw) ? WEXITSTATUS(raw) : -1,
            std::string(std::istreambuf_iterator<char>(in), {})};
}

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
    std::vector<uint8_t> t(812);
    for (int i = 0; i < 812; ++i) t[i] = static_cast<uint8_t>(std::min(255, std::max(0, i - 277)));
    return t;
}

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
        const Result r = tool("-q -s " + kSize + " -f " + c.from + " -t " + c.to + " --align " +
                              std::to_string(c.alignment) + " " + in + " " + out);
        ASSERT_EQ(r.status, 0) << r.errors;
        Bytes source = readFile(in);
        const Bytes converted = readFile(out);
        ASSERT_EQ(source.size() % kFrames, 0u);
        ASSERT_EQ(converted.size() % kFrames, 0u);
        const size_t inBytes = source.size() / kFrames, outBytes = converted.size() / kFrames;
        for (int f = 0; f < kFrames; ++f) {
            Bytes expected(outBytes + 8192, 0);
            ColorConvertParams s{};
            s.width = c.bufferWidth;
            s.height = c.bufferHeight;
            s.cropWidth = kWidth;
            s.cropHeight = kHeight;
            s.format = c.src;
            s.buffer = source.data() + f * inBytes;
            ColorConvertParams d{};
            d.width = kWidth;
            d.height = kHeight;
            d.cropWidth = kWidth;
            d.cropHeight = kHeight;
            d.format = c.dst;
            d.buffer = expected.data();
            d.planeAlignment = c.alignment;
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
        {"-s 181x66 -f yuv420p -t sp in.yuv bad.sp", "bad.sp", "yuv420p needs an even width and height"},
        {"-s " + kSize + " -f nv12tile -t png one-and-a-half.nv12tile bad.png", "bad.png", half},
        {"-s " + kSize + " -f nv12tile -t png one-and-a-half.nv12tile bad%d.png", "bad1.png", half},
        {"-s " + kSize + " -f nv12tile -t yuv420p - bad.yuv < one-and-a-half.nv12tile", "bad.yuv", half},
        {"-s " + kSize + " -f yt -t sp " + tiles + " bad.sp", "bad.sp",
         "convert does not serve yt -> sp; it serves nv12tile -> rgb565, sp, yuv420p, yvu420p;"},
        {"-s " + kSize + " -f nv12tile -t yuv420p --frames 1-1 " + tiles + " bad.yuv", "bad.yuv",
         "input holds 1 frame of"},
        {"-s " + kSize + " -f nv12tile -t yuv420p " + tiles + " missing/bad.yuv", "missing/bad.yuv",
         "cannot write missing/bad.yuv"},
        {"-s " + kSize + " -f nv12tile -t yuv420p --align 3 " + tiles + " bad.yuv", "bad.yuv",
         "power of two"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args);
        const Result r = tool(c.args);
        EXPECT_NE(r.status, 0);
        EXPECT_NE(r.errors.find(c.message), std::string::npos) << r.errors;
        EXPECT_FALSE(exists(c.output));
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
