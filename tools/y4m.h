// YUV4MPEG2 streams of 8-bit 4:2:0 frames, as FFmpeg, mpv and x264 write and
// read them: a header line, then each frame after a FRAME line, its planes
// packed as yuv420p.
#ifndef QUILLON_TOOLS_Y4M_H
#define QUILLON_TOOLS_Y4M_H

#include <stdint.h>
#include <stdio.h>

#include <memory>
#include <string>
#include <vector>

#include "frame_reader.h"
#include "layouts.h"

namespace tool {

// A frame rate as the header carries it, frames per `den` seconds.
struct Rate {
    int64_t num = 25;
    int64_t den = 1;
};

// Reads "30" or "30000/1001"; false for anything else.
bool parseRate(const std::string& text, Rate* rate);

// What a header says beyond the size and the rate. The tool never
// resamples, so a y4m input's tags pass to a y4m output unchanged; without
// an input header they are progressive (Ip), of unknown aspect (A0:0) and
// chroma sited as JPEG and FFmpeg's yuv420p have it (C420jpeg).
struct Y4mTags {
    std::string interlacing = "p";
    std::string aspect = "0:0";
    std::string chroma = "420jpeg";
    // X tags but the tool's own XYSCSS, which follows `chroma`.
    std::vector<std::string> extensions;
};

// Reads tags as a header holds them ("C420mpeg2 It A1:1 XCOLORRANGE=LIMITED")
// over `tags`; an empty string or a message naming the field.
std::string parseY4mTags(const std::string& text, Y4mTags* tags);

// The range an XCOLORRANGE tag names, as FFmpeg writes and reads it: FULL
// or LIMITED, in any case. The last such tag counts; without one the header
// says nothing.
enum class Y4mRange { kUnsaid, kLimited, kFull, kUnknown };
Y4mRange rangeOf(const Y4mTags& tags, std::string* value = nullptr);

// The stream header for frames of this size, ending in its newline.
std::string y4mHeader(Size picture, Rate rate, const Y4mTags& tags);

// What comes before each frame's bytes.
constexpr const char kY4mFrameLine[] = "FRAME\n";
constexpr int64_t kY4mFrameLineBytes = sizeof kY4mFrameLine - 1;

// Reads a stream from a file or, for "-", standard input. The header is read
// when it opens; a header that is not 8-bit 4:2:0 is refused.
class Y4mReader : public FrameReader {
public:
    explicit Y4mReader(const std::string& path);
    Y4mReader(const Y4mReader&) = delete;
    Y4mReader& operator=(const Y4mReader&) = delete;

    Size picture() const { return picture_; }
    Rate rate() const { return rate_; }
    const Y4mTags& tags() const { return tags_; }
    // The bytes of one yuv420p frame.
    int64_t frameBytes() const { return frameBytes_; }

    int64_t frames() const override { return frames_; }
    void skip(int64_t frames) override;
    bool next(uint8_t* frame) override;
    void cancel() override { input_->cancel(); }

private:
    // Reads a line up to its newline into `line` (newline dropped); false at
    // the end of the input before any byte.
    bool readLine(std::string* line, size_t limit);

    std::string path_;  // as messages name it
    std::unique_ptr<ByteInput> input_;
    Size picture_;
    Rate rate_;
    Y4mTags tags_;
    int64_t frameBytes_ = 0;
    int64_t frames_ = -1;
    int64_t read_ = 0;  // frames
};

}  // namespace tool

#endif  // QUILLON_TOOLS_Y4M_H
