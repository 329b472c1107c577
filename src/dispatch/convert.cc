#include "dispatch/converters.h"
#include "frame/geometry.h"

namespace quillon {

namespace {

bool isPlanar(int32_t format) { return format == YUV420P || format == YVU420P; }

}  // namespace

int convertWith(const Kernels& k, const ColorConvertParams& src, const ColorConvertParams& dst,
                unsigned char* clipTable) {
    const int32_t from = src.format;
    const int32_t to = dst.format;
    if (from == NV12Tile && to == RGB565) return convertNV12TileWith(k, src, dst, clipTable);
    if (isPlanar(from) && to == SP128M) return convertPtoSP128MWith(k, src, dst);
    if (isPlanar(from) && to == SP) return convertPtoSPWith(k, src, dst);
    if (from == SP128M && isPlanar(to)) return convertSP128MtoPWith(k, src, dst);
    if (from == SP128M && to == RGB565) return convertSP128MtoRGBWith(k, src, dst, clipTable);
    if (from == YT && to == YUV420P) return convertYTtoPWith(k, src, dst);
    // Every other pair is de-tiled, which only a tiled source can be: reading
    // a linear frame as tiles gives a wrong picture and reads past its end.
    if (from == NV12Tile) return convertTiledToLinear(k, src, dst);
    return kRefused;
}

}  // namespace quillon

extern "C" int convert(ColorConvertParams src, ColorConvertParams dst, unsigned char* clipTable) {
    return quillon::convertWith(quillon::chooseKernels(quillon::kAllLevels), src, dst, clipTable);
}
