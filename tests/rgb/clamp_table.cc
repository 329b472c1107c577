/*
 * Supplies table entries, either from the library's own filler or at random, and maps them flush
 * against an inaccessible page. The constructor accepts only a full set of 812 entries and aborts
 * if mapping or protecting fails, so no test runs without its guard. The destructor unmaps the
 * body and both guard pages together.
 */
#include "rgb/clamp_table.h"

#include <string.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstdlib>

#include "quillon.h"
#include "support/tiler.h"

namespace qtest {

const TableChoice kTableChoices[2] = {
    {"ClampTableGuardedAfter", false, GuardedTable::kAfter},
    {"RandomTableGuardedBefore", true, GuardedTable::kBefore},
};

std::vector<uint8_t> clampEntries() {
    unsigned char table[kQuillonClipTableEntries];
    quillonFillClipTable(table);
    return std::vector<uint8_t>(table, table + sizeof table);
}

std::vector<uint8_t> randomEntries(uint32_t seed) { return randomBytes(kTableEntries, seed); }

GuardedTable::GuardedTable(const std::vector<uint8_t>& entries, Guard guard) {
    if (entries.size() != kTableEntries) abort();
    const size_t page = static_cast<size_t>(sysconf(_SC_PAGESIZE));
    const size_t body = (kTableEntries + page - 1) / page * page;
    mapped_ = page + body + page;
    void* p = mmap(nullptr, mapped_, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (p == MAP_FAILED) abort();
    base_ = static_cast<uint8_t*>(p);
    if (mprotect(base_, page, PROT_NONE) != 0) abort();
    if (mprotect(base_ + page + body, page, PROT_NONE) != 0) abort();
    // With 4096-byte pages, kAfter starts the entries 3284 bytes into the body, which makes entry
    // 534 its last byte.
    first_ = guard == kBefore ? base_ + page : base_ + page + body - kTableEntries;
    memcpy(first_, entries.data(), kTableEntries);
}

GuardedTable::~GuardedTable() { munmap(base_, mapped_); }

}  // namespace qtest
