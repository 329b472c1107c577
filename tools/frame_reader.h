// Where the frames of a conversion come from: a raw dump or a YUV4MPEG2
// stream, read whole frames at a time.
#ifndef QUILLON_TOOLS_FRAME_READER_H
#define QUILLON_TOOLS_FRAME_READER_H

#include <stddef.h>
#include <stdint.h>

#include <stdexcept>
#include <string>

namespace tool {

// Thrown by a read that cancel() woke.
struct ReadCancelled : std::exception {
    const char* what() const noexcept override { return "reading was cancelled"; }
};

// The bytes of a file or of standard input ("-"), read with read(2) so that
// a read waiting on a pipe can be woken from another thread: a live pipe may
// stay open and silent for as long as its writer likes, and a run that has
// failed must not wait for it.
class ByteInput {
public:
    explicit ByteInput(const std::string& path);
    ~ByteInput();
    ByteInput(const ByteInput&) = delete;
    ByteInput& operator=(const ByteInput&) = delete;

    // The input as messages name it.
    const std::string& path() const { return path_; }
    // The size of a regular file, else -1.
    int64_t fileSize() const { return size_; }
    // Reads up to n bytes; fewer only at the end of the input.
    size_t read(uint8_t* to, size_t n);
    // The next byte, or -1 at the end.
    int byte();
    // Moves a regular file's read position to `offset`; false if it cannot.
    bool seek(int64_t offset);
    // Makes a read that waits, now or later, throw ReadCancelled.
    void cancel();

private:
    size_t readSome(uint8_t* to, size_t n);

    std::string path_;
    int fd_ = -1;
    bool owned_ = false;
    int64_t size_ = -1;
    int wake_[2] = {-1, -1};
    uint8_t buffer_[4096];
    size_t at_ = 0, held_ = 0;
};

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
    // Wakes a next() that waits for input on another thread (see ByteInput).
    virtual void cancel() = 0;
};

// Whole frames of a raw dump; a short last frame is an error.
class RawReader : public FrameReader {
public:
    RawReader(const std::string& path, int64_t frameBytes);

    int64_t frames() const override { return frames_; }
    void skip(int64_t frames) override;
    bool next(uint8_t* frame) override;
    void cancel() override { input_.cancel(); }

private:
    std::string shortText(int64_t bytes) const;

    ByteInput input_;
    int64_t frameBytes_;
    int64_t frames_ = -1;
    int64_t read_ = 0;
};

}  // namespace tool

#endif  // QUILLON_TOOLS_FRAME_READER_H
