/*
 * Reads and writes the text around YUV4MPEG2 frames: the stream header, its tags and the FRAME
 * line before each picture. The reader's constructor parses the whole header, so size, rate, tags
 * and frame size are settled before a frame is asked for. Tags from a header and tags from the
 * command line go through the same checks and end in the same struct, which the header writer
 * turns back into text. Frames then come strictly in order from one input, and skipping reads
 * through them too. Tag parsers return a message, empty on success, while the reader throws with
 * the input's name in front.
 */
#include "y4m.h"

#include <ctype.h>
#include <errno.h>
#include <string.h>
#include <sys/stat.h>

#include <stdexcept>
#include <vector>

#include "failure.h"

namespace tool {

namespace {

// Longer lines than these are no YUV4MPEG2 stream: they only guard against
// reading a whole raw dump as one line.
constexpr size_t kHeaderLimit = 4096;
constexpr size_t kFrameLineLimit = 1024;

// Digits only, so a sign, a space or a decimal point is refused. Nine digits at most (up to
// 999999999) keep the conversion from overflowing; on failure `value` is left as it was.
bool parseCount(const std::string& text, int64_t* value) {
    if (text.empty() || text.size() > 9 || text.find_first_not_of("0123456789") != std::string::npos) {
        return false;
    }
    *value = strtoll(text.c_str(), nullptr, 10);
    return true;
}

}  // namespace

// Without a slash the denominator keeps its default of 1, so "30" becomes 30/1. Zero on either
// side is refused, and `rate` is written only once both parts have passed.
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

namespace {

bool isChroma420(const std::string& c) {
    // Every 8-bit 4:2:0 siting has the bytes of yuv420p; deeper samples and
    // other subsamplings do not.
    return c == "420jpeg" || c == "420paldv" || c == "420mpeg2" || c == "420";
}

// Zeros pass, since 0:0 stands for an unknown aspect; `n` is only a place for the parsed values to
// go.
bool isRatio(const std::string& v) {
    const size_t colon = v.find(':');
    int64_t n;
    return colon != std::string::npos && parseCount(v.substr(0, colon), &n) && parseCount(v.substr(colon + 1), &n);
}

// The XYSCSS value mjpegtools and FFmpeg write beside each 4:2:0 C tag.
std::string xyscssOf(const std::string& chroma) {
    std::string upper = chroma;
    for (char& c : upper) c = static_cast<char>(toupper(static_cast<unsigned char>(c)));
    // The bare "420" has no siting to name and is written as 420JPEG; the others are just
    // upper-cased, as 420mpeg2 to 420MPEG2.
    return upper == "420" ? "420JPEG" : upper;
}

// One tag of a header or of --y4m-tags; an empty string or what is wrong.
std::string takeTag(const std::string& field, Y4mTags* tags) {
    // The field must hold at least its letter, so both callers drop empty fields first. `tags`
    // changes only when the value is accepted.
    const std::string value = field.substr(1);
    switch (field[0]) {
    case 'I':
        if (value.size() != 1 || std::string("ptbm?").find(value[0]) == std::string::npos) {
            return "'" + field + "' is no interlacing (Ip, It, Ib, Im or I?)";
        }
        tags->interlacing = value;
        return "";
    case 'A':
        if (!isRatio(value)) return "'" + field + "' is no pixel aspect ratio (such as A1:1, or A0:0 for unknown)";
        tags->aspect = value;
        return "";
    case 'C':
        if (!isChroma420(value)) {
            return "colour space " + field + " is not 8-bit 4:2:0 (C420jpeg, C420mpeg2, C420paldv or C420)";
        }
        tags->chroma = value;
        return "";
    case 'X':
        // The tool's own XYSCSS follows the C tag it writes.
        if (value.rfind("YSCSS=", 0) != 0) tags->extensions.push_back(value);
        return "";
    default:
        return "'" + field + "' is not understood";
    }
}

}  // namespace

std::string parseY4mTags(const std::string& text, Y4mTags* tags) {
    // Work on a copy, so that a bad tag late in the text leaves the caller's tags untouched. Tags
    // the text does not mention keep the values they came with, and X tags are added to those
    // already there.
    Y4mTags parsed = *tags;
    size_t at = 0;
    bool any = false;
    while (at < text.size()) {
        size_t end = text.find(' ', at);
        if (end == std::string::npos) end = text.size();
        const std::string field = text.substr(at, end - at);
        // After the last field this lands one past the end, which stops the loop. Doubled spaces
        // give empty fields, skipped below.
        at = end + 1;
        if (field.empty()) continue;
        any = true;
        if (field[0] == 'W' || field[0] == 'H' || field[0] == 'F') {
            return "'" + field + "' is given by " + (field[0] == 'F' ? "--fps" : "--size") + ", not as a tag";
        }
        const std::string problem = field.size() < 2 ? "'" + field + "' has no value" : takeTag(field, &parsed);
        if (!problem.empty()) return problem;
    }
    if (!any) return "no tags given";
    *tags = parsed;
    return "";
}

// The loop runs on after a match so that a later tag overrides an earlier one. `value` receives
// the text as written, before upper-casing, for messages; it is not touched when there is no such
// tag.
Y4mRange rangeOf(const Y4mTags& tags, std::string* value) {
    const std::string tag = "COLORRANGE=";
    Y4mRange range = Y4mRange::kUnsaid;
    for (const std::string& x : tags.extensions) {
        if (x.compare(0, tag.size(), tag) != 0) continue;
        std::string v = x.substr(tag.size());
        if (value != nullptr) *value = v;
        for (char& c : v) c = static_cast<char>(toupper(static_cast<unsigned char>(c)));
        range = v == "FULL" ? Y4mRange::kFull : v == "LIMITED" ? Y4mRange::kLimited : Y4mRange::kUnknown;
    }
    return range;
}

std::string y4mHeader(Size picture, Rate rate, const Y4mTags& tags) {
    std::string header = "YUV4MPEG2 W" + std::to_string(picture.width) + " H" + std::to_string(picture.height) +
                         " F" + std::to_string(rate.num) + ":" + std::to_string(rate.den) + " I" +
                         tags.interlacing + " A" + tags.aspect + " C" + tags.chroma + " XYSCSS=" +
                         xyscssOf(tags.chroma);
    for (const std::string& x : tags.extensions) header += " X" + x;
    return header + "\n";
}

Y4mReader::Y4mReader(const std::string& path) : path_(inputName(path)), input_(new ByteInput(path)) {
    // The magic first, so that a raw dump is named as one, not as a long line.
    uint8_t magic[10];
    std::string header;
    if (input_->read(magic, sizeof magic) != sizeof magic || memcmp(magic, "YUV4MPEG2 ", sizeof magic) != 0 ||
        !readLine(&header, kHeaderLimit)) {
        throw std::runtime_error(path_ + " is no YUV4MPEG2 stream (it does not start with a 'YUV4MPEG2 ' line)");
    }
    // Put the magic back so that the length counts the whole line; the extra byte below is the
    // newline readLine dropped. Parsing starts at 10, just past the magic.
    header = "YUV4MPEG2 " + header;
    const size_t headerBytes = header.size() + 1;
    bool haveWidth = false, haveHeight = false;
    size_t at = 10;
    while (at < header.size()) {
        size_t end = header.find(' ', at);
        if (end == std::string::npos) end = header.size();
        const std::string field = header.substr(at, end - at);
        at = end + 1;
        if (field.empty()) continue;
        const std::string value = field.substr(1);
        std::string problem;
        switch (field[0]) {
        case 'W':
            haveWidth = parseCount(value, &picture_.width);
            if (!haveWidth) problem = "'" + field + "' is not understood";
            break;
        case 'H':
            haveHeight = parseCount(value, &picture_.height);
            if (!haveHeight) problem = "'" + field + "' is not understood";
            break;
        case 'F': {
            const size_t colon = value.find(':');
            // The header separates the rate with a colon and parseRate expects a slash, so
            // 30000:1001 is handed over as 30000/1001. A rate without a colon is refused here,
            // though parseRate would take it.
            if (colon == std::string::npos || !parseRate(value.substr(0, colon) + "/" + value.substr(colon + 1), &rate_)) {
                problem = "'" + field + "' is not understood";
            }
            break;
        }
        case 'I':
        case 'A':
        case 'C':
        case 'X':
            problem = takeTag(field, &tags_);
            break;
        default:
            problem = "'" + field + "' is not understood";
            break;
        }
        if (!problem.empty()) throw std::runtime_error(path_ + ": the y4m header field " + problem);
    }
    if (!haveWidth || !haveHeight) throw std::runtime_error(path_ + ": the y4m header gives no W and H");
    // parseCount lets 0 through, so an empty picture has to be caught here, before the frame size
    // is worked out.
    if (picture_.width < 1 || picture_.height < 1) {
        throw std::runtime_error(path_ + ": y4m picture " + std::to_string(picture_.width) + "x" +
                                 std::to_string(picture_.height) + " is empty");
    }
    frameBytes_ = layoutOf(shapeOf(YUV420P, picture_, 1)).frameBytes;
    if (input_->fileSize() >= 0) {
        // FFmpeg gives every frame a bare FRAME line; a file that is a whole
        // number of such frames is counted, others are read as a stream.
        const int64_t body = input_->fileSize() - static_cast<int64_t>(headerBytes);
        if (body % (kY4mFrameLineBytes + frameBytes_) == 0) frames_ = body / (kY4mFrameLineBytes + frameBytes_);
    }
}

// Only an end before the first byte returns false; an end in mid-line throws. The limit is tested
// before a byte is added, so a line of exactly `limit` bytes still passes.
bool Y4mReader::readLine(std::string* line, size_t limit) {
    line->clear();
    for (;;) {
        const int c = input_->byte();
        if (c < 0) {
            if (line->empty()) return false;
            throw std::runtime_error(path_ + " ends inside a y4m header line");
        }
        if (c == '\n') return true;
        if (line->size() >= limit) throw std::runtime_error(path_ + ": a y4m header line runs past " +
                                                            std::to_string(limit) + " bytes");
        line->push_back(static_cast<char>(c));
    }
}

// Goes through next() rather than seeking, because FRAME lines may carry parameters and so differ
// in length, and standard input cannot seek. It also keeps `read_` in step for later messages.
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
    // A header alone is a stream of no frames, as FFmpeg reads it.
    if (!readLine(&line, kFrameLineLimit)) return false;
    // "FRAME" and "FRAME Ip" pass, "FRAMES" does not. Parameters after the space are ignored.
    if (line.compare(0, 5, "FRAME") != 0 || (line.size() > 5 && line[5] != ' ')) {
        throw std::runtime_error(path_ + ": y4m frame " + std::to_string(read_) +
                                 " does not start with a FRAME line");
    }
    const size_t got = input_->read(frame, static_cast<size_t>(frameBytes_));
    if (got != static_cast<size_t>(frameBytes_)) {
        throw std::runtime_error(path_ + " ends inside y4m frame " + std::to_string(read_) + " (" +
                                 std::to_string(got) + " of its " + std::to_string(frameBytes_) + " bytes)");
    }
    // Counted only once the frame is whole, so in the messages above `read_` is the index, from 0,
    // of the frame being read.
    ++read_;
    return true;
}

}  // namespace tool
