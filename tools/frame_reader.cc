/*
 * Reads raw frames from a file, pipe or other input, in whole frames, through a byte source whose
 * waits another thread can break off. Whole-frame reads and single-byte reads both end in
 * readSome(), which polls the input together with a wake pipe unless the input is a regular file.
 * A known file size lets the frame reader count frames and seek up front; otherwise it learns of
 * the end, or of a partial frame, only by reading.
 */
#include "frame_reader.h"

#include <errno.h>
#include <fcntl.h>
#include <poll.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <vector>

#include "failure.h"

namespace tool {

ByteInput::ByteInput(const std::string& path) : path_(inputName(path)) {
    if (path == "-") {
        fd_ = 0;
    } else {
        fd_ = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY);
        if (fd_ < 0) throw Failure("cannot read " + path + ": " + strerror(errno));
        owned_ = true;
    }
    struct stat st;
    if (fstat(fd_, &st) == 0 && S_ISREG(st.st_mode)) size_ = st.st_size;
    if (pipe2(wake_, O_CLOEXEC | O_NONBLOCK) != 0) throw Failure(std::string("cannot make a pipe: ") + strerror(errno));
}

ByteInput::~ByteInput() {
    if (owned_) ::close(fd_);
    ::close(wake_[0]);
    ::close(wake_[1]);
}

// The byte written here is never drained, so the wake pipe stays readable and every later wait
// throws too. The pipe is non-blocking, so repeated calls cannot hang.
void ByteInput::cancel() {
    const char one = 1;
    // A full pipe has been woken already.
    if (::write(wake_[1], &one, 1) < 0) return;
}

size_t ByteInput::readSome(uint8_t* to, size_t n) {
    for (;;) {
        // A regular file never keeps a read waiting; anything else may.
        if (size_ < 0) {
            pollfd waits[2] = {{fd_, POLLIN, 0}, {wake_[0], POLLIN, 0}};
            if (poll(waits, 2, -1) < 0) {
                if (errno == EINTR) continue;
                throw Failure("cannot read " + path_ + ": " + strerror(errno));
            }
            // Checked before the input, so a cancel wins even when data is ready.
            if (waits[1].revents != 0) throw ReadCancelled();
        }
        const ssize_t got = ::read(fd_, to, n);
        if (got >= 0) return static_cast<size_t>(got);
        if (errno == EINTR || errno == EAGAIN) continue;
        throw Failure("cannot read " + path_ + ": " + strerror(errno));
    }
}

// Takes what byte() left in the buffer first, then reads straight into the caller's memory. The
// loop is needed because a pipe may return less than was asked for.
size_t ByteInput::read(uint8_t* to, size_t n) {
    size_t done = std::min(n, held_ - at_);
    memcpy(to, buffer_ + at_, done);
    at_ += done;
    while (done < n) {
        const size_t got = readSome(to + done, n - done);
        if (got == 0) break;
        done += got;
    }
    return done;
}

int ByteInput::byte() {
    if (at_ == held_) {
        at_ = 0;
        held_ = readSome(buffer_, sizeof buffer_);
        if (held_ == 0) return -1;
    }
    return buffer_[at_++];
}

bool ByteInput::seek(int64_t offset) {
    if (size_ < 0 || lseek(fd_, static_cast<off_t>(offset), SEEK_SET) != offset) return false;
    // The buffered bytes belong to the old position and would otherwise be returned first.
    at_ = held_ = 0;
    return true;
}

RawReader::RawReader(const std::string& path, int64_t frameBytes) : input_(path), frameBytes_(frameBytes) {
    if (input_.fileSize() >= 0) {
        if (input_.fileSize() % frameBytes != 0) throw Failure(shortText(input_.fileSize()));
        frames_ = input_.fileSize() / frameBytes;
    }
}

void RawReader::skip(int64_t frames) {
    if (frames == 0) return;
    if (frames_ >= 0 && input_.seek(frames * frameBytes_)) {
        // Skipped bytes count as read, so that shortText() reports totals from the start of the
        // input.
        read_ = frames * frameBytes_;
        return;
    }
    std::vector<uint8_t> scratch(static_cast<size_t>(frameBytes_));
    for (int64_t i = 0; i < frames; ++i) {
        if (!next(scratch.data())) {
            throw Failure(input_.path() + " holds " + std::to_string(i) + " frames, fewer than the first one asked for");
        }
    }
}

bool RawReader::next(uint8_t* frame) {
    const size_t got = input_.read(frame, static_cast<size_t>(frameBytes_));
    read_ += static_cast<int64_t>(got);
    if (got == static_cast<size_t>(frameBytes_)) return true;
    // An empty input holds no frames, which is no error.
    if (got != 0) throw Failure(shortText(read_));
    return false;
}

// For 250 bytes and frames of 100, the message gives 2 frames and 50 bytes over; for 60 bytes, it
// says less than one frame.
std::string RawReader::shortText(int64_t bytes) const {
    if (bytes < frameBytes_) {
        return "input holds " + std::to_string(bytes) + " bytes, less than one frame of " +
               std::to_string(frameBytes_) + " bytes; check --size, --buffer and --from against --info";
    }
    const int64_t whole = bytes / frameBytes_, over = bytes % frameBytes_;
    return "input is not a whole number of frames: its " + std::to_string(bytes) + " bytes are " +
           std::to_string(whole) + (whole == 1 ? " frame" : " frames") + " of " + std::to_string(frameBytes_) +
           " bytes and " + std::to_string(over) + (over == 1 ? " byte" : " bytes") +
           " over; check --size, --buffer and --from against --info";
}

}  // namespace tool
