/*
 * Compares the kind of data an output name's extension promises with the layout to be written, and
 * words a message when the two disagree. The extension is cut out in lower case and looked up in a
 * constant table first, then among the layout names and aliases. The same table, read the other
 * way round, supplies the extensions that the message suggests. No state is kept between calls.
 */
#include "output_names.h"

#include <ctype.h>
#include <string.h>

#include "layouts.h"

namespace tool {

namespace {

// `layouts` are the layout names an extension fits, by name so that a
// layout the tool does not write yet fits nothing; an empty list is a kind of
// file the tool never writes.
struct Extension {
    // Lower case and without the dot, because the lookup compares exactly with a lowercased
    // extension.
    const char* extension;
    const char* holds;
    // Separated by single spaces and spelt as layoutName() returns them, since fits() compares
    // whole words.
    const char* layouts;
};

constexpr const char* kYcc =
    "nv12tile nv12_64z32 nv12_16l32s nv12_4l4 nv12_32l32 nv12_8l128 nv12_16l16 sp128m sp nv21 yuv420p yvu420p yt";

// Row order is also the order of the suggestions: the name sp yields ".yuv, .nv12, .sp".
constexpr Extension kExtensions[] = {
    {"png", "a PNG picture", "png"},
    {"yuv", "raw YCbCr 4:2:0 frames", kYcc},
    {"nv12", "NV12 frames", "sp"},
    {"nv21", "NV21 frames", "nv21"},
    {"i420", "I420 frames", "yuv420p"},
    {"iyuv", "I420 frames", "yuv420p"},
    {"yv12", "YV12 frames", "yvu420p"},
    {"nv12tile", "nv12tile frames", "nv12tile"},
    {"sp128m", "sp128m frames", "sp128m"},
    {"sp", "sp frames", "sp"},
    {"yuv420p", "yuv420p frames", "yuv420p"},
    {"yvu420p", "yvu420p frames", "yvu420p"},
    {"yt", "yt frames", "yt"},
    {"rgb565", "RGB565 pixels", "rgb565 rgb16"},
    {"rgb16", "RGB565 pixels", "rgb565 rgb16"},
    {"rgb565le", "RGB565 pixels", "rgb565 rgb16"},
    {"y4m", "a YUV4MPEG2 stream", "y4m"},
    {"jpg", "a JPEG picture", ""},
    {"jpeg", "a JPEG picture", ""},
    {"gif", "a GIF picture", ""},
    {"bmp", "a BMP picture", ""},
    {"webp", "a WebP picture", ""},
    {"tif", "a TIFF picture", ""},
    {"tiff", "a TIFF picture", ""},
    {"mp4", "an MP4 file", ""},
    {"mkv", "a Matroska file", ""},
    {"webm", "a WebM file", ""},
    {"mov", "a QuickTime file", ""},
    {"avi", "an AVI file", ""},
    {"h264", "an H.264 stream", ""},
    {"264", "an H.264 stream", ""},
    {"h265", "an H.265 stream", ""},
    {"hevc", "an H.265 stream", ""},
    {"265", "an H.265 stream", ""},
    {"ivf", "an IVF stream", ""},
};

// Accepts only whole words: in "sp128m sp", the first hit for sp is followed by 1 and is passed
// over, and the second ends the list and matches. `layout` must not be empty, as the search
// advances by its length.
bool fits(const Extension& e, const char* layout) {
    const size_t n = strlen(layout);
    for (const char* at = e.layouts; (at = strstr(at, layout)) != nullptr; at += n) {
        if ((at == e.layouts || at[-1] == ' ') && (at[n] == ' ' || at[n] == '\0')) return true;
    }
    return false;
}

std::string extensionOf(const std::string& output) {
    const size_t slash = output.rfind('/');
    const std::string base = slash == std::string::npos ? output : output.substr(slash + 1);
    const size_t dot = base.rfind('.');
    // The directory is already cut off, so a dot in "out.d/frame" does not count; a leading dot,
    // as in ".nv12", marks no extension either.
    if (dot == std::string::npos || dot == 0) return "";
    std::string extension = base.substr(dot + 1);
    // tolower() is undefined for negative values, which a plain char may hold.
    for (char& c : extension) c = static_cast<char>(tolower(static_cast<unsigned char>(c)));
    return extension;
}

const Extension* extensionNamed(const std::string& extension) {
    for (const Extension& e : kExtensions) {
        if (extension == e.extension) return &e;
    }
    return nullptr;
}

}  // namespace

std::string extensionProblem(const std::string& output, int layout) {
    if (output == "-") return "";
    const std::string extension = extensionOf(output);
    const char* name = layoutName(layout);
    // A layout's name or alias that the table leaves out holds that layout
    // alone, as the names in the table do.
    const Extension* e = extensionNamed(extension);
    const int named = e == nullptr ? layoutByName(extension) : 0;
    // An extension known to neither lookup promises nothing, so it passes.
    if ((e == nullptr && named == 0) || (e != nullptr && fits(*e, name)) || named == layout) return "";
    std::string good;
    for (const Extension& f : kExtensions) {
        if (fits(f, name)) good += std::string(good.empty() ? "." : ", .") + f.extension;
    }
    // A layout without a row of its own still accepts its name as extension, through
    // layoutByName() above.
    if (layout != kPng && extensionNamed(name) == nullptr) good += std::string(good.empty() ? "." : ", .") + name;
    // With no table row, `named` is nonzero here, or the function would have returned.
    const std::string holds = e != nullptr ? e->holds : std::string(layoutName(named)) + " frames";
    std::string message = "the output " + output + " is named as " + holds + ", but it would hold " + name +
                          (layout == kPng ? " pictures" : " frames");
    message += good.empty() ? "" : ": name it " + good;
    if (layout != kPng) message += good.empty() ? ": name it .bin or the like" : " or .bin";
    return message;
}

}  // namespace tool
