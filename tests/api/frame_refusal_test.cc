// Every status of the frame API: each request is served in its base form,
// then changed in one way, and must then give exactly its status (cause,
// frame and plane) and leave every destination byte, and the source, as
// they were. Each status has a line of its own.
#include <gtest/gtest.h>
#include <stdint.h>

#include <map>
#include <string>
#include <vector>

#include "quillon/frame.h"
#include "support/guarded_buffer.h"
#include "support/public_frames.h"

namespace {

using qtest::OwnedFrame;

constexpr int kSource = QUILLON_FRAME_SOURCE;
constexpr int kDestination = QUILLON_FRAME_DESTINATION;

// The status the header describes for a cause, a frame and a plane.
int statusOf(int cause, int frame, int plane) {
    // Plane -1 gives 0 in the plane field, so a status without a plane stays apart from one for
    // plane 0. The cause's magnitude has to stay below 256 and the frame below 4, or the fields
    // would run into each other. A frame of 1 and a plane of 2 add 256 and 3072 to the magnitude,
    // and the negation comes last.
    return -((-cause) | frame << 8 | (plane + 1) << 10);
}

// Builds only the shape of a frame; its plane pointers stay null until qtest::allocate gives it
// memory. Strides and rows are close to the least the crop needs, so that a small change in a case
// is enough to break a rule.
QuillonFrame frameOf(int32_t layout, int w, int h, int x, int y) {
    QuillonFrame f{};
    f.layout = layout;
    f.width = w;
    f.height = h;
    f.x = x;
    f.y = y;
    for (int i = 0; i < qtest::planeCountOf(layout); ++i) {
        // The layout, size and origin have to be set before this loop, because coveredOf reads
        // them from f to find the part of plane i that the crop covers.
        const qtest::Covered c = qtest::coveredOf(f, i);
        if (qtest::isTiledLayout(layout)) {
            const qtest::Tile t = qtest::tileOf(layout, i);
            // Rounds the covered width, counted from the plane's left edge, up to whole tiles.
            // Luma 256 wide at x 2 in tiles 64 wide gives (2 + 256 + 63) / 64 = 5 tiles.
            int64_t across = (c.x + c.width + t.width - 1) / t.width;
            // Z-ordered tiles need an even count across, so an odd count gets one more: 5 becomes
            // 6, a stride of 384. ZOrderOddTileCount adds a single tile to this to break the rule.
            across += t.zOrder ? across % 2 : 0;
            f.plane[i].stride = across * t.width;
            // Rounds up to whole tile rows: luma rows 4 to 133 in tiles 32 high give (4 + 130 +
            // 31) / 32 = 5 tile rows, so 160. TiledRowsShort relies on this, since its 128 is also
            // a whole number of tile rows but ends before row 134.
            f.plane[i].rows = (c.y + c.rows + t.rows - 1) / t.rows * t.rows;
        } else {
            // Four bytes of padding follow each linear row, so a write past the row's end lands in
            // bytes that the tests compare. The plane's rows are left at 0 here; linear planes are
            // accepted that way, while tiled ones are refused.
            f.plane[i].stride = c.x + c.width + 4;
        }
    }
    return f;
}

// A request: the frames (their planes allocated), and the band.
struct Request {
    // These are copies of the frame descriptions, but their plane pointers still lead to the
    // buffers of the OwnedFrame they came from. A case can edit them freely without changing the
    // original description.
    QuillonFrame src, dst;
    // Because a negative count selects quillon_convert, a case cannot pass a negative row count to
    // quillon_convert_rows through this struct.
    int32_t first = 0, rows = -1;  // rows -1: quillon_convert
    // A change works on the frames inside the request and has no hold on the pointers passed to
    // the call, so null frames are asked for by flag.
    bool nullSource = false, nullDestination = false;
};

// One row of the table: a base request that must succeed, one change to it, and the status the
// changed request must give. The name also becomes part of the test's name, so it has to be unique
// and made of letters, digits or underscores.
struct Case {
    const char* name;
    int32_t from, to;  // the base request's layouts
    int status;
    // A plain function pointer, so the lambdas in the table cannot capture anything; what they
    // need they take from the request itself.
    void (*change)(Request& r);
};

// A 256 x 130 picture cropped at (2, 4) from a tiled source, into an I420
// destination at (4, 2); the RGB cases, 64 x 62, start from NV12 or YV12.
const Case kCases[] = {
    {"NullSource", QUILLON_LAYOUT_NV12_64Z32, QUILLON_LAYOUT_I420,
     statusOf(QUILLON_ERROR_NULL, kSource, -1), [](Request& r) { r.nullSource = true; }},
    {"NullDestination", QUILLON_LAYOUT_NV12_64Z32, QUILLON_LAYOUT_I420,
     statusOf(QUILLON_ERROR_NULL, kDestination, -1), [](Request& r) { r.nullDestination = true; }},
    {"NullSourceChroma", QUILLON_LAYOUT_NV12_64Z32, QUILLON_LAYOUT_I420,
     statusOf(QUILLON_ERROR_NULL, kSource, 1), [](Request& r) { r.src.plane[1].data = nullptr; }},
    {"NullSourceCb", QUILLON_LAYOUT_YV12, QUILLON_LAYOUT_RGB565,
     statusOf(QUILLON_ERROR_NULL, kSource, 2), [](Request& r) { r.src.plane[2].data = nullptr; }},
    {"NullDestinationCr", QUILLON_LAYOUT_NV12_64Z32, QUILLON_LAYOUT_I420,
     statusOf(QUILLON_ERROR_NULL, kDestination, 2),
     [](Request& r) { r.dst.plane[2].data = nullptr; }},
    {"NoLayout", QUILLON_LAYOUT_NV12_64Z32, QUILLON_LAYOUT_I420,
     statusOf(QUILLON_ERROR_LAYOUT, kSource, -1), [](Request& r) { r.src.layout = 0; }},
    {"UnknownLayout", QUILLON_LAYOUT_NV12_64Z32, QUILLON_LAYOUT_I420,
     statusOf(QUILLON_ERROR_LAYOUT, kDestination, -1), [](Request& r) { r.dst.layout = 23; }},
    {"NegativeLayout", QUILLON_LAYOUT_NV12_64Z32, QUILLON_LAYOUT_I420,
     statusOf(QUILLON_ERROR_LAYOUT, kSource, -1), [](Request& r) { r.src.layout = -1; }},
    {"Rgb565Source", QUILLON_LAYOUT_NV12, QUILLON_LAYOUT_RGB565,
     statusOf(QUILLON_ERROR_PAIR, kSource, -1),
     [](Request& r) { r.src.layout = QUILLON_LAYOUT_RGB565; }},
    {"RgbSource", QUILLON_LAYOUT_NV12, QUILLON_LAYOUT_BGRX,
     statusOf(QUILLON_ERROR_PAIR, kSource, -1),
     [](Request& r) { r.src.layout = QUILLON_LAYOUT_ABGR; }},
    {"TiledDestination", QUILLON_LAYOUT_NV12_64Z32, QUILLON_LAYOUT_I420,
     statusOf(QUILLON_ERROR_PAIR, kDestination, -1),
     [](Request& r) { r.dst.layout = QUILLON_LAYOUT_NV12_4L4; }},
    {"SourceFlags", QUILLON_LAYOUT_NV12_64Z32, QUILLON_LAYOUT_I420,
     statusOf(QUILLON_ERROR_FLAGS, kSource, -1), [](Request& r) { r.src.flags = 2; }},
    {"FlagBesideInterlaced", QUILLON_LAYOUT_NV12, QUILLON_LAYOUT_RGBA,
     statusOf(QUILLON_ERROR_FLAGS, kSource, -1),
     [](Request& r) { r.src.flags = QUILLON_FLAG_INTERLACED | 1u << 8; }},
    {"DestinationFlags", QUILLON_LAYOUT_NV12_64Z32, QUILLON_LAYOUT_I420,
     statusOf(QUILLON_ERROR_FLAGS, kDestination, -1), [](Request& r) { r.dst.flags = 1u << 31; }},
    {"UnknownMatrix", QUILLON_LAYOUT_NV12_64Z32, QUILLON_LAYOUT_I420,
     statusOf(QUILLON_ERROR_MATRIX, kSource, -1), [](Request& r) { r.src.matrix = 3; }},
    {"NegativeMatrix", QUILLON_LAYOUT_NV12_64Z32, QUILLON_LAYOUT_I420,
     statusOf(QUILLON_ERROR_MATRIX, kDestination, -1), [](Request& r) { r.dst.matrix = -1; }},
    {"UnknownRange", QUILLON_LAYOUT_NV12_64Z32, QUILLON_LAYOUT_I420,
     statusOf(QUILLON_ERROR_RANGE, kDestination, -1), [](Request& r) { r.dst.range = 2; }},
    {"UnknownSourceRange", QUILLON_LAYOUT_NV12_64Z32, QUILLON_LAYOUT_I420,
     statusOf(QUILLON_ERROR_RANGE, kSource, -1), [](Request& r) { r.src.range = 1 << 20; }},
    {"UnknownMatrixToRgb", QUILLON_LAYOUT_YV12, QUILLON_LAYOUT_RGB,
     statusOf(QUILLON_ERROR_MATRIX, kSource, -1), [](Request& r) { r.src.matrix = 3; }},
    {"UnknownRangeToRgb565", QUILLON_LAYOUT_NV12, QUILLON_LAYOUT_RGB565,
     statusOf(QUILLON_ERROR_RANGE, kSource, -1), [](Request& r) { r.src.range = -1; }},
    {"NegativeHeight", QUILLON_LAYOUT_NV12_64Z32, QUILLON_LAYOUT_I420,
     statusOf(QUILLON_ERROR_SIZE, kSource, -1),
     [](Request& r) { r.src.height = r.dst.height = -130; }},
    {"NegativeDestinationWidth", QUILLON_LAYOUT_NV12_64Z32, QUILLON_LAYOUT_I420,
     statusOf(QUILLON_ERROR_SIZE, kDestination, -1), [](Request& r) { r.dst.width = -256; }},
    {"SizesDiffer", QUILLON_LAYOUT_NV12_64Z32, QUILLON_LAYOUT_I420, QUILLON_ERROR_SIZE_MISMATCH,
     [](Request& r) { r.dst.width -= 2; }},
    {"OddSourceX", QUILLON_LAYOUT_NV12_64Z32, QUILLON_LAYOUT_I420,
     statusOf(QUILLON_ERROR_ORIGIN, kSource, -1), [](Request& r) { r.src.x = 3; }},
    {"NegativeDestinationY", QUILLON_LAYOUT_NV12_64Z32, QUILLON_LAYOUT_I420,
     statusOf(QUILLON_ERROR_ORIGIN, kDestination, -1), [](Request& r) { r.dst.y = -2; }},
    // Two rows into a pair of each field's rows, from linear and tiled
    // sources.
    {"InterlacedCropOffAFieldPair", QUILLON_LAYOUT_NV12, QUILLON_LAYOUT_XRGB,
     statusOf(QUILLON_ERROR_ORIGIN, kSource, -1),
     [](Request& r) {
         r.src.flags = QUILLON_FLAG_INTERLACED;
         // Row 2 is even and would do for a progressive source; only the flag makes it wrong,
         // since an interlaced crop has to start at a multiple of 4.
         r.src.y = 2;
     }},
    {"InterlacedTiledCropOffAFieldPair", QUILLON_LAYOUT_NV12_32L32, QUILLON_LAYOUT_BGR565,
     statusOf(QUILLON_ERROR_ORIGIN, kSource, -1),
     [](Request& r) {
         r.src.flags = QUILLON_FLAG_INTERLACED;
         // 6 is even but leaves 2 when divided by 4, so the crop starts halfway through a group of
         // two rows from each field.
         r.src.y = 6;
     }},
    // The source's y is 4: bands start where 4 + first_row is a multiple of 64.
    {"BandOffTheSteps", QUILLON_LAYOUT_NV12_64Z32, QUILLON_LAYOUT_I420, QUILLON_ERROR_BAND,
     [](Request& r) {
         // The start is at stored row 4 + 64 = 68, which is off the steps. The end, 4 + 64 + 60 =
         // 128, is on one, so only the start can be the cause.
         r.first = 64;
         r.rows = 60;
     }},
    {"BandEndsOffTheSteps", QUILLON_LAYOUT_NV12_64Z32, QUILLON_LAYOUT_I420, QUILLON_ERROR_BAND,
     [](Request& r) {
         // A band may start at the picture's first row although stored row 4 is no multiple of 64.
         // Its end is the fault here: 4 + 64 = 68 is neither on a step nor the end of the picture.
         r.first = 0;
         r.rows = 64;
     }},
    {"BandPastThePicture", QUILLON_LAYOUT_NV12_64Z32, QUILLON_LAYOUT_I420, QUILLON_ERROR_BAND,
     [](Request& r) {
         // The start is good, as 4 + 60 = 64, but the band ends at row 131 of a picture with 130
         // rows, one too many.
         r.first = 60;
         r.rows = 71;
     }},
    {"NegativeBand", QUILLON_LAYOUT_NV12_64Z32, QUILLON_LAYOUT_I420, QUILLON_ERROR_BAND,
     [](Request& r) {
         // Both ends fall on steps, 4 - 4 = 0 and 4 + 60 = 64, so the negative first row alone has
         // to cause the refusal.
         r.first = -4;
         r.rows = 64;
     }},
    {"OddLinearBand", QUILLON_LAYOUT_NV12, QUILLON_LAYOUT_RGB565, QUILLON_ERROR_BAND,
     [](Request& r) {
         // Linear sources are held to pairs of rows too: row 3 is odd, while the band lies well
         // inside the 62 rows of the picture.
         r.first = 3;
         r.rows = 2;
     }},
    // The source's y is 4: a progressive band may start at 2, an interlaced
    // one only where y + first_row is a multiple of 4.
    {"InterlacedBandOffAFieldPair", QUILLON_LAYOUT_I420, QUILLON_LAYOUT_RGBX, QUILLON_ERROR_BAND,
     [](Request& r) {
         r.src.flags = QUILLON_FLAG_INTERLACED;
         // The start, 4 + 2 = 6, is no multiple of 4, but the end, 4 + 2 + 6 = 12, is one, which
         // leaves the start as the only fault.
         r.first = 2;
         r.rows = 6;
     }},
    {"InterlacedBandEndsOffAFieldPair", QUILLON_LAYOUT_NV21, QUILLON_LAYOUT_BGR, QUILLON_ERROR_BAND,
     [](Request& r) {
         r.src.flags = QUILLON_FLAG_INTERLACED;
         r.first = 0;
         // The start at stored row 4 is good; the end at 4 + 6 = 10 is not a multiple of 4 and is
         // not the picture's end either.
         r.rows = 6;
     }},
    {"StrideBelowRow", QUILLON_LAYOUT_NV12_64Z32, QUILLON_LAYOUT_I420,
     statusOf(QUILLON_ERROR_STRIDE, kDestination, 1),
     [](Request& r) { r.dst.plane[1].stride = 128 + 2 - 1; }},
    {"NegativeStride", QUILLON_LAYOUT_NV12_64Z32, QUILLON_LAYOUT_I420,
     statusOf(QUILLON_ERROR_STRIDE, kDestination, 0),
     [](Request& r) { r.dst.plane[0].stride = -r.dst.plane[0].stride; }},
    {"ZeroStride", QUILLON_LAYOUT_NV12, QUILLON_LAYOUT_RGB565,
     statusOf(QUILLON_ERROR_STRIDE, kSource, 1), [](Request& r) { r.src.plane[1].stride = 0; }},
    {"TiledStrideBelowRow", QUILLON_LAYOUT_NV12_64Z32, QUILLON_LAYOUT_I420,
     statusOf(QUILLON_ERROR_STRIDE, kSource, 0), [](Request& r) { r.src.plane[0].stride = 256; }},
    {"TiledStrideNotWholeTiles", QUILLON_LAYOUT_NV12_16L32S, QUILLON_LAYOUT_I420,
     statusOf(QUILLON_ERROR_TILE_STRIDE, kSource, 1),
     [](Request& r) { r.src.plane[1].stride += 8; }},
    {"ZOrderOddTileCount", QUILLON_LAYOUT_NV12_64Z32, QUILLON_LAYOUT_I420,
     statusOf(QUILLON_ERROR_TILE_STRIDE, kSource, 0),
     [](Request& r) { r.src.plane[0].stride += 64; }},
    {"TiledRowsNotWholeTileRows", QUILLON_LAYOUT_NV12_64Z32, QUILLON_LAYOUT_I420,
     statusOf(QUILLON_ERROR_TILE_ROWS, kSource, 1), [](Request& r) { r.src.plane[1].rows += 1; }},
    {"TiledRowsZero", QUILLON_LAYOUT_NV12_4L4, QUILLON_LAYOUT_I420,
     statusOf(QUILLON_ERROR_TILE_ROWS, kSource, 0), [](Request& r) { r.src.plane[0].rows = 0; }},
    {"TiledRowsShort", QUILLON_LAYOUT_NV12_64Z32, QUILLON_LAYOUT_I420,
     statusOf(QUILLON_ERROR_ROWS, kSource, 0), [](Request& r) { r.src.plane[0].rows = 128; }},
    {"LinearRowsShort", QUILLON_LAYOUT_NV12_64Z32, QUILLON_LAYOUT_I420,
     statusOf(QUILLON_ERROR_ROWS, kDestination, 2),
     // Cr rows 1 to 65 are the picture's.
     [](Request& r) { r.dst.plane[2].rows = 65; }},
    {"NegativeRows", QUILLON_LAYOUT_NV12_64Z32, QUILLON_LAYOUT_I420,
     statusOf(QUILLON_ERROR_ROWS, kDestination, 0), [](Request& r) { r.dst.plane[0].rows = -1; }},
    {"StrideOf2To31", QUILLON_LAYOUT_NV12_64Z32, QUILLON_LAYOUT_I420,
     statusOf(QUILLON_ERROR_EXTENT, kDestination, 0),
     [](Request& r) { r.dst.plane[0].stride = int64_t{1} << 31; }},
    {"PlanePast2To31", QUILLON_LAYOUT_NV12_64Z32, QUILLON_LAYOUT_I420,
     statusOf(QUILLON_ERROR_EXTENT, kDestination, 0),
     [](Request& r) { r.dst.plane[0].stride = int64_t{1} << 24; }},
    // Far past any product with the rows, if one were formed first.
    {"HugeStride", QUILLON_LAYOUT_NV12, QUILLON_LAYOUT_RGB565,
     statusOf(QUILLON_ERROR_EXTENT, kDestination, 0),
     [](Request& r) { r.dst.plane[0].stride = int64_t{1} << 62; }},
    {"TiledPlanePast2To31", QUILLON_LAYOUT_NV12_64Z32, QUILLON_LAYOUT_I420,
     statusOf(QUILLON_ERROR_EXTENT, kSource, 1),
     [](Request& r) { r.src.plane[1].rows = int64_t{32} << 20; }},
    // 2^26 x 2^27 tiles of 2048 bytes are 2^64 bytes, which wraps to 0.
    {"TileCountsWrapPast2To64", QUILLON_LAYOUT_NV12_64Z32, QUILLON_LAYOUT_I420,
     statusOf(QUILLON_ERROR_EXTENT, kSource, 0),
     [](Request& r) {
         // 2^26 tiles across is an even, whole count, and the rows below are whole tile rows, so
         // the stride and tile checks have nothing to refuse and the extent check is what this
         // case reaches.
         r.src.plane[0].stride = int64_t{64} << 26;
         r.src.plane[0].rows = int64_t{32} << 27;
     }},
    // Tile counts whose product passes 2^63.
    {"TileCountsPast2To63", QUILLON_LAYOUT_NV12_4L4, QUILLON_LAYOUT_I420,
     statusOf(QUILLON_ERROR_EXTENT, kSource, 0),
     [](Request& r) {
         r.src.plane[0].stride = int64_t{1} << 62;
         r.src.plane[0].rows = int64_t{1} << 62;
     }},
    {"DestinationIsTheSource", QUILLON_LAYOUT_NV12, QUILLON_LAYOUT_NV21,
     statusOf(QUILLON_ERROR_OVERLAP, kDestination, 0),
     [](Request& r) {
         // The whole frame is copied first and the layout changed after it, since the copy would
         // otherwise bring NV12 back. Both frames then have the same planes, and the first of
         // them, plane 0, is the one reported.
         r.dst = r.src;
         r.dst.layout = QUILLON_LAYOUT_NV21;
     }},
    {"CbAndCrShareAPlane", QUILLON_LAYOUT_NV12_64Z32, QUILLON_LAYOUT_I420,
     statusOf(QUILLON_ERROR_OVERLAP, kDestination, 2),
     [](Request& r) { r.dst.plane[2] = r.dst.plane[1]; }},
    {"DestinationInsideTheTiles", QUILLON_LAYOUT_NV12_64Z32, QUILLON_LAYOUT_I420,
     statusOf(QUILLON_ERROR_OVERLAP, kDestination, 1),
     [](Request& r) {
         // Only the Cb plane is moved into the source's chroma tiles; the other two destination
         // planes keep their own memory, so the status has to name plane 1.
         r.dst.plane[1].data = static_cast<uint8_t*>(r.src.plane[1].data) + 1000;
         // A row count of 0 is not refused for a linear plane, so the overlap is the only thing
         // left to report.
         r.dst.plane[1].rows = 0;
     }},
};

// GoogleTest finds this through the namespace of Case and uses it to show the parameter in its
// messages; without it the struct would be printed as raw bytes.
void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

// Holds no state of its own: each case allocates its frames anew, so no case depends on what
// another did to its buffers.
class FrameRefusal : public testing::TestWithParam<Case> {};

// Serves the base request first, which proves that the change alone causes the refusal. The same
// buffers are then used for the changed request, and both are compared with the copies taken in
// between.
TEST_P(FrameRefusal, GivesItsStatusAndWritesNothing) {
    const Case& c = GetParam();
    const bool rgb = qtest::isRgbLayout(c.to);
    // The size follows the destination's layout, and the numbers in the table depend on it; a
    // change here would shift the band, stride and row limits that the cases aim at.
    const int w = rgb ? 64 : 256, h = rgb ? 62 : 130;
    // The tiled source's planes hold more than the picture, so that the
    // overlap case can point into them.
    const OwnedFrame src = qtest::allocate(frameOf(c.from, w, h, 2, 4), {}, 7, 0);
    const OwnedFrame dst = qtest::allocate(frameOf(c.to, w, h, 4, 2), {}, 0, qtest::kUntouched);
    Request served{src.frame, dst.frame};
    // The fatal assertion stops the case here, because a refusal says nothing about the change if
    // the base request is refused as well.
    ASSERT_EQ(quillon_convert(&served.src, &served.dst), QUILLON_OK) << "the base request";
    // Taken after the base conversion, so the destination already holds a converted picture. The
    // comparison below covers the whole buffers, padding included.
    const std::vector<uint8_t> source = src.bytes(), before = dst.bytes();

    // Starts again from the allocated frames, so the request differs from the one just served only
    // by what the change does.
    Request r{src.frame, dst.frame};
    c.change(r);
    const QuillonFrame* s = r.nullSource ? nullptr : &r.src;
    const QuillonFrame* d = r.nullDestination ? nullptr : &r.dst;
    const int status =
        r.rows < 0 ? quillon_convert(s, d) : quillon_convert_rows(s, d, r.first, r.rows);
    // The status text is added to the message on failure, which tells the cause, frame and plane
    // without decoding the number by hand.
    EXPECT_EQ(status, c.status) << quillon_status_string(status);
    EXPECT_TRUE(dst.bytes() == before) << "a refused request wrote to its destination";
    EXPECT_TRUE(src.bytes() == source) << "a refused request wrote to its source";
}

INSTANTIATE_TEST_SUITE_P(Statuses, FrameRefusal, testing::ValuesIn(kCases),
                         [](const testing::TestParamInfo<Case>& info) {
                             return std::string(info.param.name);
                         });

// Every status the table gives has a line of its own that names its frame
// and plane; values no function returns get one line for all of them.
TEST(FrameStatus, EachStatusHasItsOwnLine) {
    // Maps each line of text to the first status seen with it, which is how two statuses with the
    // same text are found.
    std::map<std::string, int> lines;
    for (const Case& c : kCases) {
        const std::string line = quillon_status_string(c.status);
        const int plane = quillon_status_plane(c.status);
        // Statuses without a plane give -1 here and have no plane number to look for in their
        // text.
        if (plane >= 0) {
            EXPECT_NE(line.find("plane " + std::to_string(plane)), std::string::npos) << line;
        }
        if (quillon_status_frame(c.status) == kDestination) {
            // With a start position of 0, rfind can match only at the very beginning, so this asks
            // whether the line starts with the word.
            EXPECT_EQ(line.rfind("destination", 0), 0u) << line;
        }
        // emplace keeps an entry that is already there and returns it. Several cases share a
        // status, such as the seven that give QUILLON_ERROR_BAND, so a repeated line is accepted
        // when it comes from the same status.
        const auto known = lines.emplace(line, c.status);
        EXPECT_TRUE(known.second || known.first->second == c.status)
            << c.name << " shares its line with status " << known.first->second;
    }
    // A size mismatch belongs to the two frames together and carries no frame or plane, so adding
    // both makes a value outside the table. Its text serves as the sample of the shared line.
    const std::string unknown = quillon_status_string(statusOf(QUILLON_ERROR_SIZE_MISMATCH, 1, 0));
    EXPECT_EQ(lines.count(unknown), 0u);
    // The values cover a positive number, a bare cause of 19, a plane field without a cause, and a
    // frame field of 3. INT32_MIN is there because its magnitude does not fit in an int32_t, so
    // plain negation would overflow.
    for (const int value : {1, -19, -0x1000, -(3 << 8 | 9), INT32_MIN}) {
        EXPECT_EQ(quillon_status_string(value), unknown) << value;
    }
    // No case in the table provokes this status, so its text is checked here instead.
    EXPECT_NE(std::string(quillon_status_string(QUILLON_ERROR_INTERNAL)), unknown);
}

// Builds a status with all three fields and reads each one back. A status for the whole request
// must give no frame and plane -1, and success must give cause 0.
TEST(FrameStatus, TakesStatusesApart) {
    const int s = statusOf(QUILLON_ERROR_STRIDE, kDestination, 2);
    EXPECT_EQ(quillon_status_cause(s), QUILLON_ERROR_STRIDE);
    EXPECT_EQ(quillon_status_frame(s), kDestination);
    EXPECT_EQ(quillon_status_plane(s), 2);
    EXPECT_EQ(quillon_status_cause(QUILLON_ERROR_BAND), QUILLON_ERROR_BAND);
    EXPECT_EQ(quillon_status_frame(QUILLON_ERROR_BAND), QUILLON_FRAME_NONE);
    EXPECT_EQ(quillon_status_plane(QUILLON_ERROR_BAND), -1);
    EXPECT_EQ(quillon_status_cause(0), 0);
}

// The interlaced flag is read only from a source converted to RGB: YCbCr
// to YCbCr takes the crops and bands of a progressive frame, and gives its
// bytes; a destination may carry the flag.
TEST(FrameFlags, InterlacedIsReadOnlyWhereColourChanges) {
    const OwnedFrame src = qtest::allocate(frameOf(QUILLON_LAYOUT_NV12, 64, 62, 2, 2), {}, 7, 0);
    const QuillonFrame shape = frameOf(QUILLON_LAYOUT_I420, 64, 62, 0, 0);
    const OwnedFrame progressive = qtest::allocate(shape, {}, 0, qtest::kUntouched);
    // Both destinations have the same shape and the same fill, so their untouched bytes match too
    // and the whole buffers can be compared at the end.
    const OwnedFrame interlaced = qtest::allocate(shape, {}, 0, qtest::kUntouched);
    QuillonFrame from = src.frame, to = interlaced.frame;
    // The flags go on copies of the descriptions, which leaves src.frame progressive for the
    // reference conversion while both conversions read the same source bytes.
    from.flags = to.flags = QUILLON_FLAG_INTERLACED;
    ASSERT_EQ(quillon_convert(&src.frame, &progressive.frame), QUILLON_OK);
    // Rows 0 to 3 end at the stored row 6, two rows into a pair of each
    // field's rows.
    EXPECT_EQ(quillon_convert_rows(&from, &to, 0, 4), QUILLON_OK);
    // Together the two bands cover all 62 rows, so the result can be compared with the one made in
    // a single call.
    EXPECT_EQ(quillon_convert_rows(&from, &to, 4, 58), QUILLON_OK);
    EXPECT_TRUE(interlaced.bytes() == progressive.bytes());
}

// An empty picture converts nothing, whatever its planes hold; its frames'
// own fields are still checked.
TEST(FrameStatus, EmptyPicturesAreDone) {
    // Value initialization leaves null plane pointers, zero strides and zero tile rows, each of
    // which would be refused for a picture that is not empty.
    QuillonFrame src{}, dst{};
    src.layout = QUILLON_LAYOUT_NV12_64Z32;
    dst.layout = QUILLON_LAYOUT_RGB565;
    // One zero dimension is enough to make the picture empty; the height stays at 64 so that the
    // band call below has rows to name.
    src.width = dst.width = 0;
    src.height = dst.height = 64;
    EXPECT_EQ(quillon_convert(&src, &dst), QUILLON_OK);
    EXPECT_EQ(quillon_convert_rows(&src, &dst, 0, 64), QUILLON_OK);
    // Shows that the flags are checked before an empty picture is reported as done: the same
    // request now fails although there is still nothing to convert.
    dst.flags = 2;
    EXPECT_EQ(quillon_convert(&src, &dst), statusOf(QUILLON_ERROR_FLAGS, kDestination, -1));
}

}  // namespace
