// Where the frames of a conversion come from: a raw dump or a YUV4MPEG2
// stream, read whole frames at a time.
#ifndef QUILLON_TOOLS_FRAME_READER_H
#define QUILLON_TOOLS_FRAME_READER_H

#include <stdint.h>

namespace tool {

class FrameReader {
public:
    virtual ~FrameReader() = default;
    // Frames in the input, or -1 when it is a stream and nobody can tell.
    virtual int64_t frames() const = 0;
    // Passes over the first `frames` frames.
    virtual void skip(int64_t frames) = 0;
    // Reads the next frame; false at the end of the input. A short frame
    // throws.
    virtual bool next(uint8_t* frame) = 0;
};

}  // namespace tool

#endif  // QUILLON_TOOLS_FRAME_READER_H
