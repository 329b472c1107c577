// Where the tool's output bytes go, without ever harming a file it did not
// create.
//
// - A regular file (or a name not yet taken) is written under a temporary
//   name beside it and renamed onto it only when every frame is done, so a
//   failure leaves the old file, or no file, in place.
// - A symbolic link is followed to the file it names, and that file is
//   replaced; the link stays a link.
// - Anything else (a device, a FIFO, a socket, one of the process's own
//   descriptors such as /dev/stdout) is written directly: renaming a file
//   over it would destroy it.
// - Temporaries are created exclusively under a random name, so a link that
//   someone planted in the directory is never followed, and with the
//   permissions the output would get from a plain create.
// - No output may be the input itself, under any name.
#ifndef QUILLON_TOOLS_OUTPUT_FILE_H
#define QUILLON_TOOLS_OUTPUT_FILE_H

#include <stdio.h>

#include <string>
#include <utility>
#include <vector>

namespace tool {

// On SIGINT, SIGTERM, SIGHUP and SIGPIPE, removes every temporary file that
// is still open, then exits with 128 + the signal number. A signal that was
// ignored when the program started stays ignored (nohup, background jobs).
void removeTemporariesOnSignals();

// Gives /dev/null to each standard descriptor that is closed, so that no
// file opened later takes its number (and is then taken for standard
// output), and remembers which were closed. Call first.
void holdClosedStandardDescriptors();
// Throws when `input` or `output` is a standard stream that was closed
// ("-", /dev/stdout, ...; an empty name is none).
void refuseClosedStandardStreams(const std::string& input, const std::string& output);

// Whether `path` is written where it is rather than replaced: a device, a
// FIFO, a socket, or standard output and the like. Such a place takes one
// picture at most. inPlaceKind names what it is.
bool writtenInPlace(const std::string& path);
std::string inPlaceKind(const std::string& path);

// Throws a usage Failure when `output` is the same file as `input` (same
// device and inode, through any link); "-" is standard input or output.
void refuseOutputThatIsInput(const std::string& input, const std::string& output);

class OutputFiles {
public:
    // Every output opened is first checked against `input` (empty: none).
    explicit OutputFiles(std::string input = "") : input_(std::move(input)) {}
    // Removes the temporaries of a run that did not commit.
    ~OutputFiles();
    OutputFiles(const OutputFiles&) = delete;
    OutputFiles& operator=(const OutputFiles&) = delete;

    // Closes the current output and opens `path` ("-": standard output).
    FILE* open(const std::string& path);
    void close();

    // Puts every file in place; returns the names of the outputs opened
    // (standard output left out).
    std::vector<std::string> commit();

private:
    struct Pending;
    std::string input_;
    FILE* current_ = nullptr;
    std::string currentName_;
    std::vector<Pending*> pending_;
    std::vector<std::string> names_;
};

}  // namespace tool

#endif  // QUILLON_TOOLS_OUTPUT_FILE_H
