#pragma once

// The built program running beside the test, as one side of an online session: started in a
// directory of its own, its stderr kept in a file the test reads while it runs, and never
// left running past a time limit (the test fails instead of hanging).
//
//     GameDir dir;
//     ProgramProcess host(dir, {"--headless", "--host", "127.0.0.1:0", ...});
//     const std::uint16_t port = host.hostedPort();
//     ...
//     EXPECT_EQ(host.finish(30s), 0) << host.err();

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <dirent.h>
#include <fcntl.h>
#include <chrono>
#include <cstdint>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "app/run_game.h"

namespace korv::test {

class ProgramProcess {
  public:
    using Clock = std::chrono::steady_clock;

    // Starts KORVALIDY_BINARY with `args` in `dir`; stdout and stderr go to NAME.out and
    // NAME.err there, stdin is /dev/null. A `descriptorLimit` other than 0 is its
    // RLIMIT_NOFILE.
    // `binary` is another program of the build (the lobby's) when given.
    ProgramProcess(const GameDir& dir, std::vector<std::string> args, std::string name = "program",
                   rlim_t descriptorLimit = 0, const char* binary = KORVALIDY_BINARY)
        : errFile_(dir.path() / (name + ".err")),
          outFile_(dir.path() / (name + ".out")),
          name_(std::move(name)) {
        const std::string outFile = outFile_.string();
        args.insert(args.begin(), binary);
        std::vector<char*> argv;
        for (std::string& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        pid_ = ::fork();
        if (pid_ == 0) {
            // Only async-signal-safe calls between fork and exec. The program hears the signals
            // that end it as one started from a shell's foreground would, whatever the test's
            // own runner ignores.
            for (int s : {SIGINT, SIGTERM, SIGHUP}) ::signal(s, SIG_DFL);
            if (::chdir(dir.path().c_str()) != 0) ::_exit(127);
            const int in = ::open("/dev/null", O_RDONLY);
            const int out = ::open(outFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            const int err = ::open(errFile_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            if (in < 0 || out < 0 || err < 0) ::_exit(127);
            const rlimit limit{descriptorLimit, descriptorLimit};
            if (descriptorLimit && ::setrlimit(RLIMIT_NOFILE, &limit) != 0) ::_exit(127);
            ::dup2(in, 0);
            ::dup2(out, 1);
            ::dup2(err, 2);
            ::execv(argv[0], argv.data());
            ::_exit(127);
        }
        if (pid_ < 0) ADD_FAILURE() << "cannot start " << name_;
    }
    ~ProgramProcess() {
        if (running()) {
            ::kill(pid_, SIGKILL);
            ::waitpid(pid_, nullptr, 0);
        }
    }
    ProgramProcess(const ProgramProcess&) = delete;
    ProgramProcess& operator=(const ProgramProcess&) = delete;

    // Its process id, for what /proc says of it.
    pid_t pid() const { return pid_; }

    // What it has printed on stderr so far (UTF-8).
    std::string err() const { return readFile(errFile_); }

    // Waits up to `limit` for stderr to hold `text`; false (and a failure) when it did not.
    bool waitForErr(const std::string& text, std::chrono::seconds limit) {
        const auto until = Clock::now() + limit;
        while (err().find(text) == std::string::npos) {
            if (!running() || Clock::now() > until) {
                ADD_FAILURE() << name_ << " never printed \"" << text << "\":\n" << err();
                return false;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        return true;
    }

    // The port a host named in its first line, "hosting a session on 127.0.0.1:PORT"; 0 when
    // it named none.
    std::uint16_t hostedPort() { return portAfter("hosting a session on 127.0.0.1:"); }
    // The lobby's UDP port (started with --port 127.0.0.1:0).
    std::uint16_t lobbyPort() { return portAfter("lobby on 127.0.0.1:"); }
    std::uint16_t lobbyWebPort() { return portAfter("lobby for pages on 127.0.0.1:"); }
    // What it has printed on stdout so far.
    std::string out() const { return readFile(outFile_); }
    // The port a host with --web-port named in "page peers join over WebSocket at
    // 127.0.0.1:PORT"; 0 when it named none.
    std::uint16_t webPort() { return portAfter("WebSocket at 127.0.0.1:"); }

    // Its resident memory now, in KiB; 0 when /proc does not say.
    long residentKiB() const {
        std::ifstream status("/proc/" + std::to_string(pid_) + "/status");
        for (std::string line; std::getline(status, line);)
            if (line.rfind("VmRSS:", 0) == 0) return std::stol(line.substr(6));
        return 0;
    }
    // The descriptors it has open now; 0 when /proc does not say.
    int openDescriptors() const {
        DIR* dir = ::opendir(("/proc/" + std::to_string(pid_) + "/fd").c_str());
        if (!dir) return 0;
        int n = 0;
        while (const dirent* e = ::readdir(dir)) n += e->d_name[0] != '.';
        ::closedir(dir);
        return n;
    }

    // Ends it at once, as a crash or a pulled plug would: no last word to its peers.
    void kill() {
        if (!running()) return;
        ::kill(pid_, SIGKILL);
        rusage usage{};
        ::wait4(pid_, nullptr, 0, &usage);
        peakKib_ = usage.ru_maxrss;
        pid_ = -1;
    }

    // Sends it `signal` while it runs.
    void signal(int signal) {
        if (running()) ::kill(pid_, signal);
    }

    // The most memory it held at once (its peak resident set), in KiB, once it has ended; 0
    // before.
    long peakKibibytes() const { return peakKib_; }

    // Waits for the program to end: its exit status, or -1 when it had to be killed at `limit`
    // or a signal ended it (endingSignal() says which).
    int finish(std::chrono::seconds limit) {
        const auto until = Clock::now() + limit;
        while (running()) {
            if (Clock::now() > until) {
                ::kill(pid_, SIGKILL);
                ::waitpid(pid_, nullptr, 0);
                pid_ = -1;
                ADD_FAILURE() << name_ << " still ran after " << limit.count() << " s:\n" << err();
                return -1;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        return status_;
    }

    // The signal that ended the program, 0 when it exited or still runs.
    int endingSignal() const { return signal_; }

  private:
    std::uint16_t portAfter(const std::string& mark) {
        if (!waitForErr(mark, std::chrono::seconds(10))) return 0;
        const std::string text = err();
        return static_cast<std::uint16_t>(std::stoi(text.substr(text.find(mark) + mark.size())));
    }
    bool running() {
        if (pid_ <= 0) return false;
        int raw = 0;
        rusage usage{};
        if (::wait4(pid_, &raw, WNOHANG, &usage) != pid_) return true;
        status_ = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
        signal_ = WIFSIGNALED(raw) ? WTERMSIG(raw) : 0;
        peakKib_ = usage.ru_maxrss;
        pid_ = -1;
        return false;
    }

    std::filesystem::path errFile_;
    std::filesystem::path outFile_;
    std::string name_;
    pid_t pid_ = -1;
    int status_ = -1;
    int signal_ = 0;
    long peakKib_ = 0;
};

}  // namespace korv::test
