#include "y4m.h"

#include <errno.h>
#include <string.h>
#include <sys/stat.h>

#include <stdexcept>
#include <vector>

namespace tool {

namespace {

// Longer lines than these are no YUV4MPEG2 stream: they only guard against
// reading a whole raw dump as one line.
constexpr size_t kHeaderLimit = 4096;
constexpr size_t kFrameLineLimit = 1024;

bool parseCount(const std::string& text, int64_t* value) {
    if (text.empty() || text.size() > 9 || text.find_first_not_of("0123456789") != std::string::npos) {
        return false;
    }
    *value = strtoll(text.c_str(), nullptr, 10);
    return true;
}

}  // namespace

bool parseRate(const std::string& text, Rate* rate) {
    const size_t slash = text.find('/');
    Rate r;
    if (slash == std::string::npos) {
        if (!parseCount(text, &r.num)) return false;
    } else if (!parseCount(text.substr(0, slash), &r.num) || !parseCount(text.substr(slash + 1), &r.den)) {
        return false;
    }
    if (r.num < 1 || r.den < 1) return false;
    *rate = r;
    return true;
}

std::string y4mHeader(Size picture, Rate rate) {
    return "YUV4MPEG2 W" + std::to_string(picture.width) + " H" + std::to_string(picture.height) +
           " F" + std::to_string(rate.num) + ":" + std::to_string(rate.den) +
           " Ip A0:0 C420jpeg XYSCSS=420JPEG\n";
}

Y4mReader::Y4mReader(const std::string& path) : path_(path) {
    file_ = path == "-" ? stdin : fopen(path.c_str(), "rb");
    if (file_ == nullptr) throw std::runtime_error("cannot read " + path + ": " + strerror(errno));
    // The magic first, so that a raw dump is named as one, not as a long line.
    char magic[10];
    std::string header;
    if (fread(magic, 1, sizeof magic, file_) != sizeof magic || memcmp(magic, "YUV4MPEG2 ", sizeof magic) != 0 ||
        !readLine(&header, kHeaderLimit)) {
        throw std::runtime_error(path + " is no YUV4MPEG2 stream (it does not start with a 'YUV4MPEG2 ' line)");
    }
    header = "YUV4MPEG2 " + header;
    const size_t headerBytes = header.size() + 1;
    std::string colour = "420jpeg";
    bool haveWidth = false, haveHeight = false;
    size_t at = 10;
    while (at < header.size()) {
        size_t end = header.find(' ', at);
        if (end == std::string::npos) end = header.size();
        const std::string field = header.substr(at, end - at);
        at = end + 1;
        if (field.empty()) continue;
        const std::string value = field.substr(1);
        bool good = true;
        switch (field[0]) {
        case 'W': good = haveWidth = parseCount(value, &picture_.width); break;
        case 'H': good = haveHeight = parseCount(value, &picture_.height); break;
        case 'F': {
            const size_t colon = value.find(':');
            good = colon != std::string::npos &&
                   parseRate(value.substr(0, colon) + "/" + value.substr(colon + 1), &rate_);
            break;
        }
        case 'C': colour = value; break;
        default: break;  // interlacing, aspect and extensions do not change the bytes
        }
        if (!good) throw std::runtime_error(path + ": the y4m header field '" + field + "' is not understood");
    }
    if (!haveWidth || !haveHeight) throw std::runtime_error(path + ": the y4m header gives no W and H");
    // Every 8-bit 4:2:0 siting has the bytes of yuv420p; deeper samples and
    // other subsamplings do not.
    if (colour != "420jpeg" && colour != "420paldv" && colour != "420mpeg2" && colour != "420") {
        throw std::runtime_error(path + ": y4m colour space C" + colour +
                                 " is not 8-bit 4:2:0 (C420jpeg, C420mpeg2, C420paldv or C420)");
    }
    if (picture_.width < 1 || picture_.height < 1 || picture_.width % 2 != 0 || picture_.height % 2 != 0) {
        throw std::runtime_error(path + ": y4m picture " + std::to_string(picture_.width) + "x" +
                                 std::to_string(picture_.height) +
                                 "; the library's layouts need an even width and height");
    }
    frameBytes_ = picture_.width * picture_.height * 3 / 2;
    struct stat st;
    if (file_ != stdin && fstat(fileno(file_), &st) == 0 && S_ISREG(st.st_mode)) {
        // FFmpeg gives every frame a bare FRAME line; a file that is a whole
        // number of such frames is counted, others are read as a stream.
        const int64_t body = st.st_size - static_cast<int64_t>(headerBytes);
        if (body % (kY4mFrameLineBytes + frameBytes_) == 0) frames_ = body / (kY4mFrameLineBytes + frameBytes_);
    }
}

Y4mReader::~Y4mReader() {
    if (file_ != nullptr && file_ != stdin) fclose(file_);
}

bool Y4mReader::readLine(std::string* line, size_t limit) {
    line->clear();
    for (;;) {
        const int c = getc(file_);
        if (c == EOF) {
            if (ferror(file_)) throw std::runtime_error("cannot read " + path_ + ": " + strerror(errno));
            if (line->empty()) return false;
            throw std::runtime_error(path_ + " ends inside a y4m header line");
        }
        if (c == '\n') return true;
        if (line->size() >= limit) throw std::runtime_error(path_ + ": a y4m header line runs past " +
                                                            std::to_string(limit) + " bytes");
        line->push_back(static_cast<char>(c));
    }
}

void Y4mReader::skip(int64_t frames) {
    std::vector<uint8_t> scratch(static_cast<size_t>(frameBytes_));
    for (int64_t i = 0; i < frames; ++i) {
        if (!next(scratch.data())) {
            throw std::runtime_error(path_ + " holds " + std::to_string(i) +
                                     " frames, fewer than the first one asked for");
        }
    }
}

bool Y4mReader::next(uint8_t* frame) {
    std::string line;
    if (!readLine(&line, kFrameLineLimit)) {
        if (read_ == 0) throw std::runtime_error(path_ + " holds a y4m header and no frame");
        return false;
    }
    if (line.compare(0, 5, "FRAME") != 0 || (line.size() > 5 && line[5] != ' ')) {
        throw std::runtime_error(path_ + ": y4m frame " + std::to_string(read_) +
                                 " does not start with a FRAME line");
    }
    const size_t got = fread(frame, 1, static_cast<size_t>(frameBytes_), file_);
    if (got != static_cast<size_t>(frameBytes_)) {
        if (ferror(file_)) throw std::runtime_error("cannot read " + path_ + ": " + strerror(errno));
        throw std::runtime_error(path_ + " ends inside y4m frame " + std::to_string(read_) + " (" +
                                 std::to_string(got) + " of its " + std::to_string(frameBytes_) + " bytes)");
    }
    ++read_;
    return true;
}

}  // namespace tool
