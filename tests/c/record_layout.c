/* The header as a C compiler sees it, described for the C++ test beside this
 * file to compare with its own reading: the record's size, alignment and
 * field offsets, the format codes, the table's bounds and the C form of the
 * clamp-table helper. */
#include <stddef.h>

#include "quillon.h"

#include "c/record_layout.h"

#define FIELD(name) offsetof(ColorConvertParams, name), sizeof(((ColorConvertParams*)0)->name)

const size_t quillonCRecordLayout[kRecordLayoutEntries] = {
    sizeof(ColorConvertParams), _Alignof(ColorConvertParams),
    FIELD(width),    FIELD(height),     FIELD(cropWidth), FIELD(cropHeight), FIELD(cropLeft),
    FIELD(cropRight), FIELD(cropTop),   FIELD(cropBottom), FIELD(format),    FIELD(buffer),
    FIELD(reserved), FIELD(planeAlignment)};

const long quillonCConstants[kConstantEntries] = {
    RGB565, NV12Tile, SP128M, SP, YUV420P, YVU420P, YT,
    kQuillonClipTableLowest, kQuillonClipTableHighest, kQuillonClipTableEntries};

unsigned char* quillonCFillClipTable(unsigned char* table) { return quillonFillClipTable(table); }
