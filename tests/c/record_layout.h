/* What tests/c/record_layout.c, compiled as C, reports of the header. */
#ifndef QUILLON_TESTS_C_RECORD_LAYOUT_H
#define QUILLON_TESTS_C_RECORD_LAYOUT_H

#include <stddef.h>

#ifdef __cplusplus
extern "C" {
#endif

/* Size and alignment of the record, then offset and size of each of its 12 fields. */
enum { kRecordLayoutEntries = 2 + 2 * 12 };
extern const size_t quillonCRecordLayout[kRecordLayoutEntries];

/* The seven format codes in order, then the clamp table's lowest, highest and count. */
enum { kConstantEntries = 7 + 3 };
extern const long quillonCConstants[kConstantEntries];

/* The C form of quillonFillClipTable. */
unsigned char* quillonCFillClipTable(unsigned char* table);

#ifdef __cplusplus
}
#endif

#endif /* QUILLON_TESTS_C_RECORD_LAYOUT_H */
