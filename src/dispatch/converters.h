// Internal forms of the whole-frame converters: the same conversions with the
// kernel table chosen by the caller, so that the dispatcher chooses once and
// tests can run every converter at every kernel level.
#ifndef QUILLON_DISPATCH_CONVERTERS_H
#define QUILLON_DISPATCH_CONVERTERS_H

#include "kernels/kernels.h"
#include "quillon.h"

namespace quillon {

int convertWith(const Kernels& k, const ColorConvertParams& src, const ColorConvertParams& dst,
                unsigned char* clipTable);

// NV12Tile source to a linear frame: packed SP, or packed YUV420P or
// YVU420P when the destination code names one of them.
int convertTiledToLinear(const Kernels& k, const ColorConvertParams& src,
                         const ColorConvertParams& dst);

int convertPtoSPWith(const Kernels& k, const ColorConvertParams& src,
                     const ColorConvertParams& dst);

int convertPtoSP128MWith(const Kernels& k, const ColorConvertParams& src,
                         const ColorConvertParams& dst);

int convertSP128MtoPWith(const Kernels& k, const ColorConvertParams& src,
                         const ColorConvertParams& dst);

// YT to packed YUV420P, whatever the destination code says.
int convertYTtoPWith(const Kernels& k, const ColorConvertParams& src,
                     const ColorConvertParams& dst);
int convertSP128MtoRGBWith(const Kernels& k, const ColorConvertParams& src,
                           const ColorConvertParams& dst, unsigned char* clipTable);

int convertNV12TileWith(const Kernels& k, const ColorConvertParams& src,
                        const ColorConvertParams& dst, unsigned char* clipTable);

}  // namespace quillon

#endif  // QUILLON_DISPATCH_CONVERTERS_H
