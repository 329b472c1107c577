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
#include "rgb/rgb_rows.h"
#include "support/records.h"
#include "tile_picture.h"

#ifdef QUILLON_HAVE_LIBYUV
#include <libyuv/planar_functions.h>
#endif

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

// A packed Cb-first semi-planar frame of kWidth x kHeight in rows of tiles,
// as GStreamer places them: each plane in tiles of `width` bytes across,
// as many to a row as cover the width, luma tiles `lumaRows` high and
// chroma tiles `chromaRows` high, as many rows of them as cover the plane,
// the chroma tiles right after the luma tiles, the rest of each tile zero.
Bytes rowsOfTiles(const Bytes& sp, size_t width, size_t lumaRows, size_t chromaRows) {
    const size_t perRow = (kWidth + width - 1) / width;
    const size_t lumaTileRows = (kHeight + lumaRows - 1) / lumaRows;
    const size_t chromaTileRows = (kHeight / 2 + chromaRows - 1) / chromaRows;
    const size_t chromaAt = perRow * lumaTileRows * width * lumaRows;
    Bytes out(chromaAt + perRow * chromaTileRows * width * chromaRows, 0);
    auto plane = [&](const uint8_t* linear, size_t rows, size_t tileRows, uint8_t* tiles) {
        for (size_t y = 0; y < rows; ++y) {
            for (size_t x = 0; x < kWidth; ++x) {
                const size_t tile = y / tileRows * perRow + x / width;
                tiles[tile * width * tileRows + y % tileRows * width + x % width] = linear[y * kWidth + x];
            }
        }
    };
    plane(sp.data(), kHeight, lumaRows, out.data());
    plane(sp.data() + kLuma, kHeight / 2, chromaRows, out.data() + chromaAt);
    return out;
}

// Planar to semi-planar with each pair Cr first.
Bytes planarToNv21(const Bytes& p) {
    Bytes out(p.begin(), p.begin() + kLuma);
    for (size_t i = 0; i < kLuma / 4; ++i) {
        out.push_back(p[kLuma + kLuma / 4 + i]);
        out.push_back(p[kLuma + i]);
    }
    return out;
}

Bytes tiledRgb(const Bytes& p) {
    return library(NV12Tile, tiled(planarToSp(p)), 256, 96, RGB565, 2 * kLuma);
}

// Frames of noise, so that every sample value and every clamp of the RGB
// rule is reached.
Bytes noise(size_t bytes, uint32_t seed) {
    Bytes out(bytes);
    for (uint8_t& b : out) b = uint8_t((seed = seed * 1664525u + 1013904223u) >> 24);
    return out;
}

// The RGB layouts by the tool's names, in the order of quillon::RgbLayout,
// and the rule's writer of a pixel in each.
const char* const kRgbLayouts[] = {"rgbx", "bgrx", "xrgb", "xbgr", "rgba", "bgra",
                                   "argb", "abgr", "rgb",  "bgr",  "rgb16", "bgr16"};
using quillon::RgbLayout;
constexpr int kRgb24 = 8;  // index of rgb

// The options that name a stream's colours, and what they mean. The first
// gives none: the default.
struct Colours {
    const char* options;
    quillon::YcbcrMatrix matrix;
    quillon::YcbcrRange range;
};
const Colours kColours[] = {
    {"", quillon::YcbcrMatrix::kBT601, quillon::YcbcrRange::kLimited},
    {"--matrix bt601 --range limited", quillon::YcbcrMatrix::kBT601, quillon::YcbcrRange::kLimited},
    {"--range full", quillon::YcbcrMatrix::kBT601, quillon::YcbcrRange::kFull},
    {"--matrix bt709", quillon::YcbcrMatrix::kBT709, quillon::YcbcrRange::kLimited},
    {"--matrix BT709 --range pc", quillon::YcbcrMatrix::kBT709, quillon::YcbcrRange::kFull},
    {"--matrix bt2020nc --range tv", quillon::YcbcrMatrix::kBT2020, quillon::YcbcrRange::kLimited},
    {"--matrix bt2020 --range jpeg", quillon::YcbcrMatrix::kBT2020, quillon::YcbcrRange::kFull},
};

// What the RGB rule makes, pixel by pixel, of a file of `frames` planar
// frames of w x h (chroma of half the size, rounded up): each pixel in the
// colours given, with the Cb and Cr of its 2 x 2 block, in layout `layout`
// of kRgbLayouts.
// Interlaced, each luma row takes the chroma row of its own field.
Bytes byTheRule(const Bytes& planar, int w, int h, int frames, int layout, quillon::YcbcrMatrix m,
                quillon::YcbcrRange r, bool interlaced = false) {
    const quillon::RgbCoefficients c = quillon::rgbCoefficientsFor(m, r);
    const size_t cw = (w + 1) / 2, ch = (h + 1) / 2, frame = size_t(w) * h + 2 * cw * ch;
    const int bytes = quillon::bytesPerPixelOf(static_cast<RgbLayout>(layout));
    Bytes out(size_t(frames) * w * h * bytes);
    EXPECT_EQ(planar.size(), frames * frame);
    for (int f = 0; f < frames; ++f) {
        const uint8_t* luma = planar.data() + f * frame;
        const uint8_t* cb = luma + size_t(w) * h;
        const uint8_t* cr = cb + cw * ch;
        for (int y = 0; y < h; ++y) {
            for (int x = 0; x < w; ++x) {
                const size_t row = interlaced ? std::min(size_t(2 * (y / 4) + y % 2), ch - 1) : size_t(y / 2);
                const size_t at = row * cw + x / 2;
                quillon::putRgbIn(static_cast<RgbLayout>(layout), &out[((size_t(f) * h + y) * w + x) * bytes],
                                quillon::ycbcrToRgb(luma[y * w + x], cb[at], cr[at], c));
            }
        }
    }
    return out;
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
    for (const char* layout : {"sp128m", "sp", "yuv420p", "yvu420p", "yt", "nv21", "nv12_64z32", "nv12_16l32s",
                               "nv12_4l4", "nv12_32l32", "nv12_8l128", "nv12_16l16"}) {
        SCOPED_TRACE(layout);
        const std::string picture = std::string(layout) + ".png";
        const Result r = tool("-q -s " + kSize + " -f " + layout + " -t png " + sample(layout, 1) + " " + picture);
        ASSERT_EQ(r.status, 0) << r.errors;
        EXPECT_EQ(decodePng(picture).rgb, tile.rgb);
    }
    // rgb565 holds the tiled frames' rule in 5, 6 and 5 bits: the same
    // picture within what those bits and that rule's rounding lose.
    ASSERT_EQ(tool("-q -s " + kSize + " -f rgb565 -t png " + sample("rgb565", 1) + " rgb565.png").status, 0);
    const Picture rgb565 = decodePng("rgb565.png");
    ASSERT_EQ(rgb565.rgb.size(), tile.rgb.size());
    int worst = 0;
    for (size_t i = 0; i < tile.rgb.size(); ++i) worst = std::max(worst, std::abs(rgb565.rgb[i] - tile.rgb[i]));
    EXPECT_LE(worst, 8);
    EXPECT_NE(rgb565.rgb, tile.rgb) << "png is no longer made in 5, 6 and 5 bits";
    // The sample's pictures and RGB frames are those of its tiled frames.
    ASSERT_EQ(tool("-q -s " + kSize + " --sample png sample.png").status, 0);
    EXPECT_EQ(decodePng("sample.png").rgb, tile.rgb);
    ASSERT_EQ(tool("-q -s " + kSize + " --sample bgr0 sample.bgrx").status, 0);
    ASSERT_EQ(tool("-q -s " + kSize + " -f nv12tile -t bgrx " + sample("nv12tile", 1) + " tile.bgrx").status, 0);
    EXPECT_EQ(readFile("sample.bgrx"), readFile("tile.bgrx"));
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
        {"-s 181x66 -f yuv420p -t yt in.yuv bad.yt", "bad.yt",
         "yuv420p -> yt needs an even width and height (the library's repacking routes drop the chroma of an odd "
         "last row and column); odd sizes are taken by nv12tile, nv12_64z32, nv12_16l32s, nv12_4l4, nv12_32l32, "
         "nv12_8l128, nv12_16l16, sp128m, sp, nv21, yuv420p, yvu420p, y4m -> nv12tile, nv12_64z32, nv12_16l32s, "
         "nv12_4l4, nv12_32l32, nv12_8l128, nv12_16l16, sp128m, sp, nv21, yuv420p, yvu420p, rgb565, rgbx, bgrx, "
         "xrgb, xbgr, rgba, bgra, argb, abgr, rgb, bgr, rgb16, bgr16, png, y4m; rgb565 -> rgb565, png"},
        {"-s 181x66 -f yt -t png in.yt bad.png", "bad.png", "yt -> png needs an even width and height"},
        {"-s " + kSize + " -f nv12tile -t png one-and-a-half.nv12tile bad.png", "bad.png", half},
        {"-s " + kSize + " -f nv12tile -t png one-and-a-half.nv12tile bad%d.png", "bad1.png", half},
        {"-s " + kSize + " -f nv12tile -t yuv420p - bad.yuv < one-and-a-half.nv12tile", "bad.yuv", half},
        {"-s " + kSize + " -f rgb565 -t sp " + tiles + " bad.sp", "bad.sp",
         "there is no conversion rgb565 -> sp; the pairs served are nv12tile, nv12_64z32, nv12_16l32s, nv12_4l4, "
         "nv12_32l32, nv12_8l128, nv12_16l16, sp128m, sp, nv21, yuv420p, yvu420p, yt, y4m -> nv12tile, nv12_64z32, "
         "nv12_16l32s, nv12_4l4, nv12_32l32, nv12_8l128, nv12_16l16, sp128m, sp, nv21, yuv420p, yvu420p, yt, rgb565, "
         "rgbx, bgrx, xrgb, xbgr, rgba, bgra, argb, abgr, rgb, bgr, rgb16, bgr16, png, y4m; "
         "rgb565 -> rgb565, png"},
        {"-s " + kSize + " -f bgrx -t png " + tiles + " bad.png", "bad.png", "there is no conversion bgrx -> png"},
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
        {"-s " + kSize + " --info yuv420p bad.png", "bad.png",
         "yuv420p has no tiles to picture; the tiled layouts do: nv12tile, nv12_64z32, nv12_16l32s, nv12_4l4, "
         "nv12_32l32, nv12_8l128, nv12_16l16"},
        {"-s " + kSize + " --sample png --buffer 192x70 bad.png", "bad.png", "--buffer does not apply to --sample png"},
        {"-s " + kSize + " --sample y4m --buffer 192x70 bad.y4m", "bad.y4m", "--buffer does not apply to --sample y4m"},
        {"-s " + kSize + " --sample nv12tile --buffer 256x128 bad.nv12tile", "bad.nv12tile",
         "has a buffer of 256x96"},
        {"-s " + kSize + " --sample nv12_4l4 --buffer 184x68 bad.nv12_4l4", "bad.nv12_4l4",
         "an nv12_4l4 frame of picture 180x66 has a buffer of 180x68 (whole 4x4 tiles); got 184x68"},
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
    for (const char* layout : {"nv12tile", "sp128m", "sp", "yuv420p", "yvu420p", "yt", "rgb565", "nv21", "nv12_64z32",
                               "nv12_16l32s", "nv12_4l4", "nv12_32l32", "nv12_8l128", "nv12_16l16", "rgbx", "rgb",
                               "bgr16"}) {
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
    const Of mm21 = [](const Bytes& p) { return rowsOfTiles(planarToSp(p), 16, 32, 16); };
    const Of vt12 = [](const Bytes& p) { return rowsOfTiles(planarToSp(p), 4, 4, 4); };
    const Of st12 = [](const Bytes& p) { return rowsOfTiles(planarToSp(p), 32, 32, 32); };
    const Of na12 = [](const Bytes& p) { return rowsOfTiles(planarToSp(p), 8, 128, 128); };
    const Of vm12 = [](const Bytes& p) { return rowsOfTiles(planarToSp(p), 16, 16, 16); };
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
        {"yuv420p", same, "nv12_16l32s", mm21},
        {"nv12_16l32s", mm21, "yuv420p", same},
        {"nv12_16l32s", mm21, "nv12_16l32s", mm21},
        {"sp128m", planarToSp128m, "nv12_4l4", vt12},
        {"nv12_4l4", vt12, "sp", planarToSp},
        {"yt", yt, "nv12_32l32", st12},
        {"nv12_32l32", st12, "yvu420p", swapChroma},
        {"nv12tile", tiles, "nv12_8l128", na12},
        {"nv12_8l128", na12, "nv12tile", tiles},
        {"nv12_8l128", na12, "yt", yt},
        {"nv21", planarToNv21, "nv12_16l16", vm12},
        {"nv12_16l16", vm12, "nv21", planarToNv21},
        {"nv12_16l16", vm12, "rgb565", tiledRgb},
        {"nv12_4l4", vt12, "sp128m", planarToSp128m},
        {"nv12_16l32s", mm21, "nv12_16l16", vm12},
        {"nv21", planarToNv21, "rgb565", tiledRgb},
        {"nv21", planarToNv21, "sp", planarToSp},
        {"nv21", planarToNv21, "yvu420p", swapChroma},
        {"nv21", planarToNv21, "yt", yt},
        {"yvu420p", swapChroma, "nv21", planarToNv21},
        {"sp128m", planarToSp128m, "nv21", planarToNv21},
        {"nv12tile", tiles, "nv21", planarToNv21},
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
        {stream("YUV4MPEG2 W181 H66\n", "FRAME\n", kPlanarBytes), "-t yt", "y4m -> yt needs an even width and height"},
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
        const Result e = tool("-q -f y4m " + (b.options == "-t yt" ? b.options : "-t sp " + b.options) + " bad.y4m bad.sp");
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
                          {"nv12tile", "256x96"},    {"nv12_16l32s", "192x96"}, {"nv12_4l4", "180x68"}};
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

// The picture of rows of tiles: each byte 8 pixels square for 4 x 4 tiles,
// tile rows blue and green in turn, bytes outside the picture shaded, the
// order line through each row of tiles, and each tile's number where the
// stored order puts it, left to right and a row after the other.
TEST_F(ToolTest, RowTilePicturesShowTheStoredOrder) {
    // 5 x 3 luma tiles and 5 x 2 chroma tiles: the numbers of a tile in
    // both planes are the same only in rows of tiles as wide as the plane.
    const Result r = tool("-q -s 20x10 --info nv12_4l4 tiles.png > info.txt");
    ASSERT_EQ(r.status, 0) << r.errors;
    const Picture p = decodePng("tiles.png");
    ASSERT_EQ(p.width, 160);
    ASSERT_EQ(p.height, 96 + 16 + 64);
    auto colour = [&](int x, int y) {
        const uint8_t* c = &p.rgb[3 * (y * p.width + x)];
        return uint16_t((c[0] >> 3) << 11 | (c[1] >> 2) << 5 | c[2] >> 3);
    };
    struct Plane {
        int top, tileRows, rows;
    };
    for (const Plane plane : {Plane{0, 3, 10}, Plane{112, 2, 5}}) {
        SCOPED_TRACE("plane at row " + std::to_string(plane.top));
        for (int r = 0; r < plane.tileRows; ++r) {
            for (int c = 0; c < 5; ++c) {
                SCOPED_TRACE("tile " + std::to_string(c) + ", " + std::to_string(r));
                const uint16_t hue = tool::kTilePairUpper[r % 2];
                // The first and the last byte row of the tile, clear of the
                // number, the order line and the frames.
                for (int row : {0, 3}) {
                    const uint16_t got = colour(32 * c + 28, plane.top + 32 * r + 8 * row + 4);
                    if (4 * r + row < plane.rows) {
                        EXPECT_EQ(got, hue) << "byte row " << row;
                    } else {
                        EXPECT_TRUE(got != hue && got != 0xffff) << "byte row " << row << " is outside";
                    }
                }
                const bool onLine = colour(32 * c + 20, plane.top + 32 * r + 20) == 0xd000;
                EXPECT_EQ(onLine, c < 4) << "the order line runs to the middle of the last tile";
            }
        }
    }
    // The ink of the number of tile n: black pixels of its top left corner.
    auto ink = [&](int top, int n) {
        std::vector<bool> mask;
        for (int y = 2; y < 12; ++y) {
            for (int x = 1; x < 31; ++x) mask.push_back(colour(32 * (n % 5) + x, top + 32 * (n / 5) + y) == 0);
        }
        return mask;
    };
    for (int n : {0, 3, 6, 9}) {
        const std::vector<bool> luma = ink(0, n);
        EXPECT_NE(std::count(luma.begin(), luma.end(), true), 0) << "number " << n;
        EXPECT_EQ(luma, ink(112, n)) << "number " << n;
        EXPECT_NE(luma, ink(0, n + 1)) << "number " << n;
    }
    // GStreamer's Z tiles are nv12tile's.
    ASSERT_EQ(tool("-q -s 448x160 --info nv12tile z.png > info.txt").status, 0);
    ASSERT_EQ(tool("-q -s 448x160 --info nv12_64z32 z32.png > info.txt").status, 0);
    EXPECT_EQ(decodePng("z32.png").rgb, decodePng("z.png").rgb);
}

}  // namespace

namespace {

// Options that shape an output are refused wherever they do not apply, with
// status 2 and no output; a plane alignment of 0 is refused before any
// layout is worked out from it.
TEST_F(ToolTest, OptionsThatDoNotApplyAreRefused) {
    const std::string tiles = sample("nv12tile", 1);
    const std::string convert = "-s " + kSize + " -f nv12tile " + tiles + " ";
    struct Case {
        std::string args, message;
    };
    std::vector<Case> cases;
    for (const char* to : {"i420", "yv12", "nv12", "nv12tile", "sp128m", "yt"}) {
        cases.push_back({convert + "-t " + to + " --align 0 bad.bin", "--align wants a number from 1 to"});
    }
    for (const char* to : {"yt", "sp128m", "nv12tile", "png", "rgb565", "y4m"}) {
        cases.push_back({convert + "-t " + to + " --align 64 bad.bin", "--align does not apply to --from nv12tile --to " + std::string(to)});
    }
    const Case more[] = {
        {convert + "-t yuv420p --fps 30 bad.bin", "--fps does not apply to --from nv12tile --to yuv420p"},
        {convert + "-t yuv420p --compression 5 bad.bin", "--compression does not apply"},
        {convert + "-t sp --y4m-tags It bad.bin", "--y4m-tags does not apply"},
        {convert + "-t sp --in-align 64 bad.bin", "--in-align does not apply to --from nv12tile"},
        {"-s " + kSize + " --jobs 2 --sample sp bad.bin", "--jobs does not apply to --sample sp"},
        {"-s " + kSize + " --frames 2 --info sp", "--frames does not apply to --info sp"},
        {"-s " + kSize + " --compression 3 --info nv12tile", "--compression does not apply to --info nv12tile"},
        {"-s " + kSize + " --fps 30 --sample png bad.png", "--fps does not apply to --sample png"},
        {"-s " + kSize + " --info sp --sample sp bad.bin", "not both"},
        {"-s " + kSize + " -j 99999999999 -f nv12tile -t sp " + tiles + " bad.bin", "--jobs wants a number from 1 to 256"},
        {"-s " + kSize + " -j 257 -f nv12tile -t sp " + tiles + " bad.bin", "--jobs wants a number from 1 to 256, not 257"},
        {"-s " + kSize + " --quiet=yes --info sp", "--quiet takes no value"},
        {"-s " + kSize + " -qx --info sp", "unknown option -x in -qx"},
        {convert + "-t yuv420p --matrix bt709 bad.bin", "--matrix does not apply to --from nv12tile --to yuv420p"},
        {convert + "-t y4m --range full bad.bin", "--range does not apply to --from nv12tile --to y4m"},
        {convert + "-t rgb565 --range full bad.bin", "--range does not apply to --from nv12tile --to rgb565"},
        {"-s " + kSize + " -f rgb565 -t png --matrix bt709 in.rgb565 bad.png",
         "--matrix does not apply to --from rgb565 --to png"},
        {"-s " + kSize + " --range full --sample bgrx bad.bin", "--range does not apply to --sample bgrx"},
        {convert + "-t bgrx --matrix bt2021 bad.bin",
         "--matrix wants one of bt601, bt709, bt2020, smpte170m, bt470bg, bt2020nc, not 'bt2021'"},
        {convert + "-t bgrx --range 0_255 bad.bin", "--range wants one of limited, full, tv, mpeg, pc, jpeg, not '0_255'"},
    };
    cases.insert(cases.end(), std::begin(more), std::end(more));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args);
        const Result r = tool(c.args);
        EXPECT_EQ(r.status, 2) << r.errors;
        EXPECT_NE(r.errors.find(c.message), std::string::npos) << r.errors;
        EXPECT_FALSE(exists("bad.bin") || exists("bad.png"));
    }
    const std::string help = text(Bytes([] {
        const Result r = tool("--help > help.txt");
        EXPECT_EQ(r.status, 0);
        return readFile("help.txt");
    }()));
    for (const char* row : {"--in-align      INPUT sp, nv21, yuv420p, yvu420p", "--fps           OUTPUT and --sample y4m",
                            "--jobs          conversions", "--matrix        OUTPUT rgbx to bgr16, and png of a YCbCr INPUT",
                            "--range         OUTPUT rgbx to bgr16, and png of a YCbCr INPUT"}) {
        EXPECT_NE(help.find(row), std::string::npos) << row;
    }
}

// Values attached to their options, as getopt reads them, mean what they
// mean apart, short flags may be bundled, and long ones cut to a prefix
// that names one option.
TEST_F(ToolTest, AttachedValuesAreTaken) {
    const std::string tiles = sample("nv12tile");
    ASSERT_EQ(tool("-q -s " + kSize + " -f nv12tile -t yuv420p --jobs 2 " + tiles + " apart.yuv").status, 0);
    for (const std::string& spelt : {"-q -s" + kSize + " -fnv12tile -tyuv420p -j2",
                                     "--quiet --size=" + kSize + " --from=nv12tile --to=yuv420p --jobs=2",
                                     "-qs" + kSize + " -f nv12tile -t yuv420p -j 2",
                                     "--qu --siz " + kSize + " --fro=nv12tile --t yuv420p --j=2"}) {
        SCOPED_TRACE(spelt);
        const Result r = tool(spelt + " " + tiles + " attached.yuv");
        ASSERT_EQ(r.status, 0) << r.errors;
        EXPECT_EQ(readFile("attached.yuv"), readFile("apart.yuv"));
    }
}

// --info names its picture as every output is named, and says where it went.
TEST_F(ToolTest, InfoPictureIsNamedAndReported) {
    for (const char* bad : {"tiles.jpg", "tiles.mp4", "tiles.yuv"}) {
        SCOPED_TRACE(bad);
        const Result r = tool("-s 448x160 --info nv12tile " + std::string(bad));
        EXPECT_EQ(r.status, 2);
        EXPECT_NE(r.errors.find("is named as"), std::string::npos) << r.errors;
        EXPECT_FALSE(exists(bad));
    }
    const Result r = tool("-s 448x160 --info nv12tile tiles.png > info.txt");
    ASSERT_EQ(r.status, 0) << r.errors;
    EXPECT_NE(r.errors.find("-> tiles.png"), std::string::npos) << r.errors;
    EXPECT_EQ(decodePng("tiles.png").width, 512);
}

// No frames in is no frames out, and no error: a y4m header alone, an empty
// raw file or stream. Frames asked for must still be there.
TEST_F(ToolTest, NoFramesInGiveNoFramesOut) {
    writeFile("empty.y4m", Bytes{'Y', 'U', 'V', '4', 'M', 'P', 'E', 'G', '2', ' ', 'W', '8', ' ', 'H', '6', ' ',
                                 'F', '3', '0', ':', '1', ' ', 'I', 't', '\n'});
    writeFile("empty.bin", {});
    Result r = tool("-q -f y4m -t y4m empty.y4m none.y4m");
    ASSERT_EQ(r.status, 0) << r.errors;
    EXPECT_EQ(text(readFile("none.y4m")), "YUV4MPEG2 W8 H6 F30:1 It A0:0 C420jpeg XYSCSS=420JPEG\n");
    r = tool("-q -f y4m -t sp empty.y4m none.sp");
    ASSERT_EQ(r.status, 0) << r.errors;
    EXPECT_TRUE(exists("none.sp") && readFile("none.sp").empty());
    r = tool("-q -f y4m -t png empty.y4m none.png");
    ASSERT_EQ(r.status, 0) << r.errors;
    EXPECT_FALSE(exists("none.png") || exists("none-0000.png"));
    for (const std::string& input : {std::string("empty.bin"), std::string("- < empty.bin")}) {
        SCOPED_TRACE(input);
        r = tool("-q -s " + kSize + " -f nv12tile -t yuv420p " + input.substr(0, input.find(' ')) + " none.yuv" +
                 (input.size() > 9 ? input.substr(1) : ""));
        ASSERT_EQ(r.status, 0) << r.errors;
        EXPECT_TRUE(exists("none.yuv") && readFile("none.yuv").empty());
    }
    r = tool("-q -s " + kSize + " -f nv12tile -t yuv420p --frames 1 empty.bin asked.yuv");
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.errors.find("input holds 0 frames"), std::string::npos) << r.errors;
    EXPECT_FALSE(exists("asked.yuv"));
}

// The whole y4m header: a y4m input's tags pass through unchanged (the tool
// never resamples), the defaults are progressive JPEG-sited 4:2:0, tags can
// be given, and FFmpeg reads the field order they say.
TEST_F(ToolTest, Y4mHeadersKeepTheirTags) {
    if (!haveFfmpeg()) return;
    const Bytes frame = frameOf(readFile(sample("yuv420p")), kFrames, 0);
    auto stream = [&](const std::string& header) {
        Bytes b(header.begin(), header.end());
        const std::string line = "FRAME\n";
        b.insert(b.end(), line.begin(), line.end());
        b.insert(b.end(), frame.begin(), frame.end());
        return b;
    };
    auto header = [&](const std::string& name) {
        const std::string t = text(readFile(name));
        return t.substr(0, t.find('\n') + 1);
    };
    auto fieldOrder = [&](const std::string& name) {
        const Result r = shell("ffprobe -v error -select_streams v -show_entries stream=field_order -of csv=p=0 " +
                               name + " > order.txt");
        EXPECT_EQ(r.status, 0) << r.errors;
        const std::string t = text(readFile("order.txt"));
        return t.substr(0, t.find('\n'));
    };
    writeFile("tagged.y4m", stream("YUV4MPEG2 W180 H66 F30000:1001 It A10:11 C420mpeg2 XYSCSS=420MPEG2 XCOLORRANGE=LIMITED\n"));
    ASSERT_EQ(tool("-q -f y4m -t y4m tagged.y4m same.y4m").status, 0);
    EXPECT_EQ(header("same.y4m"), "YUV4MPEG2 W180 H66 F30000:1001 It A10:11 C420mpeg2 XYSCSS=420MPEG2 XCOLORRANGE=LIMITED\n");
    EXPECT_EQ(fieldOrder("same.y4m"), "tt");

    ASSERT_EQ(tool("-q -s " + kSize + " -f yuv420p -t y4m " + sample("yuv420p") + " plain.y4m").status, 0);
    EXPECT_EQ(header("plain.y4m"), "YUV4MPEG2 W180 H66 F25:1 Ip A0:0 C420jpeg XYSCSS=420JPEG\n");
    EXPECT_EQ(fieldOrder("plain.y4m"), "progressive");
    ASSERT_EQ(tool("-q -s " + kSize + " --sample y4m plain-sample.y4m").status, 0);
    EXPECT_EQ(header("plain-sample.y4m"), "YUV4MPEG2 W180 H66 F25:1 Ip A0:0 C420jpeg XYSCSS=420JPEG\n");

    Result r = tool("-q -s " + kSize + " -f yuv420p -t y4m --y4m-tags \"C420paldv Ib A1:1\" --fps 50 " + sample("yuv420p") +
                    " given.y4m");
    ASSERT_EQ(r.status, 0) << r.errors;
    EXPECT_EQ(header("given.y4m"), "YUV4MPEG2 W180 H66 F50:1 Ib A1:1 C420paldv XYSCSS=420PALDV\n");
    EXPECT_EQ(fieldOrder("given.y4m"), "bb");
    r = tool("-q -f y4m -t y4m --y4m-tags Ip tagged.y4m retagged.y4m");
    ASSERT_EQ(r.status, 0) << r.errors;
    EXPECT_EQ(header("retagged.y4m"), "YUV4MPEG2 W180 H66 F30000:1001 Ip A10:11 C420mpeg2 XYSCSS=420MPEG2 XCOLORRANGE=LIMITED\n");

    for (const char* bad : {"W64", "Ix", "C444", "A1", "F30:1", ""}) {
        SCOPED_TRACE(bad);
        r = tool("-q -s " + kSize + " -f yuv420p -t y4m --y4m-tags \"" + std::string(bad) + "\" " + sample("yuv420p") + " badtags.y4m");
        EXPECT_EQ(r.status, 2);
        EXPECT_NE(r.errors.find("--y4m-tags wants tags"), std::string::npos) << r.errors;
        EXPECT_FALSE(exists("badtags.y4m"));
    }
}

// Odd sizes go wherever every step serves them: the tiled route to RGB565
// gives the library's bytes, other layouts show the same picture, and odd
// y4m and planar frames are FFmpeg's (chroma rounded up).
TEST_F(ToolTest, OddSizesWhereEveryStepServesThem) {
    const int w = 181, h = 67;
    const std::string size = "181x67";
    ASSERT_EQ(tool("-q -s " + size + " --frames 2 --sample nv12tile odd.nv12tile").status, 0);
    ASSERT_EQ(tool("-q -s " + size + " -f nv12tile -t rgb565 odd.nv12tile odd.rgb565").status, 0);
    const Bytes tiles = readFile("odd.nv12tile"), rgb = readFile("odd.rgb565");
    ASSERT_EQ(rgb.size(), 2u * 2 * w * h);
    std::vector<uint8_t> table = clampTable();
    for (int f = 0; f < 2; ++f) {
        Bytes in(tiles.begin() + f * tiles.size() / 2, tiles.begin() + (f + 1) * tiles.size() / 2);
        Bytes expected(2 * (w + 3) / 4 * 4 * h, 0);
        const ColorConvertParams s = qtest::record(NV12Tile, 256, 96, w, h, in.data(), 0);
        const ColorConvertParams d = qtest::record(RGB565, (w + 3) / 4 * 4, h, w, h, expected.data());
        ASSERT_EQ(convert(s, d, table.data() + 277), 0);
        EXPECT_TRUE(std::equal(rgb.begin() + f * 2 * w * h, rgb.begin() + (f + 1) * 2 * w * h, expected.begin()))
            << "frame " << f;
    }
    ASSERT_EQ(tool("-q -s " + size + " -f nv12tile -t png --frames 1 odd.nv12tile tiled.png").status, 0);
    EXPECT_EQ(decodePng("tiled.png").width, w);
    // The same picture through the steps that only lay bytes out.
    ASSERT_EQ(tool("-q -s " + size + " --sample sp odd.sp").status, 0);
    for (const std::string& way : {std::string("-f sp -t png odd.sp"), "-f sp -t nv12tile odd.sp odd-made.nv12tile && " +
                                   std::string(QUILLON_CONVERT) + " -q -s " + size + " -f nv12tile -t png odd-made.nv12tile",
                                   "-f sp -t sp128m odd.sp odd.sp128m && " + std::string(QUILLON_CONVERT) + " -q -s " +
                                   size + " -f sp128m -t png odd.sp128m"}) {
        SCOPED_TRACE(way);
        const Result r = tool("-q -s " + size + " " + way + " again.png");
        ASSERT_EQ(r.status, 0) << r.errors;
        EXPECT_EQ(decodePng("again.png").rgb, decodePng("tiled.png").rgb);
    }
    if (!haveFfmpeg()) return;
    // FFmpeg's odd planar frames and y4m streams, both ways.
    ASSERT_EQ(tool("-q -s " + size + " --frames 2 --sample yuv420p odd.yuv").status, 0);
    EXPECT_EQ(readFile("odd.yuv").size(), 2u * (w * h + 2 * 91 * 34));
    ASSERT_EQ(shell("ffmpeg -nostdin -v error -f rawvideo -pix_fmt yuv420p -s " + size +
                    " -i odd.yuv -f yuv4mpegpipe -y ff-odd.y4m").status, 0);
    Result r = tool("-q -f y4m -t yuv420p ff-odd.y4m back.yuv");
    ASSERT_EQ(r.status, 0) << r.errors;
    EXPECT_EQ(readFile("back.yuv"), readFile("odd.yuv"));
    ASSERT_EQ(tool("-q -s " + size + " -f yuv420p -t y4m odd.yuv odd.y4m").status, 0);
    ASSERT_EQ(shell("ffmpeg -nostdin -v error -i odd.y4m -f rawvideo -pix_fmt yuv420p -y ff-back.yuv").status, 0);
    EXPECT_EQ(readFile("ff-back.yuv"), readFile("odd.yuv"));
    // Planes swapped and back, and Cr first pairs split and back.
    ASSERT_EQ(tool("-q -s " + size + " -f yuv420p -t yvu420p odd.yuv odd.yv12").status, 0);
    ASSERT_EQ(tool("-q -s " + size + " -f yvu420p -t nv21 odd.yv12 odd.nv21").status, 0);
    ASSERT_EQ(tool("-q -s " + size + " -f nv21 -t y4m odd.nv21 odd-again.y4m").status, 0);
    EXPECT_EQ(readFile("odd-again.y4m"), readFile("odd.y4m"));
}

// nv21 is FFmpeg's: semi-planar with Cr first, to and from every layout.
TEST_F(ToolTest, Nv21IsFfmpegs) {
    const std::string planar = sample("yuv420p");
    ASSERT_EQ(tool("-q -s " + kSize + " -f yuv420p -t nv21 " + planar + " out.nv21").status, 0);
    const Bytes p = readFile(planar), nv21 = readFile("out.nv21");
    ASSERT_EQ(nv21.size(), p.size());
    for (int f = 0; f < kFrames; ++f) {
        const Bytes a = frameOf(p, kFrames, f), b = frameOf(nv21, kFrames, f);
        EXPECT_TRUE(std::equal(a.begin(), a.begin() + kLuma, b.begin()));
        for (size_t i = 0; i < kLuma / 4; ++i) {
            ASSERT_EQ(b[kLuma + 2 * i], a[kLuma + kLuma / 4 + i]) << "Cr first, pair " << i;
            ASSERT_EQ(b[kLuma + 2 * i + 1], a[kLuma + i]) << "Cb second, pair " << i;
        }
    }
    ASSERT_EQ(tool("-q -s " + kSize + " -f nv21 -t nv12tile out.nv21 back.nv12tile").status, 0);
    ASSERT_EQ(tool("-q -s " + kSize + " -f nv12tile -t yuv420p back.nv12tile back.yuv").status, 0);
    EXPECT_EQ(readFile("back.yuv"), p);
    ASSERT_EQ(tool("-q -s " + kSize + " --sample nv21 sample.nv21").status, 0);
    EXPECT_EQ(readFile("sample.nv21"), frameOf(nv21, kFrames, 0));
    if (!haveFfmpeg()) return;
    ASSERT_EQ(shell("ffmpeg -nostdin -v error -f rawvideo -pix_fmt yuv420p -s " + kSize + " -i " + planar +
                    " -f rawvideo -pix_fmt nv21 -y ff.nv21").status, 0);
    EXPECT_EQ(readFile("ff.nv21"), nv21);
}

}  // namespace

namespace {

bool haveGstreamer() {
    static const bool found = system("gst-launch-1.0 --version >/dev/null 2>&1") == 0;
    if (!found) ADD_FAILURE() << "gst-launch-1.0 is needed: scripts/test.sh installs it";
    return found;
}

// A GStreamer dump of NV12_64Z32 frames reads as its planar twin, and the
// tool's frames of it read back the same; the chroma tiles follow the luma
// tiles directly, where nv12tile puts them on the next 8192 bytes. Widths
// are multiples of 8 and heights even, where GStreamer's I420 planes are
// packed.
TEST_F(ToolTest, Nv12_64z32IsGstreamers) {
    if (!haveGstreamer()) return;
    for (const char* size : {"352x288", "200x130", "136x98", "64x32"}) {
        SCOPED_TRACE(size);
        const std::string s = size, w = s.substr(0, s.find('x')), h = s.substr(s.find('x') + 1);
        ASSERT_EQ(shell("gst-launch-1.0 -q videotestsrc num-buffers=2 pattern=ball ! video/x-raw,format=I420,width=" +
                        w + ",height=" + h + " ! tee name=t t. ! queue ! filesink location=gst.i420 t. ! queue ! "
                        "videoconvert ! video/x-raw,format=NV12_64Z32 ! filesink location=gst.z32").status, 0);
        Result r = tool("-q -s " + s + " -f nv12_64z32 -t yuv420p gst.z32 z32.i420");
        ASSERT_EQ(r.status, 0) << r.errors;
        EXPECT_EQ(readFile("z32.i420"), readFile("gst.i420"));
        r = tool("-q -s " + s + " -f yuv420p -t nv12_64z32 gst.i420 mine.z32");
        ASSERT_EQ(r.status, 0) << r.errors;
        EXPECT_EQ(readFile("mine.z32").size(), readFile("gst.z32").size());
        ASSERT_EQ(tool("-q -s " + s + " -f nv12_64z32 -t yuv420p mine.z32 back.i420").status, 0);
        EXPECT_EQ(readFile("back.i420"), readFile("gst.i420"));
    }
    const Result r = tool("-s 352x288 --info nv12_64z32 > z32.txt");
    ASSERT_EQ(r.status, 0) << r.errors;
    EXPECT_NE(text(readFile("z32.txt")).find("CbCr tiles: offset 110592,"), std::string::npos);
    ASSERT_EQ(tool("-s 352x288 --info nv12tile > tile.txt").status, 0);
    EXPECT_NE(text(readFile("tile.txt")).find("CbCr tiles: offset 114688,"), std::string::npos);
}

// Frames of the GStreamer layouts in rows of tiles, both ways, against
// GStreamer's own packing and unpacking (videoconvert to and from them,
// rawvideoparse for the tool's frames), odd sizes included. The pictures are
// compared as NV12 frames in GStreamer's placement: rows rounded up to 4
// bytes, the chroma plane after an even number of rows.
//
// GStreamer 1.22's videoconvert hands out NV12_16L32S frames with as many
// chroma bytes as luma bytes, where the chroma tiles end at half as many;
// its rawvideoparse, and later versions throughout, end the frame there, as
// the tool does. Such frames are cut to the tool's here.
TEST_F(ToolTest, RowsOfTilesAreGstreamers) {
    if (!haveGstreamer()) return;
    struct Case {
        const char* layout;
        const char* gstFormat;
        const char* parseFormat;
    };
    const Case cases[] = {{"nv12_16l32s", "NV12_16L32S", "nv12-16l32s"},
                          {"nv12_4l4", "NV12_4L4", "nv12-4l4"},
                          {"nv12_32l32", "NV12_32L32", "nv12-32l32"},
                          {"nv12_8l128", "NV12_8L128", "nv12-8l128"}};
    // The first `to` bytes of each frame of `from` bytes.
    auto cut = [](const Bytes& file, size_t from, size_t to) {
        Bytes out;
        for (size_t at = 0; at + from <= file.size(); at += from) {
            out.insert(out.end(), file.begin() + at, file.begin() + at + to);
        }
        return out;
    };
    for (const Case& c : cases) {
        for (const char* size : {"200x130", "181x67", "65x33", "6x2"}) {
            SCOPED_TRACE(std::string(c.layout) + " " + size);
            const std::string s = size, w = s.substr(0, s.find('x')), h = s.substr(s.find('x') + 1);
            const int width = std::stoi(w), height = std::stoi(h);
            const std::string caps = "width=" + w + ",height=" + h;
            const std::string nv12 = " --buffer " + std::to_string((width + 3) / 4 * 4) + "x" +
                                     std::to_string((height + 1) / 2 * 2) + " -f nv12 ";
            ASSERT_EQ(shell("gst-launch-1.0 -q videotestsrc num-buffers=2 pattern=ball ! video/x-raw,format=NV12," +
                            caps + " ! tee name=t t. ! queue ! filesink location=gst.nv12 t. ! queue ! videoconvert ! "
                            "video/x-raw,format=" + c.gstFormat + " ! filesink location=gst.tiled").status, 0);
            ASSERT_EQ(tool("-q -s " + s + nv12 + "-t yuv420p gst.nv12 ref.yuv").status, 0);
            ASSERT_EQ(tool("-q -s " + s + nv12 + "-t nv12 gst.nv12 ref.nv12").status, 0);
            Result r = tool("-q -s " + s + " -f yuv420p -t " + c.layout + " ref.yuv mine.tiled");
            ASSERT_EQ(r.status, 0) << r.errors;
            const size_t gstFrame = readFile("gst.tiled").size() / 2, frame = readFile("mine.tiled").size() / 2;
            if (std::string(c.layout) == "nv12_16l32s" && 3 * gstFrame == 4 * frame) {
                writeFile("gst.tiled", cut(readFile("gst.tiled"), gstFrame, frame));
            } else {
                EXPECT_EQ(frame, gstFrame);
            }
            for (const char* to : {"yuv420p", "nv12"}) {
                r = tool("-q -s " + s + " -f " + c.layout + " -t " + to + " gst.tiled from-gst.out");
                ASSERT_EQ(r.status, 0) << r.errors;
                EXPECT_EQ(readFile("from-gst.out"), readFile(std::string("ref.") + (to[0] == 'y' ? "yuv" : "nv12")))
                    << to;
            }
            ASSERT_EQ(shell(std::string("gst-launch-1.0 -q filesrc location=mine.tiled ! rawvideoparse format=") +
                            c.parseFormat + " width=" + w + " height=" + h + " ! videoconvert ! video/x-raw,format=NV12 ! filesink location=back.nv12").status, 0);
            ASSERT_EQ(tool("-q -s " + s + nv12 + "-t yuv420p back.nv12 back.yuv").status, 0);
            EXPECT_EQ(readFile("back.yuv"), readFile("ref.yuv"));
        }
    }
}

// nv12_16l16 reads as libyuv's DetilePlane and DetileSplitUVPlane read
// 16 x 16 tiles, both on tiles the tool wrote and on noise, whose bytes
// outside the picture are not zero; odd sizes included.
TEST_F(ToolTest, Nv12_16l16IsLibyuvs) {
#ifndef QUILLON_HAVE_LIBYUV
    ADD_FAILURE() << "libyuv is needed: scripts/test.sh installs it";
#else
    for (const char* size : {"181x67", "200x130", "16x16", "17x33", "1x1"}) {
        SCOPED_TRACE(size);
        const std::string s = size;
        const int w = std::stoi(s.substr(0, s.find('x'))), h = std::stoi(s.substr(s.find('x') + 1));
        const int cw = (w + 1) / 2, ch = (h + 1) / 2, rowBytes = (w + 15) / 16 * 16;
        const size_t lumaBytes = size_t(rowBytes) * ((h + 15) / 16 * 16);
        const size_t frame = lumaBytes + size_t(rowBytes) * ((ch + 15) / 16 * 16);
        // The planar frames libyuv makes of a file of such frames.
        auto detiled = [&](const Bytes& tiles) {
            Bytes out;
            for (size_t at = 0; at + frame <= tiles.size(); at += frame) {
                Bytes planar(size_t(w) * h + 2 * size_t(cw) * ch);
                uint8_t* cb = planar.data() + w * h;
                EXPECT_EQ(libyuv::DetilePlane(&tiles[at], rowBytes, planar.data(), w, w, h, 16), 0);
                libyuv::DetileSplitUVPlane(&tiles[at + lumaBytes], rowBytes, cb, cw, cb + cw * ch, cw, 2 * cw, ch, 16);
                out.insert(out.end(), planar.begin(), planar.end());
            }
            return out;
        };
        ASSERT_EQ(tool("-q -s " + s + " --frames 2 --sample yuv420p ref.yuv").status, 0);
        Result r = tool("-q -s " + s + " -f yuv420p -t nv12_16l16 ref.yuv mine.vm12");
        ASSERT_EQ(r.status, 0) << r.errors;
        EXPECT_EQ(readFile("mine.vm12").size(), 2 * frame);
        EXPECT_EQ(detiled(readFile("mine.vm12")), readFile("ref.yuv"));

        Bytes noise(2 * frame);
        uint32_t state = 12345;
        for (uint8_t& b : noise) b = uint8_t((state = state * 1664525u + 1013904223u) >> 24);
        writeFile("noise.vm12", noise);
        r = tool("-q -s " + s + " -f vm12 -t yuv420p noise.vm12 noise.yuv");
        ASSERT_EQ(r.status, 0) << r.errors;
        EXPECT_EQ(readFile("noise.yuv"), detiled(noise));
    }
#endif
}

// At odd sizes the repacking goes through the frame views, which keep the
// chroma of the last row and column: FFmpeg's nv12 of an odd picture, and
// every layout's picture of it the same.
TEST_F(ToolTest, OddFramesRepackWithTheirLastChroma) {
    if (!haveFfmpeg()) return;
    const std::string size = "181x67";
    ASSERT_EQ(tool("-q -s " + size + " --frames 2 --sample yuv420p odd.yuv").status, 0);
    ASSERT_EQ(shell("ffmpeg -nostdin -v error -f rawvideo -pix_fmt yuv420p -s " + size +
                    " -i odd.yuv -f rawvideo -pix_fmt nv12 -y ff-odd.nv12").status, 0);
    ASSERT_EQ(tool("-q -s " + size + " -f yuv420p -t nv12 odd.yuv odd.nv12").status, 0);
    EXPECT_EQ(readFile("odd.nv12"), readFile("ff-odd.nv12"));
    for (const char* layout : {"nv12tile", "nv12_64z32", "sp128m", "sp", "yvu420p", "nv21", "nv12_16l32s", "nv12_4l4",
                               "nv12_32l32", "nv12_8l128", "nv12_16l16"}) {
        SCOPED_TRACE(layout);
        Result r = tool("-q -s " + size + " -f nv12 -t " + layout + " odd.nv12 odd.any");
        ASSERT_EQ(r.status, 0) << r.errors;
        r = tool("-q -s " + size + " -f " + layout + " -t yuv420p odd.any odd-back.yuv");
        ASSERT_EQ(r.status, 0) << r.errors;
        EXPECT_EQ(readFile("odd-back.yuv"), readFile("odd.yuv"));
        r = tool("-q -s " + size + " -f " + layout + " -t png --frames 1 odd.any odd-any.png");
        ASSERT_EQ(r.status, 0) << r.errors;
        ASSERT_EQ(tool("-q -s " + size + " -f yuv420p -t png --frames 1 odd.yuv odd-yuv.png").status, 0);
        EXPECT_EQ(decodePng("odd-any.png").rgb, decodePng("odd-yuv.png").rgb);
    }
}

// Where --from or --to is left out, the file's extension names the layout
// (a layout's name or alias, y4m, png, in any case), and the run is the one
// the options would make; an option given wins over the name.
TEST_F(ToolTest, LayoutsComeFromTheNames) {
    const std::string tiles = sample("nv12tile");
    const Bytes planar = readFile(sample("yuv420p"));
    writeFile("mislabelled.sp", readFile(tiles));
    ASSERT_EQ(tool("-q -s " + kSize + " -f yuv420p -t y4m " + sample("yuv420p") + " named.y4m").status, 0);
    struct Case {
        std::string named, spelt, out;
    };
    const Case cases[] = {
        {tiles + " out.yuv420p", "-f nv12tile -t yuv420p " + tiles, "out.yuv420p"},
        {tiles + " out.I420", "-f nv12tile -t yuv420p " + tiles, "out.I420"},
        {tiles + " out.nv12_64z32", "-f nv12tile -t nv12_64z32 " + tiles, "out.nv12_64z32"},
        {"-t nv12tile " + sample("yuv420p") + " out.bin", "-f yuv420p -t nv12tile " + sample("yuv420p"), "out.bin"},
        {"-f nv12tile mislabelled.sp out.yv12", "-f nv12tile -t yvu420p " + tiles, "out.yv12"},
        {tiles + " out-%d.png", "-f nv12tile -t png " + tiles, "out-1.png"},
        {sample("yuv420p") + " out.y4m", "-f yuv420p -t y4m " + sample("yuv420p"), "out.y4m"},
        {tiles + " out.BGR0", "-f nv12tile -t bgrx " + tiles, "out.BGR0"},
        {tiles + " out.rgb24", "-f nv12tile -t rgb " + tiles, "out.rgb24"},
        {tiles + " out.rgb16", "-f nv12tile -t rgb16 " + tiles, "out.rgb16"},
        {"-t rgb565 " + tiles + " out.rgb16", "-f nv12tile -t rgb565 " + tiles, "out.rgb16"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.named);
        const bool png = c.out.find(".png") != std::string::npos;
        Result r = tool("-q -s " + kSize + " " + c.spelt + (png ? " ref.png" : " ref.bin"));
        ASSERT_EQ(r.status, 0) << r.errors;
        r = tool("-q -s " + kSize + " " + c.named);
        ASSERT_EQ(r.status, 0) << r.errors;
        EXPECT_EQ(readFile(c.out), readFile(png ? "ref-0001.png" : "ref.bin"));
    }
    // A y4m input gives its size too.
    const Result r = tool("-q named.y4m named.yuv420p");
    ASSERT_EQ(r.status, 0) << r.errors;
    EXPECT_EQ(readFile("named.yuv420p"), planar);
}

// --help lists every layout and alias the options take, and --info lists
// only the layouts it describes.
TEST_F(ToolTest, HelpAndMessagesListTheLayoutsTaken) {
    const std::string help = text(Bytes([] {
        EXPECT_EQ(tool("--help > help.txt").status, 0);
        return readFile("help.txt");
    }()));
    const size_t listed = help.find("\nLayouts:"), aliased = help.find("\nAliases:");
    ASSERT_NE(listed, std::string::npos);
    ASSERT_NE(aliased, std::string::npos);
    const std::string layouts = help.substr(listed, aliased - listed);
    // The aliases' paragraph, its wrapped lines joined by single spaces.
    std::string aliases;
    for (const char c : help.substr(aliased + 1, help.find("\n\n", aliased + 1) - aliased - 1)) {
        if (c != ' ' && c != '\n') aliases += c;
        else if (!aliases.empty() && aliases.back() != ' ') aliases += ' ';
    }
    // "unknown layout 'x' for --to; layouts: a, b (also c = a, d = e = b; any case)"
    auto taken = [](const std::string& option) {
        const std::string message = tool("-s " + kSize + " " + option + " bogus in.bin out.bin").errors;
        const size_t from = message.find("layouts: "), also = message.find(" (also ");
        EXPECT_TRUE(from != std::string::npos && also != std::string::npos) << message;
        std::vector<std::string> names, groups;
        std::string list = message.substr(from + 9, also - from - 9) + ", ";
        for (size_t at = 0, end; (end = list.find(", ", at)) != std::string::npos; at = end + 2) {
            names.push_back(list.substr(at, end - at));
        }
        list = message.substr(also + 7, message.find("; any case") - also - 7) + ", ";
        for (size_t at = 0, end; (end = list.find(", ", at)) != std::string::npos; at = end + 2) {
            groups.push_back(list.substr(at, end - at));
        }
        return std::make_pair(names, groups);
    };
    const auto to = taken("--to");
    EXPECT_GE(to.first.size(), 11u);
    for (const std::string& name : to.first) {
        EXPECT_NE(layouts.find("  " + name + "  "), std::string::npos) << name << " is not in --help:\n" << layouts;
    }
    for (const std::string& group : to.second) {
        EXPECT_NE(aliases.find(group), std::string::npos) << group << " is not in --help: " << aliases;
    }
    const auto info = taken("--info");
    for (const std::string& name : info.first) {
        SCOPED_TRACE("--info " + name);
        const Result r = tool("-s " + kSize + " --info " + name + " > info.txt");
        EXPECT_EQ(r.status, 0) << r.errors;
    }
    EXPECT_EQ(std::count(info.first.begin(), info.first.end(), "y4m"), 0);
    EXPECT_EQ(std::count(info.first.begin(), info.first.end(), "png"), 0);
}

}  // namespace

namespace {

// Where two files first differ, or nothing when they are the same.
std::string firstDifference(const Bytes& got, const Bytes& want) {
    if (got.size() != want.size()) {
        return std::to_string(got.size()) + " bytes, not " + std::to_string(want.size());
    }
    const auto at = std::mismatch(got.begin(), got.end(), want.begin());
    if (at.first == got.end()) return "";
    return "byte " + std::to_string(at.first - got.begin()) + " is " + std::to_string(*at.first) + ", not " +
           std::to_string(*at.second);
}

using Of = std::function<Bytes(const Bytes&)>;
const Of kSame = [](const Bytes& p) { return p; };
const Of kTiles = [](const Bytes& p) { return tiled(planarToSp(p)); };
const Of kMm21 = [](const Bytes& p) { return rowsOfTiles(planarToSp(p), 16, 32, 16); };

// Each RGB layout, from a linear source and from both kinds of tiles, in
// every matrix and range the options name (FFmpeg's names included), is the
// rule's frame for frame: each pixel with the chroma of its 2 x 2 block, in
// the layout's byte order. The other sources, each read as it is stored
// (Cr first, padded rows, yt's chroma plane), give it too, and so do odd
// sizes, whose last column and row take the chroma rounded up.
TEST_F(ToolTest, RgbOutputsFollowTheRule) {
    const Bytes planar = noise(kFrames * kPlanarBytes, 2024);
    struct Source {
        const char* layout;
        Of input;
    };
    for (const Source& src : {Source{"yuv420p", kSame}, Source{"nv12tile", kTiles}, Source{"nv12_16l32s", kMm21}}) {
        const std::string in = std::string("noise.") + src.layout;
        writeFile(in, eachFrame(planar, src.input));
        for (const Colours& colours : kColours) {
            for (int l = 0; l < 12; ++l) {
                SCOPED_TRACE(std::string(src.layout) + " -> " + kRgbLayouts[l] + " " + colours.options);
                const std::string out = std::string("out.") + kRgbLayouts[l];
                const Result r = tool("-q -s " + kSize + " -f " + src.layout + " -t " + kRgbLayouts[l] + " " +
                                      colours.options + " " + in + " " + out);
                ASSERT_EQ(r.status, 0) << r.errors;
                EXPECT_EQ(firstDifference(readFile(out), byTheRule(planar, kWidth, kHeight, kFrames, l,
                                                                   colours.matrix, colours.range)),
                          "");
            }
        }
    }

    struct Other {
        const char* layout;
        Of input;
        int to;       // of kRgbLayouts
        int colours;  // of kColours
    };
    const Other others[] = {
        {"sp", planarToSp, 8, 6},
        {"nv21", planarToNv21, 1, 4},
        {"yvu420p", swapChroma, 4, 2},
        {"sp128m", planarToSp128m, 3, 3},
        {"yt", yt, 11, 5},
        {"nv12_64z32", kTiles, 0, 4},  // at this size the chroma tiles follow the luma tiles in both
        {"nv12_4l4", [](const Bytes& p) { return rowsOfTiles(planarToSp(p), 4, 4, 4); }, 7, 6},
        {"nv12_32l32", [](const Bytes& p) { return rowsOfTiles(planarToSp(p), 32, 32, 32); }, 9, 3},
        {"nv12_8l128", [](const Bytes& p) { return rowsOfTiles(planarToSp(p), 8, 128, 128); }, 10, 2},
        {"nv12_16l16", [](const Bytes& p) { return rowsOfTiles(planarToSp(p), 16, 16, 16); }, 6, 5},
    };
    for (const Other& o : others) {
        const Colours& colours = kColours[o.colours];
        SCOPED_TRACE(std::string(o.layout) + " -> " + kRgbLayouts[o.to] + " " + colours.options);
        const std::string in = std::string("noise.") + o.layout, out = std::string("out.") + kRgbLayouts[o.to];
        writeFile(in, eachFrame(planar, o.input));
        const Result r = tool("-q -s " + kSize + " -f " + o.layout + " -t " + kRgbLayouts[o.to] + " " +
                              colours.options + " " + in + " " + out);
        ASSERT_EQ(r.status, 0) << r.errors;
        EXPECT_EQ(firstDifference(readFile(out),
                                  byTheRule(planar, kWidth, kHeight, kFrames, o.to, colours.matrix, colours.range)),
                  "");
    }

    const int w = 181, h = 67;
    const Bytes odd = noise(kFrames * (w * h + 2 * 91 * 34), 7);
    writeFile("odd.yuv", odd);
    ASSERT_EQ(tool("-q -s 181x67 -f yuv420p -t nv12_4l4 odd.yuv odd.nv12_4l4").status, 0);
    ASSERT_EQ(tool("-q -s 181x67 -f yuv420p -t nv12tile odd.yuv odd.nv12tile").status, 0);
    for (const char* from : {"yuv420p odd.yuv", "nv12_4l4 odd.nv12_4l4", "nv12tile odd.nv12tile"}) {
        for (int l : {kRgb24, 11}) {
            SCOPED_TRACE(std::string(from) + " -> " + kRgbLayouts[l]);
            const Result r = tool("-q -s 181x67 --matrix bt709 --range full -t " + std::string(kRgbLayouts[l]) +
                                  " -f " + from + " odd.out");
            ASSERT_EQ(r.status, 0) << r.errors;
            EXPECT_EQ(firstDifference(readFile("odd.out"), byTheRule(odd, w, h, kFrames, l, quillon::YcbcrMatrix::kBT709,
                                                                     quillon::YcbcrRange::kFull)),
                      "");
        }
    }
}

// PNG pictures are 8-bit RGB by the same rule, in the colours the options
// name; a picture of rgb565 widens its own fields to 8 bits.
TEST_F(ToolTest, PicturesAreEightBitsByTheRule) {
    const Bytes planar = noise(kFrames * kPlanarBytes, 99);
    const Bytes second = frameOf(planar, kFrames, 1);
    struct Source {
        const char* layout;
        Of input;
    };
    for (const Source& src : {Source{"yuv420p", kSame}, Source{"nv12tile", kTiles}, Source{"nv12_16l32s", kMm21}}) {
        const std::string in = std::string("noise.") + src.layout;
        writeFile(in, eachFrame(planar, src.input));
        for (const Colours& colours : kColours) {
            SCOPED_TRACE(std::string(src.layout) + " " + colours.options);
            const Result r = tool("-q -s " + kSize + " -f " + src.layout + " -t png --frames 1-1 " + colours.options +
                                  " " + in + " picture.png");
            ASSERT_EQ(r.status, 0) << r.errors;
            const Bytes png = readFile("picture.png");
            ASSERT_GT(png.size(), 26u);
            EXPECT_EQ(png[24], 8) << "bits a channel";
            EXPECT_EQ(png[25], 2) << "RGB";
            EXPECT_EQ(firstDifference(decodePng("picture.png").rgb,
                                      byTheRule(second, kWidth, kHeight, 1, kRgb24, colours.matrix, colours.range)),
                      "");
        }
    }
    const Bytes pixels = noise(2 * kLuma, 5);
    writeFile("noise.rgb565", pixels);
    const Result r = tool("-q -s " + kSize + " -f rgb565 -t png noise.rgb565 rgb565.png");
    ASSERT_EQ(r.status, 0) << r.errors;
    Bytes widened;
    for (size_t i = 0; i < kLuma; ++i) {
        const unsigned v = pixels[2 * i] | pixels[2 * i + 1] << 8, red = v >> 11, green = v >> 5 & 63, blue = v & 31;
        widened.insert(widened.end(), {uint8_t(red << 3 | red >> 2), uint8_t(green << 2 | green >> 4),
                                       uint8_t(blue << 3 | blue >> 2)});
    }
    EXPECT_EQ(firstDifference(decodePng("rgb565.png").rgb, widened), "");
}

// A y4m stream's XCOLORRANGE tag, as FFmpeg writes and reads it, gives the
// range of its RGB and png output; --range and --matrix win over it. A
// value that is neither FULL nor LIMITED is refused where the range counts,
// and passes where it does not. A stream of interlaced frames (It, Ib)
// takes each field's own chroma.
TEST_F(ToolTest, Y4mColourRangeSetsTheRange) {
    const Bytes planar = noise(kFrames * kPlanarBytes, 31);
    auto stream = [&](const std::string& tags, const char* interlacing = "p") {
        const std::string header =
            "YUV4MPEG2 W180 H66 F25:1 I" + std::string(interlacing) + " A0:0 C420jpeg" + tags + "\n";
        Bytes b(header.begin(), header.end());
        for (int f = 0; f < kFrames; ++f) {
            const std::string line = "FRAME\n";
            const Bytes frame = frameOf(planar, kFrames, f);
            b.insert(b.end(), line.begin(), line.end());
            b.insert(b.end(), frame.begin(), frame.end());
        }
        return b;
    };
    using quillon::YcbcrMatrix;
    using quillon::YcbcrRange;
    struct Case {
        const char* tags;
        const char* options;
        YcbcrMatrix matrix;
        YcbcrRange range;
        const char* interlacing = "p";
    };
    const Case cases[] = {
        {"", "", YcbcrMatrix::kBT601, YcbcrRange::kLimited, "t"},
        {" XCOLORRANGE=FULL", "", YcbcrMatrix::kBT601, YcbcrRange::kFull, "b"},
        {"", "", YcbcrMatrix::kBT601, YcbcrRange::kLimited},
        {" XCOLORRANGE=FULL", "", YcbcrMatrix::kBT601, YcbcrRange::kFull},
        {" XCOLORRANGE=full", "", YcbcrMatrix::kBT601, YcbcrRange::kFull},
        {" XCOLORRANGE=LIMITED", "", YcbcrMatrix::kBT601, YcbcrRange::kLimited},
        {" XCOLORRANGE=FULL XCOLORRANGE=LIMITED", "", YcbcrMatrix::kBT601, YcbcrRange::kLimited},
        {" XCOLORRANGE=FULL", "--range limited", YcbcrMatrix::kBT601, YcbcrRange::kLimited},
        {" XCOLORRANGE=LIMITED", "--range full", YcbcrMatrix::kBT601, YcbcrRange::kFull},
        {" XCOLORRANGE=FULL", "--matrix bt709", YcbcrMatrix::kBT709, YcbcrRange::kFull},
        {" XCOLORRANGE=BOGUS", "--range full", YcbcrMatrix::kBT601, YcbcrRange::kFull},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.tags) + " " + c.options + " I" + c.interlacing);
        const bool interlaced = c.interlacing[0] != 'p';
        writeFile("in.y4m", stream(c.tags, c.interlacing));
        Result r = tool("-q -f y4m -t bgra " + std::string(c.options) + " in.y4m out.bgra");
        ASSERT_EQ(r.status, 0) << r.errors;
        EXPECT_EQ(firstDifference(readFile("out.bgra"),
                                  byTheRule(planar, kWidth, kHeight, kFrames, 5, c.matrix, c.range, interlaced)),
                  "");
        r = tool("-q -f y4m -t png --frames 1 " + std::string(c.options) + " in.y4m out.png");
        ASSERT_EQ(r.status, 0) << r.errors;
        EXPECT_EQ(firstDifference(decodePng("out.png").rgb, byTheRule(frameOf(planar, kFrames, 0), kWidth, kHeight, 1,
                                                                      kRgb24, c.matrix, c.range, interlaced)),
                  "");
    }
    writeFile("bogus.y4m", stream(" XCOLORRANGE=BOGUS"));
    for (const char* to : {"rgb", "png"}) {
        SCOPED_TRACE(to);
        const Result r = tool("-q -f y4m -t " + std::string(to) + " bogus.y4m bogus." + to);
        EXPECT_EQ(r.status, 2);
        EXPECT_NE(r.errors.find("the y4m header's XCOLORRANGE=BOGUS names no range FULL or LIMITED; give --range "
                                "limited or --range full"),
                  std::string::npos)
            << r.errors;
        EXPECT_FALSE(exists("bogus.rgb") || exists("bogus.png"));
    }
    Result r = tool("-q -f y4m -t yuv420p bogus.y4m bogus.yuv");
    ASSERT_EQ(r.status, 0) << r.errors;
    EXPECT_EQ(readFile("bogus.yuv"), planar);

    if (!haveFfmpeg()) return;
    writeFile("noise.yuv", planar);
    ASSERT_EQ(shell("ffmpeg -nostdin -v error -f rawvideo -pix_fmt yuv420p -s " + kSize +
                    " -color_range pc -i noise.yuv -f yuv4mpegpipe -y ff-full.y4m").status, 0);
    EXPECT_NE(text(readFile("ff-full.y4m")).find(" XCOLORRANGE=FULL\n"), std::string::npos);
    r = tool("-q -f y4m -t rgb ff-full.y4m ff-full.rgb");
    ASSERT_EQ(r.status, 0) << r.errors;
    EXPECT_EQ(firstDifference(readFile("ff-full.rgb"), byTheRule(planar, kWidth, kHeight, kFrames, kRgb24,
                                                                 YcbcrMatrix::kBT601, YcbcrRange::kFull)),
              "");
}

// FFmpeg reads each RGB output under its own name for the layout, which the
// tool takes as an alias, as the picture of the tool's rgb output: the 8-bit
// layouts byte for byte, rgb565le and bgr565le as its bits widened, as
// FFmpeg widens them.
TEST_F(ToolTest, FfmpegReadsTheRgbLayoutsByItsNames) {
    if (!haveFfmpeg()) return;
    writeFile("noise.yuv", noise(kFrames * kPlanarBytes, 77));
    ASSERT_EQ(tool("-q -s " + kSize + " --matrix bt709 -f yuv420p -t rgb noise.yuv ref.rgb").status, 0);
    const Bytes rgb = readFile("ref.rgb");
    Bytes widened = rgb;
    for (size_t i = 0; i < widened.size(); ++i) {
        const int bits = i % 3 == 1 ? 6 : 5;
        const int v = widened[i] >> (8 - bits);
        widened[i] = uint8_t(v << (8 - bits) | v >> (2 * bits - 8));
    }
    for (const char* name : {"rgb0", "bgr0", "0rgb", "0bgr", "rgba", "bgra", "argb", "abgr", "rgb24", "bgr24", "rgb565le",
                             "bgr565le"}) {
        SCOPED_TRACE(name);
        Result r = tool("-q -s " + kSize + " --matrix bt709 -f yuv420p -t " + name + " noise.yuv out.bin");
        ASSERT_EQ(r.status, 0) << r.errors;
        r = shell("ffmpeg -nostdin -v error -f rawvideo -pix_fmt " + std::string(name) + " -s " + kSize +
                  " -i out.bin -f rawvideo -pix_fmt rgb24 -y back.rgb");
        ASSERT_EQ(r.status, 0) << r.errors;
        const bool sixteen = std::string(name).find("565") != std::string::npos;
        EXPECT_EQ(firstDifference(readFile("back.rgb"), sixteen ? widened : rgb), "");
    }
}

}  // namespace
