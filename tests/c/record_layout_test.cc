// The C form of the header against the C++ form: a C caller's record must be
// the bytes the library reads, and its codes and table the same.
#include "c/record_layout.h"

#include <gtest/gtest.h>
#include <stddef.h>

#include <vector>

#include "quillon.h"

namespace {

// Each use yields two initializers, offset then size, the same order as the C file's macro, so
// entries line up by position. Naming the member directly inside sizeof is C++ only, which is why
// the C side goes through a null pointer cast instead.
#define FIELD(name) offsetof(ColorConvertParams, name), sizeof(ColorConvertParams::name)

TEST(CHeader, RecordHasTheSameLayoutInCAndCpp) {
    const size_t cpp[kRecordLayoutEntries] = {
        sizeof(ColorConvertParams), alignof(ColorConvertParams),
        FIELD(width),    FIELD(height),  FIELD(cropWidth),  FIELD(cropHeight), FIELD(cropLeft),
        FIELD(cropRight), FIELD(cropTop), FIELD(cropBottom), FIELD(format),     FIELD(buffer),
        FIELD(reserved), FIELD(planeAlignment)};
    // Used only to label failures, so the order must follow the FIELD list above or a mismatch is
    // reported against the wrong field.
    const char* const names[] = {"width",     "height",  "cropWidth",  "cropHeight",
                                 "cropLeft",  "cropRight", "cropTop",  "cropBottom",
                                 "format",    "buffer",  "reserved",   "planeAlignment"};
    EXPECT_EQ(quillonCRecordLayout[0], cpp[0]) << "size";
    EXPECT_EQ(quillonCRecordLayout[1], cpp[1]) << "alignment";
    // Entries 0 and 1 are the record's size and alignment, so field f has its offset at 2 + 2f and
    // its size at 3 + 2f: format, f = 8, is at 18 and 19.
    for (int f = 0; f < 12; ++f) {
        EXPECT_EQ(quillonCRecordLayout[2 + 2 * f], cpp[2 + 2 * f]) << names[f] << " offset";
        EXPECT_EQ(quillonCRecordLayout[3 + 2 * f], cpp[3 + 2 * f]) << names[f] << " size";
    }
}

TEST(CHeader, CodesAndTableBoundsAreTheSameInC) {
    const long cpp[kConstantEntries] = {RGB565,
                                        NV12Tile,
                                        SP128M,
                                        SP,
                                        YUV420P,
                                        YVU420P,
                                        YT,
                                        kQuillonClipTableLowest,
                                        kQuillonClipTableHighest,
                                        kQuillonClipTableEntries};
    // The printed index is the only clue to which constant differs: 0 to 6 are format codes, 7 to
    // 9 the table's bounds and count.
    for (int i = 0; i < kConstantEntries; ++i) EXPECT_EQ(quillonCConstants[i], cpp[i]) << i;
}

TEST(CHeader, CHelperFillsTheTableAsTheCppOneDoes) {
    unsigned char cppTable[kQuillonClipTableEntries];
    // Prefilled so that an entry the C helper skipped would keep 0x5A and show up in the final
    // comparison.
    std::vector<unsigned char> cTable(kQuillonClipTableEntries, 0x5A);
    unsigned char* const cppZero = quillonFillClipTable(cppTable);
    unsigned char* const cZero = quillonCFillClipTable(cTable.data());
    // The helper returns the address of entry 0, not of the array's start: a lowest index of -277
    // puts it 277 bytes in.
    EXPECT_EQ(cppZero - cppTable, -kQuillonClipTableLowest);
    EXPECT_EQ(cZero - cTable.data(), -kQuillonClipTableLowest);
    EXPECT_EQ(cTable, std::vector<unsigned char>(cppTable, cppTable + kQuillonClipTableEntries));
}

}  // namespace
