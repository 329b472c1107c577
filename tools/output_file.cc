#include "output_file.h"

#include <errno.h>
#include <fcntl.h>
#include <limits.h>
#include <signal.h>
#include <stdlib.h>
#include <string.h>
#include <sys/random.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <atomic>

#include "failure.h"

namespace tool {

namespace {

// The temporaries the signal handler may remove. A signal can arrive on any
// thread at any moment, so the handler takes no lock: each slot's state says
// who may touch its path, and whoever moves a slot out of kLive first (the
// handler to remove the file, the program once it has renamed or removed it)
// owns it. Slots are never freed, so the handler never reads freed memory.
enum SlotState : int { kFree, kTaken, kLive, kRemoving };

struct Slot {
    std::atomic<int> state{kFree};
    char* path = nullptr;
};

struct Chunk {
    Slot slots[64];
    std::atomic<Chunk*> next{nullptr};
};

static_assert(std::atomic<int>::is_always_lock_free, "the signal handler needs lock-free atomics");
static_assert(std::atomic<Chunk*>::is_always_lock_free, "the signal handler needs lock-free atomics");

Chunk firstChunk;

Slot* takeSlot() {
    for (Chunk* chunk = &firstChunk;;) {
        for (Slot& slot : chunk->slots) {
            int expected = kFree;
            if (slot.state.compare_exchange_strong(expected, kTaken)) return &slot;
        }
        Chunk* next = chunk->next.load();
        if (next == nullptr) {
            Chunk* fresh = new Chunk;
            if (chunk->next.compare_exchange_strong(next, fresh)) {
                next = fresh;
            } else {
                delete fresh;  // another thread appended one first
            }
        }
        chunk = next;
    }
}

// Gives a slot back once its file is renamed or removed. False when the
// signal handler took it first: the process is about to exit.
bool releaseSlot(Slot* slot) {
    int expected = kLive;
    if (!slot->state.compare_exchange_strong(expected, kTaken) && expected != kTaken) return false;
    free(slot->path);
    slot->path = nullptr;
    slot->state.store(kFree);
    return true;
}

extern "C" void onCleanupSignal(int signal) {
    for (Chunk* chunk = &firstChunk; chunk != nullptr; chunk = chunk->next.load()) {
        for (Slot& slot : chunk->slots) {
            int expected = kLive;
            if (slot.state.compare_exchange_strong(expected, kRemoving)) unlink(slot.path);
        }
    }
    _exit(128 + signal);
}

constexpr int kCleanupSignals[] = {SIGINT, SIGTERM, SIGHUP, SIGPIPE};

// Keeps the cleanup signals off this thread between creating a temporary and
// registering it, so that no signal can leave it behind unregistered.
class SignalsHeld {
public:
    SignalsHeld() {
        sigset_t set;
        sigemptyset(&set);
        for (int s : kCleanupSignals) sigaddset(&set, s);
        pthread_sigmask(SIG_BLOCK, &set, &saved_);
    }
    ~SignalsHeld() { pthread_sigmask(SIG_SETMASK, &saved_, nullptr); }

private:
    sigset_t saved_;
};

std::string errorText(int error) { return strerror(error); }

[[noreturn]] void cannotWrite(const std::string& name, int error) {
    throw Failure("cannot write " + name + ": " + errorText(error));
}

// The descriptor that a name stands for (/dev/stdout, /dev/fd/3,
// /proc/self/fd/3), or -1. Reopening such a name would start the file anew
// and lose how the shell opened it (appending, a pipe's other end); writing
// to a copy of the descriptor keeps all of that.
int descriptorNamed(const std::string& name) {
    if (name == "-" || name == "/dev/stdout") return 1;
    if (name == "/dev/stderr") return 2;
    for (const char* prefix : {"/dev/fd/", "/proc/self/fd/"}) {
        const size_t n = strlen(prefix);
        if (name.compare(0, n, prefix) != 0 || name.size() == n || name.size() > n + 9) continue;
        if (name.find_first_not_of("0123456789", n) != std::string::npos) continue;
        return atoi(name.c_str() + n);
    }
    return -1;
}

// The file a name leads to: its own name when it is no symbolic link (or
// names nothing yet), else the end of the chain of links, each link's target
// taken relative to the link's directory.
struct Resolved {
    std::string path;
    int descriptor = -1;  // the name stands for an open descriptor
    bool exists = false;
    struct stat st {};
};

Resolved resolve(const std::string& name) {
    Resolved r;
    r.path = name;
    for (int hops = 0;; ++hops) {
        r.descriptor = descriptorNamed(r.path);
        if (r.descriptor >= 0) {
            if (fstat(r.descriptor, &r.st) != 0) cannotWrite(name, errno);
            r.exists = true;
            return r;
        }
        if (lstat(r.path.c_str(), &r.st) != 0) {
            if (errno != ENOENT) cannotWrite(name, errno);
            return r;
        }
        if (!S_ISLNK(r.st.st_mode)) {
            r.exists = true;
            return r;
        }
        if (hops == 40) cannotWrite(name, ELOOP);
        char target[PATH_MAX];
        const ssize_t n = readlink(r.path.c_str(), target, sizeof target - 1);
        if (n < 0) cannotWrite(name, errno);
        target[n] = '\0';
        const size_t slash = r.path.rfind('/');
        r.path = target[0] == '/' || slash == std::string::npos
                     ? std::string(target)
                     : r.path.substr(0, slash + 1) + target;
    }
}

// Input and output share their bytes only for a regular file or a block
// device; a terminal, a pipe or a socket can be read and written at once
// without harm (a terminal is often both standard input and output).
bool holdsData(const struct stat& st) { return S_ISREG(st.st_mode) || S_ISBLK(st.st_mode); }

bool statOf(const std::string& name, bool input, struct stat* st) {
    if (name == "-") return fstat(input ? 0 : 1, st) == 0;
    const int fd = descriptorNamed(name);
    if (fd >= 0) return fstat(fd, st) == 0;
    return stat(name.c_str(), st) == 0;
}

std::string randomName() {
    static const char kLetters[] = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";
    unsigned char bytes[12];
    size_t got = 0;
    while (got < sizeof bytes) {
        const ssize_t n = getrandom(bytes + got, sizeof bytes - got, 0);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) throw Failure(std::string("no random bytes for a temporary name: ") + strerror(errno));
        got += static_cast<size_t>(n);
    }
    std::string name;
    for (unsigned char b : bytes) name += kLetters[b % 62];
    return name;
}

// Opens a socket file as a client, since open() cannot.
int connectTo(const std::string& path) {
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    if (path.size() >= sizeof address.sun_path) {
        errno = ENAMETOOLONG;
        return -1;
    }
    memcpy(address.sun_path, path.c_str(), path.size() + 1);
    const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return -1;
    if (connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
        const int error = errno;
        ::close(fd);
        errno = error;
        return -1;
    }
    return fd;
}

FILE* streamOf(int fd, const std::string& name) {
    FILE* f = fd < 0 ? nullptr : fdopen(fd, "wb");
    if (f == nullptr) {
        const int error = errno;
        if (fd >= 0) ::close(fd);
        cannotWrite(name, error);
    }
    return f;
}

// Standard descriptors that were closed when the tool started; each was
// given /dev/null so that no file the tool opens takes its number.
bool closedAtStart[3];

std::string directoryOf(const std::string& path) {
    const size_t slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

}  // namespace

void holdClosedStandardDescriptors() {
    for (int fd = 0; fd < 3; ++fd) {
        if (fcntl(fd, F_GETFD) >= 0 || errno != EBADF) continue;
        closedAtStart[fd] = true;
        // The lowest free number is this one, as the ones below are open.
        const int null = ::open("/dev/null", fd == 0 ? O_RDONLY : O_WRONLY);
        if (null >= 0 && null != fd) ::close(null);
    }
}

void refuseClosedStandardStreams(const std::string& input, const std::string& output) {
    if (input == "-" && closedAtStart[0]) {
        throw Failure("standard input is closed: name an INPUT file, or run the tool with a standard input (< file)");
    }
    const int fd = output.empty() ? -1 : descriptorNamed(output);
    if (fd >= 0 && fd < 3 && closedAtStart[fd]) {
        throw Failure(std::string(fd == 1 ? "standard output" : fd == 2 ? "standard error" : "standard input") +
                      " is closed" + (output == "-" ? std::string() : ", so " + output + " cannot be written") +
                      ": name an OUTPUT file, or run the tool with it open (> file, | program)");
    }
}

bool writtenInPlace(const std::string& path) {
    if (path == "-") return true;
    const Resolved r = resolve(path);
    return r.descriptor >= 0 || (r.exists && !S_ISREG(r.st.st_mode));
}

std::string inPlaceKind(const std::string& path) {
    if (path == "-" || path == "/dev/stdout") return "standard output";
    const Resolved r = resolve(path);
    if (r.descriptor >= 0) return "an open descriptor";
    if (S_ISFIFO(r.st.st_mode)) return "a FIFO";
    if (S_ISSOCK(r.st.st_mode)) return "a socket";
    return "a device";
}

void removeTemporariesOnSignals() {
    for (int s : kCleanupSignals) {
        struct sigaction old {};
        if (sigaction(s, nullptr, &old) == 0 && old.sa_handler == SIG_IGN) continue;
        struct sigaction action {};
        action.sa_handler = onCleanupSignal;
        sigemptyset(&action.sa_mask);
        for (int t : kCleanupSignals) sigaddset(&action.sa_mask, t);
        sigaction(s, &action, nullptr);
    }
}

void refuseOutputThatIsInput(const std::string& input, const std::string& output) {
    if (input.empty()) return;
    struct stat in, out;
    if (!statOf(input, true, &in) || !statOf(output, false, &out)) return;
    if (in.st_dev != out.st_dev || in.st_ino != out.st_ino || !holdsData(in)) return;
    const std::string inName = inputName(input);
    const std::string outName = outputName(output);
    throw Failure("the output " + outName + " is the input " + inName +
                      (inName == outName ? "" : " under another name") +
                      " (the same file); writing it would destroy the input, so name another output",
                  true);
}

struct OutputFiles::Pending {
    std::string name;       // as the user gave it
    std::string target;     // the file it leads to
    std::string temporary;  // beside the target
    Slot* slot;
};

OutputFiles::~OutputFiles() {
    if (current_ != nullptr && current_ != stdout) fclose(current_);
    for (Pending* p : pending_) {
        if (!p->temporary.empty()) {
            unlink(p->temporary.c_str());
            releaseSlot(p->slot);
        }
        delete p;
    }
}

FILE* OutputFiles::open(const std::string& path) {
    close();
    refuseOutputThatIsInput(input_, path);
    currentName_ = path;
    if (path != "-") names_.push_back(path);
    if (path == "-") {
        refuseClosedStandardStreams("", path);
        current_ = stdout;
        return current_;
    }
    refuseClosedStandardStreams("", path);
    const Resolved r = resolve(path);
    if (r.descriptor >= 0) {
        current_ = streamOf(fcntl(r.descriptor, F_DUPFD_CLOEXEC, 3), path);
        return current_;
    }
    if (r.exists && !S_ISREG(r.st.st_mode)) {
        const int fd = S_ISSOCK(r.st.st_mode) ? connectTo(r.path)
                                              : ::open(r.path.c_str(), O_WRONLY | O_CLOEXEC | O_NOCTTY);
        current_ = streamOf(fd, path);
        return current_;
    }

    Pending* p = new Pending{path, r.path, "", takeSlot()};
    int fd = -1;
    {
        SignalsHeld held;
        for (int attempt = 0; fd < 0; ++attempt) {
            p->temporary = r.path + ".part-" + randomName();
            fd = ::open(p->temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0666);
            if (fd < 0 && (errno != EEXIST || attempt == 100)) {
                const int error = errno;
                p->slot->state.store(kFree);
                delete p;
                if (error == EACCES) {
                    // The file itself may well be writable: say why it is not
                    // written, and how it can be.
                    const std::string dir = directoryOf(r.path);
                    std::string message = "cannot write " + path + ": its directory " + dir + " is not writable";
                    if (r.exists && access(r.path.c_str(), W_OK) == 0) {
                        message += ", and " + path +
                                   " is replaced by a new file made beside it, so that a run that fails leaves it "
                                   "whole; to write into it as it is, give - as OUTPUT and redirect: ... - > " + path;
                    }
                    throw Failure(message);
                }
                cannotWrite(path, error);
            }
        }
        p->slot->path = strdup(p->temporary.c_str());
        p->slot->state.store(p->slot->path != nullptr ? kLive : kTaken);
    }
    pending_.push_back(p);
    // Replacing a file keeps what a plain rewrite of it would keep: its
    // permissions, and its owner where this process may give it away.
    if (r.exists) {
        if (r.st.st_uid != geteuid() || r.st.st_gid != getegid()) {
            if (fchown(fd, r.st.st_uid, r.st.st_gid) != 0) {
                // Not ours to give away: the file becomes this user's, as a new file would.
            }
        }
        fchmod(fd, r.st.st_mode & 0777);
    }
    current_ = streamOf(fd, path);
    return current_;
}

void OutputFiles::close() {
    if (current_ == nullptr) return;
    FILE* f = current_;
    current_ = nullptr;
    const std::string name = outputName(currentName_);
    if (f == stdout) {
        if (fflush(f) != 0 || ferror(f)) cannotWrite(name, errno ? errno : EIO);
        return;
    }
    errno = 0;
    const bool failed = fflush(f) != 0 || ferror(f) != 0;
    const int error = errno;
    if (fclose(f) != 0 || failed) cannotWrite(name, failed && error ? error : errno ? errno : EIO);
}

std::vector<std::string> OutputFiles::commit() {
    close();
    for (Pending* p : pending_) {
        if (rename(p->temporary.c_str(), p->target.c_str()) != 0) cannotWrite(p->name, errno);
        p->temporary.clear();
        if (!releaseSlot(p->slot)) pause();  // a signal is removing the temporaries: wait for the exit
    }
    for (Pending* p : pending_) delete p;
    pending_.clear();
    std::vector<std::string> names;
    names.swap(names_);
    return names;
}

}  // namespace tool
