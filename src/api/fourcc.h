// The V4L2 pixel formats and DRM formats and modifiers the frame API names,
// with the values of the headers that define them, so that the library
// needs neither the kernel's headers nor libdrm to build.
#ifndef QUILLON_API_FOURCC_H
#define QUILLON_API_FOURCC_H

#include <stdint.h>

namespace quillon {

// v4l2_fourcc and DRM's fourcc_code: the four characters, first in the low
// byte.
constexpr uint32_t fourcc(char a, char b, char c, char d) {
    return uint32_t(uint8_t(a)) | uint32_t(uint8_t(b)) << 8 | uint32_t(uint8_t(c)) << 16 |
           uint32_t(uint8_t(d)) << 24;
}

// linux/videodev2.h
namespace v4l2 {
constexpr uint32_t kNV12 = fourcc('N', 'V', '1', '2');          // V4L2_PIX_FMT_NV12
constexpr uint32_t kNV12M = fourcc('N', 'M', '1', '2');         // V4L2_PIX_FMT_NV12M
constexpr uint32_t kNV21 = fourcc('N', 'V', '2', '1');          // V4L2_PIX_FMT_NV21
constexpr uint32_t kNV21M = fourcc('N', 'M', '2', '1');         // V4L2_PIX_FMT_NV21M
constexpr uint32_t kYUV420 = fourcc('Y', 'U', '1', '2');        // V4L2_PIX_FMT_YUV420
constexpr uint32_t kYUV420M = fourcc('Y', 'M', '1', '2');       // V4L2_PIX_FMT_YUV420M
constexpr uint32_t kYVU420 = fourcc('Y', 'V', '1', '2');        // V4L2_PIX_FMT_YVU420
constexpr uint32_t kYVU420M = fourcc('Y', 'M', '2', '1');       // V4L2_PIX_FMT_YVU420M
constexpr uint32_t kNV12MT = fourcc('T', 'M', '1', '2');        // V4L2_PIX_FMT_NV12MT
constexpr uint32_t kMM21 = fourcc('M', 'M', '2', '1');          // V4L2_PIX_FMT_MM21
constexpr uint32_t kNV12_4L4 = fourcc('V', 'T', '1', '2');      // V4L2_PIX_FMT_NV12_4L4
constexpr uint32_t kNV12_32L32 = fourcc('S', 'T', '1', '2');    // V4L2_PIX_FMT_NV12_32L32
constexpr uint32_t kNV12M_8L128 = fourcc('N', 'A', '1', '2');   // V4L2_PIX_FMT_NV12M_8L128
constexpr uint32_t kNV12_8L128 = fourcc('A', 'T', '1', '2');    // V4L2_PIX_FMT_NV12_8L128
constexpr uint32_t kNV12MT_16X16 = fourcc('V', 'M', '1', '2');  // V4L2_PIX_FMT_NV12MT_16X16
constexpr uint32_t kNV12_16L16 = fourcc('H', 'M', '1', '2');    // V4L2_PIX_FMT_NV12_16L16 (HM12)
// The 32-bit RGB formats take DRM's codes, and name the bytes in memory
// order: XBGR32 is B, G, R, X.
constexpr uint32_t kRGBX32 = fourcc('X', 'B', '2', '4');  // V4L2_PIX_FMT_RGBX32
constexpr uint32_t kXBGR32 = fourcc('X', 'R', '2', '4');  // V4L2_PIX_FMT_XBGR32
constexpr uint32_t kXRGB32 = fourcc('B', 'X', '2', '4');  // V4L2_PIX_FMT_XRGB32
constexpr uint32_t kBGRX32 = fourcc('R', 'X', '2', '4');  // V4L2_PIX_FMT_BGRX32
constexpr uint32_t kRGBA32 = fourcc('A', 'B', '2', '4');  // V4L2_PIX_FMT_RGBA32
constexpr uint32_t kABGR32 = fourcc('A', 'R', '2', '4');  // V4L2_PIX_FMT_ABGR32
constexpr uint32_t kARGB32 = fourcc('B', 'A', '2', '4');  // V4L2_PIX_FMT_ARGB32
constexpr uint32_t kBGRA32 = fourcc('R', 'A', '2', '4');  // V4L2_PIX_FMT_BGRA32
constexpr uint32_t kRGB24 = fourcc('R', 'G', 'B', '3');   // V4L2_PIX_FMT_RGB24
constexpr uint32_t kBGR24 = fourcc('B', 'G', 'R', '3');   // V4L2_PIX_FMT_BGR24
constexpr uint32_t kRGB565 = fourcc('R', 'G', 'B', 'P');  // V4L2_PIX_FMT_RGB565
}  // namespace v4l2

// drm_fourcc.h
namespace drm {
constexpr uint32_t kNV12 = fourcc('N', 'V', '1', '2');    // DRM_FORMAT_NV12
constexpr uint32_t kNV21 = fourcc('N', 'V', '2', '1');    // DRM_FORMAT_NV21
constexpr uint32_t kYUV420 = fourcc('Y', 'U', '1', '2');  // DRM_FORMAT_YUV420
constexpr uint32_t kYVU420 = fourcc('Y', 'V', '1', '2');  // DRM_FORMAT_YVU420
// Little-endian words named from the most significant byte: XRGB8888 is
// B, G, R, X in memory.
constexpr uint32_t kXRGB8888 = fourcc('X', 'R', '2', '4');  // DRM_FORMAT_XRGB8888
constexpr uint32_t kXBGR8888 = fourcc('X', 'B', '2', '4');  // DRM_FORMAT_XBGR8888
constexpr uint32_t kRGBX8888 = fourcc('R', 'X', '2', '4');  // DRM_FORMAT_RGBX8888
constexpr uint32_t kBGRX8888 = fourcc('B', 'X', '2', '4');  // DRM_FORMAT_BGRX8888
constexpr uint32_t kARGB8888 = fourcc('A', 'R', '2', '4');  // DRM_FORMAT_ARGB8888
constexpr uint32_t kABGR8888 = fourcc('A', 'B', '2', '4');  // DRM_FORMAT_ABGR8888
constexpr uint32_t kRGBA8888 = fourcc('R', 'A', '2', '4');  // DRM_FORMAT_RGBA8888
constexpr uint32_t kBGRA8888 = fourcc('B', 'A', '2', '4');  // DRM_FORMAT_BGRA8888
constexpr uint32_t kRGB888 = fourcc('R', 'G', '2', '4');    // DRM_FORMAT_RGB888
constexpr uint32_t kBGR888 = fourcc('B', 'G', '2', '4');    // DRM_FORMAT_BGR888
constexpr uint32_t kRGB565 = fourcc('R', 'G', '1', '6');    // DRM_FORMAT_RGB565
constexpr uint32_t kBGR565 = fourcc('B', 'G', '1', '6');    // DRM_FORMAT_BGR565

// fourcc_mod_code: the vendor in the top byte.
constexpr uint64_t modifier(uint64_t vendor, uint64_t value) {
    return vendor << 56 | (value & 0x00ffffffffffffffULL);
}
constexpr uint64_t kVendorSamsung = 0x04;    // DRM_FORMAT_MOD_VENDOR_SAMSUNG
constexpr uint64_t kVendorVivante = 0x06;    // DRM_FORMAT_MOD_VENDOR_VIVANTE
constexpr uint64_t kVendorAllwinner = 0x09;  // DRM_FORMAT_MOD_VENDOR_ALLWINNER

constexpr uint64_t kModLinear = 0;  // DRM_FORMAT_MOD_LINEAR
constexpr uint64_t kModSamsung64x32 =
    modifier(kVendorSamsung, 1);  // DRM_FORMAT_MOD_SAMSUNG_64_32_TILE
constexpr uint64_t kModSamsung16x16 =
    modifier(kVendorSamsung, 2);  // DRM_FORMAT_MOD_SAMSUNG_16_16_TILE
constexpr uint64_t kModVivanteTiled = modifier(kVendorVivante, 1);  // DRM_FORMAT_MOD_VIVANTE_TILED
constexpr uint64_t kModAllwinnerTiled =
    modifier(kVendorAllwinner, 1);  // DRM_FORMAT_MOD_ALLWINNER_TILED
}  // namespace drm

}  // namespace quillon

#endif  // QUILLON_API_FOURCC_H
