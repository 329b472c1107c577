// What the tool reports when it stops: a message for the user, and whether it
// comes from the command line (exit status 2) or from the work itself (1).
#ifndef QUILLON_TOOLS_FAILURE_H
#define QUILLON_TOOLS_FAILURE_H

#include <stdexcept>
#include <string>

namespace tool {

struct Failure : std::runtime_error {
    explicit Failure(const std::string& message, bool usage = false)
        : std::runtime_error(message), usage(usage) {}
    bool usage;
};

// How messages name an INPUT or OUTPUT: "-" is the user's word for a
// standard stream, not a name to show back.
inline std::string inputName(const std::string& path) { return path == "-" ? "standard input" : path; }
inline std::string outputName(const std::string& path) { return path == "-" ? "standard output" : path; }

}  // namespace tool

#endif  // QUILLON_TOOLS_FAILURE_H
