#include "rgb/rgb565_rows.h"

namespace quillon {

namespace {

// What a chroma pair adds to the luma term of each component.
struct ChromaTerms {
    int32_t red;
    int32_t green;
    int32_t blue;
};

ChromaTerms chromaTerms(int32_t cb, int32_t cr) {
    return {409 * (cr - 128), -100 * (cb - 128) - 208 * (cr - 128), 517 * (cb - 128)};
}

// 298 * (Y - 16), with the offset folded in.
int32_t lumaTerm(int32_t y) { return 298 * y - 4768; }

struct Components {
    uint8_t red;
    uint8_t green;
    uint8_t blue;
};

// Sums lie within -70944..136881, so every quotient is a table index in
// -277..534. Integer division truncates toward zero, as the rule asks: -298
// gives -1, where a plain arithmetic shift would give -2.
Components components(int32_t luma, const ChromaTerms& c, const uint8_t* clipTable) {
    return {clipTable[(luma + c.red) / 256], clipTable[(luma + c.green) / 256],
            clipTable[(luma + c.blue) / 256]};
}

void store(uint8_t* dst, uint32_t top, uint32_t green, uint32_t low) {
    const uint32_t pixel = (top >> 3) << 11 | (green >> 2) << 5 | low >> 3;
    dst[0] = static_cast<uint8_t>(pixel);
    dst[1] = static_cast<uint8_t>(pixel >> 8);
}

}  // namespace

void cbCrToRgb565Row_scalar(const uint8_t* luma, const uint8_t* pairs, uint8_t* dst, size_t count,
                            const uint8_t* clipTable) {
    // The pair's terms are worked out once for both of its pixels.
    for (size_t x = 0; x < count; x += 2) {
        const ChromaTerms c = chromaTerms(pairs[x], pairs[x + 1]);
        Components p = components(lumaTerm(luma[x]), c, clipTable);
        store(dst + 2 * x, p.red, p.green, p.blue);
        if (x + 1 == count) break;
        p = components(lumaTerm(luma[x + 1]), c, clipTable);
        store(dst + 2 * x + 2, p.red, p.green, p.blue);
    }
}

void crCbToBgr565Row_scalar(const uint8_t* luma, const uint8_t* pairs, uint8_t* dst, size_t count,
                            const uint8_t* clipTable) {
    for (size_t x = 0; x < count; x += 2) {
        const ChromaTerms c = chromaTerms(pairs[x + 1], pairs[x]);
        Components p = components(lumaTerm(luma[x]), c, clipTable);
        store(dst + 2 * x, p.blue, p.green, p.red);
        if (x + 1 == count) break;
        p = components(lumaTerm(luma[x + 1]), c, clipTable);
        store(dst + 2 * x + 2, p.blue, p.green, p.red);
    }
}

QUILLON_RGB565_BLOCK(cbCrToRgb565Block_scalar) {
    forEachRow([&](const uint8_t* y, const uint8_t* c,
                   uint8_t* out) { cbCrToRgb565Row_scalar(y, c, out, count, clipTable); },
               luma, lumaStride, pairs, pairsStride, dst, dstStride, rows);
}

QUILLON_RGB565_BLOCK(crCbToBgr565Block_scalar) {
    forEachRow([&](const uint8_t* y, const uint8_t* c,
                   uint8_t* out) { crCbToBgr565Row_scalar(y, c, out, count, clipTable); },
               luma, lumaStride, pairs, pairsStride, dst, dstStride, rows);
}

QUILLON_RGB565_BLOCK_RUN(cbCrToRgb565BlockRun_scalar) {
    blockRunByBlocks<cbCrToRgb565Block_scalar>(blocks, count, width, lastCount, rows, dst,
                                               dstStride, clipTable);
}

}  // namespace quillon
