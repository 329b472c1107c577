// Runs quillon-convert as a child process and checks that it harms no file
// it did not create, cleans up after signals, and says what went wrong.
#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <stdlib.h>
#include <string.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <poll.h>
#include <sys/resource.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

namespace {

using Strings = std::vector<std::string>;

const std::string kSize = "180x66";

std::string path(const std::string& name) { return std::string(TOOL_WORK_DIR) + "/" + name; }

// Whether every directory above `place` lets any user through, so that a
// process without privileges can reach it.
bool reachableByOthers(const std::string& place) {
    for (std::string dir = place; dir.size() > 1;) {
        const size_t slash = dir.find_last_of('/');
        dir = slash == 0 ? "/" : dir.substr(0, slash);
        struct stat st;
        if (stat(dir.c_str(), &st) != 0 || (st.st_mode & S_IXOTH) == 0) return false;
        if (slash == 0) break;
    }
    return true;
}

std::string readFile(const std::string& name) {
    std::ifstream in(path(name), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

void writeFile(const std::string& name, const std::string& bytes) {
    std::ofstream out(path(name), std::ios::binary);
    out << bytes;
}

struct stat statOf(const std::string& name, bool follow = true) {
    struct stat st {};
    const int rc = follow ? stat(path(name).c_str(), &st) : lstat(path(name).c_str(), &st);
    EXPECT_EQ(rc, 0) << name;
    return st;
}

bool exists(const std::string& name) {
    struct stat st;
    return lstat(path(name).c_str(), &st) == 0;
}

// Files in the work directory whose name holds ".part-": the tool's temporaries.
Strings temporaries() {
    Strings names;
    if (DIR* d = opendir(TOOL_WORK_DIR)) {
        while (dirent* e = readdir(d)) {
            if (strstr(e->d_name, ".part-") != nullptr) names.push_back(e->d_name);
        }
        closedir(d);
    }
    return names;
}

// How to start one run of the tool, in the work directory.
struct Spawn {
    explicit Spawn(Strings arguments) : args(std::move(arguments)) {}
    Strings args;
    std::string input = "/dev/null";  // standard input, unless inputFd is set
    int inputFd = -1;
    std::string output;  // standard output: a file in the work directory, or captured
    bool append = false;
    int outputFd = -1;
    Strings environment;
    mode_t mask = 022;
    bool ignoreHangup = false;   // as nohup starts a program
    bool closeOutput = false;    // standard output closed
    bool unprivileged = false;   // run as nobody when the tests run as root
};

struct Child {
    pid_t pid;
    std::string errors, output;  // files for standard error and captured output
};

Child start(const Spawn& s) {
    static int runs = 0;
    Child c{0, path("stderr-" + std::to_string(runs) + ".txt"), path("stdout-" + std::to_string(runs) + ".txt")};
    ++runs;
    const std::string out = s.output.empty() ? c.output : path(s.output);
    c.pid = fork();
    if (c.pid == 0) {
        if (chdir(TOOL_WORK_DIR) != 0) _exit(126);
        umask(s.mask);
        signal(SIGPIPE, SIG_DFL);
        const int in = s.inputFd >= 0 ? s.inputFd : open(s.input.c_str(), O_RDONLY);
        const int o = s.outputFd >= 0 ? s.outputFd
                                      : open(out.c_str(), O_WRONLY | O_CREAT | (s.append ? O_APPEND : O_TRUNC), 0644);
        const int e = open(c.errors.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (in < 0 || o < 0 || e < 0 || dup2(in, 0) < 0 || dup2(o, 1) < 0 || dup2(e, 2) < 0) _exit(126);
        for (const std::string& v : s.environment) putenv(strdup(v.c_str()));
        if (s.ignoreHangup) signal(SIGHUP, SIG_IGN);
        if (s.closeOutput) close(1);
        if (s.unprivileged && geteuid() == 0 && (setgid(65534) != 0 || setuid(65534) != 0)) _exit(126);
        std::vector<char*> argv{const_cast<char*>(QUILLON_CONVERT)};
        for (const std::string& a : s.args) argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        execv(QUILLON_CONVERT, argv.data());
        _exit(127);
    }
    return c;
}

struct Result {
    int status;  // the exit status, or minus the signal that ended the run
    std::string errors, output;
    long maxResidentKb = 0;
};

Result finish(const Child& c) {
    int raw = 0;
    struct rusage usage {};
    wait4(c.pid, &raw, 0, &usage);
    std::ifstream err(c.errors), out(c.output, std::ios::binary);
    return {WIFEXITED(raw) ? WEXITSTATUS(raw) : -WTERMSIG(raw), std::string(std::istreambuf_iterator<char>(err), {}),
            std::string(std::istreambuf_iterator<char>(out), {}), usage.ru_maxrss};
}

Result run(const Spawn& s) { return finish(start(s)); }

Result run(const Strings& args) { return run(Spawn{args}); }

Strings convertArgs(const std::string& in, const std::string& out, const std::string& to = "yuv420p") {
    return {"-q", "-s", kSize, "-f", "nv12tile", "-t", to, in, out};
}

// Waits until the child has made `count` temporaries; false after 10 s.
bool waitForTemporaries(size_t count) {
    for (int i = 0; i < 1000; ++i) {
        if (temporaries().size() >= count) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
}

// A run that has its temporary open and waits for more input: standard input
// is a pipe that was given one frame and stays open until `release`.
struct StalledRun {
    Child child;
    int feed = -1;

    explicit StalledRun(const std::string& out, Strings environment = {}, mode_t mask = 022) {
        int pipe_[2];
        EXPECT_EQ(pipe2(pipe_, O_CLOEXEC), 0);
        Spawn s{convertArgs("-", out)};
        s.inputFd = pipe_[0];
        s.environment = std::move(environment);
        s.mask = mask;
        child = start(s);
        close(pipe_[0]);
        feed = pipe_[1];
        const std::string frame = readFile("in.nv12tile").substr(0, readFile("in.nv12tile").size() / 2);
        EXPECT_EQ(write(feed, frame.data(), frame.size()), static_cast<ssize_t>(frame.size()));
    }
    // A run that a failed check leaves behind is not left running.
    ~StalledRun() {
        if (feed < 0) return;
        kill(child.pid, SIGKILL);
        finish(child);
        close(feed);
    }
    Result stop(int signal) {
        kill(child.pid, signal);
        const Result r = finish(child);
        close(feed);
        feed = -1;
        return r;
    }
};

class SafetyTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        const std::string command = std::string("rm -rf ") + TOOL_WORK_DIR + " && mkdir -p " + TOOL_WORK_DIR;
        ASSERT_EQ(system(command.c_str()), 0);
        // Two frames of a tiled sample, and what they convert to.
        ASSERT_EQ(run({"-q", "-s", kSize, "--frames", "2", "--sample", "nv12tile", "in.nv12tile"}).status, 0);
        ASSERT_EQ(run(convertArgs("in.nv12tile", "expected.yuv")).status, 0);
        expected_ = readFile("expected.yuv");
        ASSERT_FALSE(expected_.empty());
    }
    void TearDown() override { EXPECT_EQ(temporaries(), Strings{}) << "temporaries left behind"; }

    static std::string expected_;
};

std::string SafetyTest::expected_;

// Devices, FIFOs, sockets and the process's own descriptors are written in
// place and stay what they were; a write error there is a failure.
TEST_F(SafetyTest, NonRegularOutputsAreWrittenInPlace) {
    ASSERT_EQ(mkfifo(path("fifo").c_str(), 0644), 0);
    std::string fromFifo;
    std::thread reader([&] {
        std::ifstream in(path("fifo"), std::ios::binary);
        fromFifo.assign(std::istreambuf_iterator<char>(in), {});
    });
    Result r = run(convertArgs("in.nv12tile", "fifo"));
    reader.join();
    EXPECT_EQ(r.status, 0) << r.errors;
    EXPECT_TRUE(fromFifo == expected_);
    EXPECT_TRUE(S_ISFIFO(statOf("fifo").st_mode));

    const int listener = socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    strncpy(address.sun_path, path("socket").c_str(), sizeof address.sun_path - 1);
    ASSERT_EQ(bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    ASSERT_EQ(listen(listener, 1), 0);
    std::string fromSocket;
    std::thread server([&] {
        const int peer = accept(listener, nullptr, nullptr);
        char buffer[65536];
        for (ssize_t n; (n = read(peer, buffer, sizeof buffer)) > 0;) fromSocket.append(buffer, static_cast<size_t>(n));
        close(peer);
    });
    r = run(convertArgs("in.nv12tile", "socket"));
    server.join();
    close(listener);
    EXPECT_EQ(r.status, 0) << r.errors;
    EXPECT_TRUE(fromSocket == expected_);
    EXPECT_TRUE(S_ISSOCK(statOf("socket").st_mode));

    // /dev/stdout is the descriptor as the shell opened it: appending stays appending.
    writeFile("appended.yuv", "head");
    Spawn toStdout{convertArgs("in.nv12tile", "/dev/stdout")};
    toStdout.output = "appended.yuv";
    toStdout.append = true;
    r = run(toStdout);
    EXPECT_EQ(r.status, 0) << r.errors;
    EXPECT_TRUE(readFile("appended.yuv") == "head" + expected_);

    r = run(convertArgs("in.nv12tile", "/dev/null"));
    EXPECT_EQ(r.status, 0) << r.errors;
    struct stat null {};
    ASSERT_EQ(stat("/dev/null", &null), 0);
    EXPECT_TRUE(S_ISCHR(null.st_mode));

    r = run(convertArgs("in.nv12tile", "/dev/full"));
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.errors.find("cannot write /dev/full: No space left on device"), std::string::npos) << r.errors;
    struct stat full {};
    ASSERT_EQ(stat("/dev/full", &full), 0);
    EXPECT_TRUE(S_ISCHR(full.st_mode)) << "/dev/full was replaced";
}

// Through a symbolic link (or a chain of them, relative to each link's own
// directory) the file at the end is replaced and keeps its permissions, and
// the links stay links.
TEST_F(SafetyTest, SymbolicLinksLeadToTheFileTheyName) {
    ASSERT_EQ(system(("mkdir -p " + path("dir/sub")).c_str()), 0);
    writeFile("dir/sub/target.yuv", "old contents");
    ASSERT_EQ(chmod(path("dir/sub/target.yuv").c_str(), 0640), 0);
    ASSERT_EQ(symlink("sub/target.yuv", path("dir/inner").c_str()), 0);
    ASSERT_EQ(symlink("dir/inner", path("outer.yuv").c_str()), 0);
    ASSERT_EQ(symlink("dir/sub/new.yuv", path("dangling.yuv").c_str()), 0);
    for (const char* link : {"outer.yuv", "dangling.yuv"}) {
        const Result r = run(convertArgs("in.nv12tile", link));
        EXPECT_EQ(r.status, 0) << link << ": " << r.errors;
    }
    EXPECT_TRUE(S_ISLNK(statOf("outer.yuv", false).st_mode));
    EXPECT_TRUE(S_ISLNK(statOf("dir/inner", false).st_mode));
    EXPECT_TRUE(S_ISLNK(statOf("dangling.yuv", false).st_mode));
    EXPECT_TRUE(readFile("dir/sub/target.yuv") == expected_);
    EXPECT_TRUE(readFile("dir/sub/new.yuv") == expected_);
    EXPECT_EQ(statOf("dir/sub/target.yuv").st_mode & 0777, 0640u);
}

// The input named as the output, in any way, is refused before anything is
// read or written: status 2, a message, the input untouched.
TEST_F(SafetyTest, TheInputIsNeverTheOutput) {
    const std::string input = readFile("in.nv12tile");
    writeFile("victim.bin", input);
    ASSERT_EQ(link(path("victim.bin").c_str(), path("hard.bin").c_str()), 0);
    ASSERT_EQ(symlink("victim.bin", path("soft.bin").c_str()), 0);
    struct Case {
        const char* name;
        Strings args;
        bool fromStdin;
    };
    const Case cases[] = {
        {"same name", convertArgs("victim.bin", "victim.bin"), false},
        {"hard link as output", convertArgs("victim.bin", "hard.bin"), false},
        {"symbolic link as output", convertArgs("victim.bin", "soft.bin"), false},
        {"symbolic link as input", convertArgs("soft.bin", "victim.bin"), false},
        {"spelt another way", convertArgs("victim.bin", "./victim.bin"), false},
        {"standard input", convertArgs("-", "victim.bin"), true},
        {"picture", convertArgs("victim.bin", "hard.bin", "png"), false},
        // A y4m input's header is read early; the check must come before it
        // (this input is no y4m stream, which would be another message).
        {"y4m input", {"-q", "-f", "y4m", "-t", "yuv420p", "victim.bin", "hard.bin"}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Spawn s{c.args};
        if (c.fromStdin) s.input = path("victim.bin");
        const Result r = run(s);
        EXPECT_EQ(r.status, 2);
        EXPECT_NE(r.errors.find("is the input"), std::string::npos) << r.errors;
        EXPECT_TRUE(readFile("victim.bin") == input);
        EXPECT_TRUE(S_ISLNK(statOf("soft.bin", false).st_mode));
        EXPECT_EQ(statOf("victim.bin").st_nlink, 2u);
    }
}

// A temporary gets a fresh random name each run, never the process id, and
// the permissions a plain create would give under the umask.
TEST_F(SafetyTest, TemporariesHaveUnpredictableNames) {
    Strings seen;
    for (int i = 0; i < 2; ++i) {
        StalledRun stalled("out.yuv", {}, 027);
        ASSERT_TRUE(waitForTemporaries(1));
        const Strings now = temporaries();
        ASSERT_EQ(now.size(), 1u);
        EXPECT_EQ(now[0].find(std::to_string(stalled.child.pid)), std::string::npos) << now[0];
        EXPECT_EQ(now[0].rfind("out.yuv.part-", 0), 0u) << "beside its output: " << now[0];
        const struct stat st = statOf(now[0], false);
        EXPECT_TRUE(S_ISREG(st.st_mode));
        EXPECT_EQ(st.st_mode & 0777, 0640u);
        seen.push_back(now[0]);
        EXPECT_EQ(stalled.stop(SIGTERM).status, 143);
    }
    EXPECT_NE(seen[0], seen[1]);
}

// A link planted at the very name of a temporary is not followed: the tool
// creates its temporary exclusively and takes another name. The preloaded
// getrandom() makes the first name of every run the same.
TEST_F(SafetyTest, APlantedLinkAtATemporaryIsNotFollowed) {
    const Strings fixed = {std::string("LD_PRELOAD=") + FIXED_RANDOM, "ASAN_OPTIONS=verify_asan_link_order=0"};
    std::string name;
    {
        StalledRun stalled("out.yuv", fixed);
        ASSERT_TRUE(waitForTemporaries(1));
        name = temporaries().at(0);
        EXPECT_EQ(stalled.stop(SIGTERM).status, 143);
    }
    writeFile("precious.txt", "not to be overwritten");
    ASSERT_EQ(symlink("precious.txt", path(name).c_str()), 0);
    Spawn s{convertArgs("in.nv12tile", "out.yuv")};
    s.environment = fixed;
    const Result r = run(s);
    EXPECT_EQ(r.status, 0) << r.errors;
    EXPECT_TRUE(readFile("precious.txt") == "not to be overwritten") << "the planted link was followed";
    EXPECT_TRUE(S_ISLNK(statOf(name, false).st_mode));
    EXPECT_TRUE(readFile("out.yuv") == expected_);
    ASSERT_EQ(unlink(path(name).c_str()), 0);  // the planted link is no temporary of the tool's
}

// A signal in the middle of a run removes every temporary and no output
// appears; the exit status is 128 + the signal.
TEST_F(SafetyTest, SignalsRemoveTheTemporaries) {
    for (const int signal : {SIGINT, SIGTERM, SIGHUP}) {
        SCOPED_TRACE(strsignal(signal));
        StalledRun stalled("stopped.yuv");
        ASSERT_TRUE(waitForTemporaries(1));
        EXPECT_EQ(stalled.stop(signal).status, 128 + signal);
        EXPECT_EQ(temporaries(), Strings{});
        EXPECT_FALSE(exists("stopped.yuv"));
    }

    // A long run of pictures holds one temporary per picture until the end.
    const Child pictures = start(Spawn{{"-q", "-s", "320x240", "--frames", "100000", "--sample", "png", "long.png"}});
    const bool started = waitForTemporaries(5);
    kill(pictures.pid, started ? SIGTERM : SIGKILL);
    const Result stopped = finish(pictures);
    ASSERT_TRUE(started);
    EXPECT_EQ(stopped.status, 143);
    EXPECT_EQ(temporaries(), Strings{});
    EXPECT_FALSE(exists("long-0000.png"));
}

// A reader that goes away ends the run with 128 + SIGPIPE.
TEST_F(SafetyTest, AClosedPipeEndsTheRun) {
    int pipe_[2];
    ASSERT_EQ(pipe2(pipe_, O_CLOEXEC), 0);
    Spawn s{{"-q", "-s", "1280x720", "--frames", "100000", "--sample", "nv12tile", "-"}};
    s.outputFd = pipe_[1];
    const Child c = start(s);
    close(pipe_[1]);
    char some[4096];
    EXPECT_GT(read(pipe_[0], some, sizeof some), 0);
    close(pipe_[0]);
    EXPECT_EQ(finish(c).status, 128 + SIGPIPE);
}

// The names other tools use for the layouts, in any case, mean the same
// layouts, and --help lists them.
TEST_F(SafetyTest, LayoutAliases) {
    struct Case {
        const char* alias;
        const char* layout;
    };
    const Case cases[] = {{"nv12", "sp"},          {"NV12", "sp"},           {"i420", "yuv420p"},
                          {"IYUV", "yuv420p"},     {"yv12", "yvu420p"},      {"NV12Tile", "nv12tile"},
                          {"YUV420P", "yuv420p"},  {"tm12", "nv12_64z32"},   {"MM21", "nv12_16l32s"},
                          {"vt12", "nv12_4l4"},    {"st12", "nv12_32l32"},   {"na12", "nv12_8l128"},
                          {"VM12", "nv12_16l16"},  {"hm12", "nv12_16l16"},   {"NV12_4L4", "nv12_4l4"},
                          {"bgr0", "bgrx"},        {"RGB0", "rgbx"},         {"0rgb", "xrgb"},
                          {"0bgr", "xbgr"},        {"rgb24", "rgb"},         {"BGR24", "bgr"},
                          {"rgb565le", "rgb16"},   {"bgr565le", "bgr16"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.alias);
        ASSERT_EQ(run({"-q", "-s", kSize, "--sample", c.alias, "alias.bin"}).status, 0);
        ASSERT_EQ(run({"-q", "-s", kSize, "--sample", c.layout, "canonical.bin"}).status, 0);
        EXPECT_TRUE(readFile("alias.bin") == readFile("canonical.bin"));
    }
    const Result r = run({"-q", "-s", kSize, "-f", "NV12TILE", "--to", "I420", "in.nv12tile", "alias.yuv"});
    EXPECT_EQ(r.status, 0) << r.errors;
    EXPECT_TRUE(readFile("alias.yuv") == expected_);
    const std::string help = run({"--help"}).output;
    for (const char* line : {"nv12 = sp", "i420 = iyuv = yuv420p", "yv12 = yvu420p", "mm21 = nv12_16l32s",
                             "vm12 = hm12 = nv12_16l16", "bgr0 = bgrx", "rgb565le = rgb16", "any case"}) {
        EXPECT_NE(help.find(line), std::string::npos) << line;
    }
}

// Each message names the problem; a refused command line gives status 2
// and no output file.
TEST_F(SafetyTest, MessagesSayWhatIsWrong) {
    writeFile("extra.nv12tile", readFile("in.nv12tile") + "x");
    const std::string frame = std::to_string(readFile("in.nv12tile").size() / 2);
    struct Case {
        Strings args;
        int status;
        std::string message;
        std::string notSaid;  // not after the message; empty: nothing to check
        const char* output;   // must not appear; empty: none
    };
    const Case cases[] = {
        {convertArgs("extra.nv12tile", "partial.yuv"), 1,
         "input is not a whole number of frames: its " + std::to_string(2 * std::stoi(frame) + 1) +
             " bytes are 2 frames of " + frame + " bytes and 1 byte over",
         "", "partial.yuv"},
        {{"-s", kSize, "--frames", "-3", "--sample", "sp", "o.sp"}, 2, "--frames wants N (a count of at least 1), A-B or A-",
         "not ''", "o.sp"},
        {{"-s", kSize, "--frames", "0", "--sample", "sp", "o.sp"}, 2, "--frames 0 asks for no frames", "", "o.sp"},
        {{"-s", kSize, "-f", "nv12tile", "-t", "sp", "--frames", "0", "in.nv12tile", "o.sp"}, 2,
         "--frames 0 asks for no frames", "", "o.sp"},
        {{"-s", kSize, "--info", "png"}, 2, "unknown layout 'png' for --info; layouts:", "png", ""},
        {{"-s", kSize, "-f", "png", "-t", "sp", "in.nv12tile", "o.sp"}, 2, "unknown layout 'png' for --from; layouts:",
         "png", "o.sp"},
        {{"-s", kSize, "-s", "64x64", "--info", "sp"}, 2, "--size is given twice", "", ""},
        {{"--size", kSize, "--size=64x64", "--info", "sp"}, 2, "--size is given twice", "", ""},
        {{"-s", kSize, "-t", "sp", "--to", "sp", "-f", "nv12tile", "in.nv12tile", "o.sp"}, 2, "--to is given twice", "", "o.sp"},
        {{"-q", "-q", "-s", kSize, "--info", "sp"}, 2, "--quiet is given twice", "", ""},
        {convertArgs("in.nv12tile", "out.jpg", "png"), 2, "out.jpg is named as a JPEG picture", "", "out.jpg"},
        {convertArgs("in.nv12tile", "out.png", "sp"), 2, "out.png is named as a PNG picture", "", "out.png"},
        {convertArgs("in.nv12tile", "refused.yuv", "rgb565"), 2, "name it .rgb565, .rgb16, .rgb565le or .bin", "",
         "refused.yuv"},
        {convertArgs("in.nv12tile", "refused.rgb", "bgrx"), 2,
         "the output refused.rgb is named as rgb frames, but it would hold bgrx frames: name it .bgrx or .bin", "",
         "refused.rgb"},
        {convertArgs("in.nv12tile", "out.nv12", "yuv420p"), 2, "out.nv12 is named as NV12 frames", "", "out.nv12"},
        {convertArgs("in.nv12tile", "out.mp4"), 2, "out.mp4 is named as an MP4 file", "", "out.mp4"},
        {{"-s", kSize, "--sample", "png", "sample.yuv"}, 2, "sample.yuv is named as raw YCbCr", "", "sample.yuv"},
        {{"-s", kSize, "--sample", "sp", "-x.sp"}, 2, "unknown option -x.sp (see --help; -- ends the options)", "", "-x.sp"},
        // The standard streams by their names, not "-".
        {{"-f", "y4m", "-t", "sp", "-", "o.sp"}, 1, "quillon-convert: standard input is no YUV4MPEG2 stream", "", "o.sp"},
        {{"-s", kSize, "-t", "sp", "-", "o.sp"}, 2,
         "missing --from LAYOUT (standard input has no name to give it; see --help)", "", "o.sp"},
        {{"-s", kSize, "-f", "nv12tile", "in.nv12tile", "o.yuv"}, 2,
         "missing --to LAYOUT (the output o.yuv is not named for a layout; see --help)", "", "o.yuv"},
        {convertArgs("in.nv12tile", "o.nv12_64z32"), 2,
         "the output o.nv12_64z32 is named as nv12_64z32 frames, but it would hold yuv420p frames", "", "o.nv12_64z32"},
        // Long options cut short, as getopt_long takes them.
        {{"--s", kSize, "--info", "sp"}, 2, "--s is ambiguous: it may be --size or --sample (see --help)", "", ""},
        {{"-s", kSize, "--f", "nv12tile", "-t", "sp", "in.nv12tile", "o.sp"}, 2,
         "--f is ambiguous: it may be --from, --frames or --fps", "", "o.sp"},
        {{"--sizes", kSize, "--info", "sp"}, 2, "unknown option --sizes", "", ""},
        {{"-s", kSize, "--qui=1", "--info", "sp"}, 2, "--quiet takes no value", "", ""},
        {{"-s", kSize, "--info", "y4"}, 2, "unknown layout 'y4' for --info; layouts:", "y4m", ""},
    };
    for (const Case& c : cases) {
        std::string line;
        for (const std::string& a : c.args) line += a + " ";
        SCOPED_TRACE(line);
        const Result r = run(c.args);
        EXPECT_EQ(r.status, c.status);
        const size_t at = r.errors.find(c.message);
        EXPECT_NE(at, std::string::npos) << r.errors;
        if (at != std::string::npos && !c.notSaid.empty()) {
            EXPECT_EQ(r.errors.find(c.notSaid, at + c.message.size()), std::string::npos) << r.errors;
        }
        if (*c.output != '\0') {
            EXPECT_FALSE(exists(c.output));
        }
    }
}

// What the messages promise is served: fitting or neutral extensions, --
// before a name that starts with a dash, --version, and --info sp128m naming
// the padded rows it stores.
TEST_F(SafetyTest, WhatIsAccepted) {
    for (const char* name : {"ok.bin", "ok.YUV", "ok.i420", "ok.yuv420p", "ok", "ok.raw"}) {
        const Result r = run(convertArgs("in.nv12tile", name));
        EXPECT_EQ(r.status, 0) << name << ": " << r.errors;
    }
    EXPECT_EQ(run({"-q", "-s", kSize, "-f", "nv12tile", "-t", "sp", "in.nv12tile", "ok.nv12"}).status, 0);
    EXPECT_EQ(run({"-q", "-s", kSize, "-f", "nv12tile", "-t", "png", "in.nv12tile", "ok.PNG"}).status, 0);

    Result r = run({"-q", "-s", kSize, "--sample", "sp", "--", "-x.sp"});
    EXPECT_EQ(r.status, 0) << r.errors;
    EXPECT_TRUE(exists("-x.sp"));

    r = run({"--version"});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.output.rfind("quillon-convert 0.", 0), 0u) << r.output;

    r = run({"-s", "1280x720", "--info", "sp128m"});
    ASSERT_EQ(r.status, 0) << r.errors;
    const std::string first = r.output.substr(0, r.output.find('\n'));
    EXPECT_NE(first.find("1280-byte rows, 736 luma rows and 368 chroma rows"), std::string::npos) << first;
    EXPECT_EQ(first.find("buffer 1280x720"), std::string::npos) << first;
}

// Reads from `fd` until `want` bytes have come, for at most 10 s; the bytes
// that came.
std::string readFor(int fd, size_t want) {
    std::string got;
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (got.size() < want) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now());
        if (left.count() <= 0) break;
        pollfd p{fd, POLLIN, 0};
        if (poll(&p, 1, static_cast<int>(left.count())) <= 0) break;
        char buffer[65536];
        const ssize_t n = read(fd, buffer, std::min(sizeof buffer, want - got.size()));
        if (n <= 0) break;
        got.append(buffer, static_cast<size_t>(n));
    }
    return got;
}

// In a live pipe each frame comes out while the input is still open, once
// it is whole, on one thread and on many; so does a y4m stream's header and
// each FRAME.
TEST_F(SafetyTest, FramesComeOutWhileTheInputIsOpen) {
    const std::string input = readFile("in.nv12tile");
    const size_t inFrame = input.size() / 2, outFrame = expected_.size() / 2;
    const std::string y4mHeader = "YUV4MPEG2 W180 H66 F25:1 Ip A0:0 C420jpeg XYSCSS=420JPEG\n";
    struct Case {
        Strings jobs;
        std::string to;
    };
    const Case cases[] = {{{}, "yuv420p"}, {{"-j", "1"}, "yuv420p"}, {{"-j", "4"}, "yuv420p"}, {{}, "y4m"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.to + (c.jobs.empty() ? " default jobs" : " -j " + c.jobs[1]));
        int in[2], out[2];
        ASSERT_EQ(pipe2(in, O_CLOEXEC), 0);
        ASSERT_EQ(pipe2(out, O_CLOEXEC), 0);
        Strings args = convertArgs("-", "-", c.to);
        args.insert(args.begin(), c.jobs.begin(), c.jobs.end());
        Spawn s{args};
        s.inputFd = in[0];
        s.outputFd = out[1];
        const Child child = start(s);
        close(in[0]);
        close(out[1]);
        std::string all;
        const bool y4m = c.to == "y4m";
        for (int f = 0; f < 3; ++f) {
            SCOPED_TRACE("frame " + std::to_string(f));
            const std::string frame = input.substr((f % 2) * inFrame, inFrame);
            ASSERT_EQ(write(in[1], frame.data(), frame.size()), static_cast<ssize_t>(frame.size()));
            const size_t want = (f == 0 && y4m ? y4mHeader.size() : 0) + (y4m ? 6 : 0) + outFrame;
            const std::string got = readFor(out[0], want);
            ASSERT_EQ(got.size(), want) << "the frame did not come out while the input was open";
            all += got;
        }
        close(in[1]);
        EXPECT_EQ(readFor(out[0], 1), "") << "nothing more after the end";
        close(out[0]);
        EXPECT_EQ(finish(child).status, 0);
        std::string want;
        if (y4m) want = y4mHeader;
        for (int f = 0; f < 3; ++f) want += (y4m ? "FRAME\n" : "") + expected_.substr((f % 2) * outFrame, outFrame);
        EXPECT_TRUE(all == want);
    }
}

// A hangup that was ignored when the tool started (nohup) stays ignored:
// sent part-way, the run goes on to a whole output and status 0.
TEST_F(SafetyTest, AnIgnoredHangupStaysIgnored) {
    int in[2];
    ASSERT_EQ(pipe2(in, O_CLOEXEC), 0);
    Spawn s{convertArgs("-", "hup.yuv")};
    s.inputFd = in[0];
    s.ignoreHangup = true;
    const Child child = start(s);
    close(in[0]);
    const std::string input = readFile("in.nv12tile");
    ASSERT_EQ(write(in[1], input.data(), input.size() / 2), static_cast<ssize_t>(input.size() / 2));
    ASSERT_TRUE(waitForTemporaries(1));
    kill(child.pid, SIGHUP);
    const std::string rest = input.substr(input.size() / 2);
    EXPECT_EQ(write(in[1], rest.data(), rest.size()), static_cast<ssize_t>(rest.size()));
    close(in[1]);
    const Result r = finish(child);
    EXPECT_EQ(r.status, 0) << r.errors;
    EXPECT_TRUE(readFile("hup.yuv") == expected_);
}

// The frame size --info gives for a layout at `size`.
long frameBytes(const std::string& layout, const std::string& size) {
    const std::string info = run({"-s", size, "--info", layout}).output;
    const size_t at = info.find("frame size: ");
    EXPECT_NE(at, std::string::npos) << info;
    return at == std::string::npos ? 0 : std::stol(info.substr(at + 12));
}

// Memory follows the frames in flight, not the run: 20 frames of 3840x2160
// with the default jobs stay under 200 MiB on every kind of route, the
// longest chain, 4-byte RGB (33 MB a frame) and PNG output (stored, its
// largest) included, on any number of processors; and with --jobs, within
// what --help states: jobs + 2 frames of input and output, and each job's
// intermediate frames (and picture for PNG). The layout picture follows its
// width, not its area.
TEST_F(SafetyTest, LargeRunsStayInTheirMemory) {
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "AddressSanitizer's shadow and quarantine are no measure of the tool's memory";
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
    GTEST_SKIP() << "AddressSanitizer's shadow and quarantine are no measure of the tool's memory";
#endif
#endif
    const std::string k4 = "3840x2160";
    for (const char* layout : {"nv12tile", "yt"}) {
        ASSERT_EQ(run({"-q", "-s", k4, "--sample", layout, std::string("4k.") + layout}).status, 0);
        const std::string frame = readFile(std::string("4k.") + layout);
        std::ofstream out(path(std::string("4k-20.") + layout), std::ios::binary);
        for (int f = 0; f < 20; ++f) out << frame;
    }
    const long mib = 1024 * 1024;
    const long yt = frameBytes("yt", k4), z32 = frameBytes("nv12_64z32", k4), tiles = frameBytes("nv12tile", k4),
               planar = frameBytes("yuv420p", k4), rgb = frameBytes("rgb", k4), bgrx = frameBytes("bgrx", k4);
    // The program itself, its libraries and its threads' stacks.
    const long program = 12 * mib;
    struct Case {
        Strings args;
        std::string output;
        int jobs;       // 0: the default
        long jobBytes;  // each job's intermediate frames, for a bound of --jobs
    };
    const Case cases[] = {
        {{"-f", "nv12tile", "-t", "yuv420p", "4k-20.nv12tile"}, "4k.yuv", 0, 0},
        // yt -> yuv420p -> sp -> nv12tile -> nv12_64z32, the longest chain.
        {{"-f", "yt", "-t", "nv12_64z32", "4k-20.yt"}, "4k.nv12_64z32", 0, 0},
        {{"-f", "yt", "-t", "nv12_64z32", "4k-20.yt"}, "4k.nv12_64z32", 4, 2 * planar + tiles},
        {{"-f", "nv12tile", "-t", "png", "--compression", "0", "--frames", "8", "4k-20.nv12tile"}, "4k.png", 0, 0},
        {{"-f", "yt", "-t", "png", "--compression", "0", "--frames", "8", "4k-20.yt"}, "4k.png", 0, 0},
        // The frame views read yt as it is stored: the picture alone.
        {{"-f", "yt", "-t", "png", "--compression", "0", "--frames", "8", "4k-20.yt"}, "4k.png", 4, rgb},
        // From tiles read as they are stored, the output the largest frame.
        {{"-f", "nv12tile", "-t", "bgrx", "4k-20.nv12tile"}, "4k.bgrx", 0, 0},
        {{"-f", "nv12tile", "-t", "bgrx", "4k-20.nv12tile"}, "4k.bgrx", 3, 0},
    };
    for (const Case& c : cases) {
        Strings args = c.args;
        if (c.jobs > 0) args.insert(args.begin(), {"-j", std::to_string(c.jobs)});
        args.insert(args.begin(), {"-q", "-s", k4});
        args.push_back(c.output);
        std::string line;
        for (const std::string& a : args) line += a + " ";
        SCOPED_TRACE(line);
        const Result r = run(args);
        ASSERT_EQ(r.status, 0) << r.errors;
        const bool png = c.output == "4k.png";
        const long in = c.args[1] == "yt" ? yt : tiles;
        const long out = png                      ? static_cast<long>(statOf("4k-0000.png").st_size)
                         : c.output == "4k.yuv"   ? planar
                         : c.output == "4k.bgrx" ? bgrx
                                                  : z32;
        EXPECT_EQ(statOf(png ? "4k-0007.png" : c.output).st_size, png ? out : 20 * out);
        if (c.jobs == 0) {
            EXPECT_LT(r.maxResidentKb * 1024, 200 * mib) << "the default jobs hold too many frames";
        } else {
            const long bound = (c.jobs + 2) * (in + out) + c.jobs * c.jobBytes;
            EXPECT_LT(r.maxResidentKb * 1024, bound + program) << "the frames held pass " << bound / mib << " MiB";
        }
        for (const std::string& name : {c.output, std::string("4k-0000.png"), std::string("4k-0007.png")}) {
            unlink(path(name).c_str());
        }
        for (int f = 1; f < 7; ++f) unlink(path("4k-000" + std::to_string(f) + ".png").c_str());
    }
    // The whole picture would be 2048 x 24592 pixels of 2 bytes, twice over.
    const Result r = run({"-q", "-s", "2048x16384", "--info", "nv12tile", "tall.png"});
    EXPECT_EQ(r.status, 0) << r.errors;
    EXPECT_LT(r.maxResidentKb, 40 * 1024);
    for (const char* name : {"4k.nv12tile", "4k.yt", "4k-20.nv12tile", "4k-20.yt", "tall.png"}) {
        unlink(path(name).c_str());
    }
}

// A standard output that was closed is named as closed, not taken for the
// input the tool opened in its place.
TEST_F(SafetyTest, AClosedStandardOutputIsNamed) {
    Spawn s{convertArgs("in.nv12tile", "-")};
    s.closeOutput = true;
    const Result r = run(s);
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.errors.find("standard output is closed"), std::string::npos) << r.errors;
    EXPECT_EQ(r.errors.find("is the input"), std::string::npos) << r.errors;
}

// A writable file in a directory that is not: the message says why it is
// not replaced and how to write it anyway, and the file is as it was.
TEST_F(SafetyTest, AnUnwritableDirectoryIsNamed) {
    if (geteuid() == 0) {
        // Root writes anywhere, so the tool runs as nobody, who must be able
        // to reach the tool, its library and the work directory; a clone
        // beneath a directory closed to others (as mktemp -d makes) is not.
        for (const std::string& place : {std::string(QUILLON_CONVERT), std::string(TOOL_WORK_DIR)}) {
            if (!reachableByOthers(place)) GTEST_SKIP() << "nobody cannot reach " << place;
        }
    }
    ASSERT_EQ(mkdir(path("locked").c_str(), 0755), 0);
    writeFile("locked/out.yuv", "old");
    ASSERT_EQ(chmod(path("locked/out.yuv").c_str(), 0666), 0);
    if (geteuid() != 0) {
        ASSERT_EQ(chmod(path("locked").c_str(), 0555), 0);
    }
    Spawn s{convertArgs("in.nv12tile", "locked/out.yuv")};
    s.unprivileged = true;
    const Result r = run(s);
    chmod(path("locked").c_str(), 0755);
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.errors.find("cannot write locked/out.yuv: its directory locked is not writable"), std::string::npos)
        << r.errors;
    EXPECT_NE(r.errors.find("give - as OUTPUT and redirect: ... - > locked/out.yuv"), std::string::npos) << r.errors;
    EXPECT_TRUE(readFile("locked/out.yuv") == "old");
}

// A device, a FIFO or standard output takes one picture: more are refused
// before anything is made, with no files beside it; one is written there.
TEST_F(SafetyTest, OnePictureToAPlaceThatTakesOne) {
    ASSERT_EQ(mkfifo(path("pictures").c_str(), 0644), 0);
    struct Case {
        Spawn spawn;
        std::string message, beside;
    };
    // A pipe that holds a frame and is closed: a stream, not a file.
    int stream[2];
    ASSERT_EQ(pipe2(stream, O_CLOEXEC), 0);
    const std::string frame = readFile("in.nv12tile").substr(0, readFile("in.nv12tile").size() / 2);
    ASSERT_EQ(write(stream[1], frame.data(), frame.size()), static_cast<ssize_t>(frame.size()));
    close(stream[1]);
    Spawn fromStdin{convertArgs("-", "/dev/null", "png")};
    fromStdin.inputFd = stream[0];
    const Case cases[] = {
        {Spawn{convertArgs("in.nv12tile", "pictures", "png")}, "pictures is a FIFO, which takes one picture, not 2",
         "pictures-0000"},
        {Spawn{convertArgs("in.nv12tile", "/dev/null", "png")}, "/dev/null is a device, which takes one picture, not 2",
         "/dev/null-0000"},
        {Spawn{convertArgs("in.nv12tile", "-", "png")}, "quillon-convert: standard output takes one picture, not 2", ""},
        {fromStdin, "a stream of frames that nobody can count; give --frames 1", "/dev/null-0000"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        const Result r = run(c.spawn);
        EXPECT_EQ(r.status, 2);
        EXPECT_NE(r.errors.find(c.message), std::string::npos) << r.errors;
        struct stat st;
        if (!c.beside.empty()) {
            EXPECT_NE(stat((c.beside[0] == '/' ? c.beside : path(c.beside)).c_str(), &st), 0);
        }
    }
    close(stream[0]);
    Strings one = convertArgs("in.nv12tile", "-", "png");
    one.insert(one.begin(), {"--frames", "1"});
    const Result r = run(one);
    EXPECT_EQ(r.status, 0) << r.errors;
    EXPECT_EQ(r.output.substr(0, 8), std::string("\x89PNG\r\n\x1a\n", 8));
    std::string fromFifo;
    std::thread reader([&] {
        std::ifstream in(path("pictures"), std::ios::binary);
        fromFifo.assign(std::istreambuf_iterator<char>(in), {});
    });
    one.back() = "pictures";
    EXPECT_EQ(run(one).status, 0);
    reader.join();
    EXPECT_TRUE(fromFifo == r.output);
    EXPECT_TRUE(S_ISFIFO(statOf("pictures", false).st_mode));
}

// A run that fails while its input pipe stays open and silent ends at once:
// the reading is woken, not waited for.
TEST_F(SafetyTest, AFailedRunDoesNotWaitForItsInput) {
    int in[2];
    ASSERT_EQ(pipe2(in, O_CLOEXEC), 0);
    Spawn s{convertArgs("-", "/dev/full")};
    s.inputFd = in[0];
    const Child child = start(s);
    close(in[0]);
    const std::string input = readFile("in.nv12tile");
    ASSERT_EQ(write(in[1], input.data(), input.size() / 2), static_cast<ssize_t>(input.size() / 2));
    // Up to 10 s for the exit, leaving the child to be reaped by finish().
    bool ended = false;
    for (int i = 0; i < 1000 && !ended; ++i) {
        siginfo_t info{};
        ended = waitid(P_PID, static_cast<id_t>(child.pid), &info, WEXITED | WNOHANG | WNOWAIT) == 0 &&
                info.si_pid == child.pid;
        if (!ended) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    if (!ended) kill(child.pid, SIGKILL);
    const Result r = finish(child);
    close(in[1]);
    ASSERT_TRUE(ended) << "the run waited for more input after it had failed";
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.errors.find("No space left on device"), std::string::npos) << r.errors;
}

}  // namespace
