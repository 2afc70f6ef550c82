// Page peers come over a WebSocket: whatever arrives there that is not the game's protocol
// (another path, a page of another origin, plain HTTP, a message that is no hello, one too
// long, a flood) closes that connection, and the host's game goes on to its script's end.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <memory>
#include <regex>
#include <string>
#include <thread>
#include <vector>

#include "app/run_game.h"
#include "hosts/net/protocol/content_hash.h"
#include "hosts/net/protocol/net_messages.h"
#include "hosts/net/raw_websocket.h"

namespace korv::test {
namespace {

using namespace std::chrono_literals;

// Starts the built program as a headless host in a child process, sends it wrong input over raw
// WebSockets, and then checks that a proper watcher is still welcomed. Each case is judged on the
// socket first, by the handshake's status line or by the close. The reasons are looked up in the
// host's stderr only after the host has ended. HostProcess has to come first, because its
// constructor finds the port the connections use, and the GameDir holding its script, stderr and
// last screen must outlive it.
constexpr const char* kGoodOrigin = "http://good.example:8000";
// The connections a host takes at once: its peers and one more, which hears why it is not let
// in.
constexpr int kHostSlots = 17;

// Runs the program and takes what stands between the first space and the first line end of its
// output: from "name 1.2\n" (space at 4, line end at 8) it cuts 3 characters from 5 on, "1.2".
std::string programVersion(const GameDir& dir) {
    const GameRun run = dir.runProgram({"--version"});
    return run.out.substr(run.out.find(' ') + 1, run.out.find('\n') - run.out.find(' ') - 1);
}

// A headless host with its script, on loopback ports the system chose; stderr in a file.
class HostProcess {
  public:
    // Returns once the host has printed its WebSocket port, or after 200 tries 50 ms apart, some
    // 10 s. webPort() is then still 0, which the caller must check before connecting.
    HostProcess(const GameDir& dir, const std::string& script) : dir_(dir) {
        dir.write("host.txt", script);
        pid_ = ::fork();
        if (pid_ == 0) {
            // Comes before the opens and the exec, whose relative file names are meant for this
            // directory. The child leaves by _exit so that it does not run the exit handlers it
            // shares with the test process.
            if (::chdir(dir.path().c_str()) != 0) ::_exit(127);
            const int err = ::open("host-stderr.txt", O_WRONLY | O_CREAT | O_TRUNC, 0644);
            const int in = ::open("/dev/null", O_RDONLY);
            ::dup2(err, 2);
            ::dup2(in, 0);
            // Bounded: the test fails, it never hangs.
            ::execl("/usr/bin/timeout", "timeout", "60", KORVALIDY_BINARY, "--headless", "--script",
                    "host.txt", "--last-text", "last.txt", "--host", "127.0.0.1:0", "--web-port",
                    "0", "--web-origins", kGoodOrigin, static_cast<char*>(nullptr));
            ::_exit(127);
        }
        const std::regex web("WebSocket at 127\\.0\\.0\\.1:([0-9]+)");
        for (int i = 0; i < 200 && webPort_ == 0; ++i) {
            std::smatch m;
            const std::string err = stderrText();
            if (std::regex_search(err, m, web))
                webPort_ = static_cast<std::uint16_t>(std::stoi(m[1]));
            std::this_thread::sleep_for(50ms);
        }
    }
    // For a test that an ASSERT ended before wait(): kills the child and reaps it. A status_ of 0
    // or more means wait() has reaped it already, and its pid must not be signalled again.
    ~HostProcess() {
        if (pid_ > 0 && status_ < 0) {
            ::kill(pid_, SIGKILL);
            ::waitpid(pid_, nullptr, 0);
        }
    }
    std::uint16_t webPort() const { return webPort_; }
    std::string stderrText() const { return dir_.read("host-stderr.txt"); }
    // Blocks until the child ends. The status is the host's own, 124 when timeout cut it off after
    // 60 s, or -1 when a signal ended the child.
    int wait() {
        int raw = 0;
        ::waitpid(pid_, &raw, 0);
        status_ = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
        return status_;
    }

  private:
    const GameDir& dir_;
    pid_t pid_ = -1;
    std::uint16_t webPort_ = 0;
    int status_ = -1;
};

// A hello made to match the host: the version comes from the program itself, at the cost of one
// run per call, and the content hash from the directory the host plays in.
std::string hello(const GameDir& dir, NetRole role) {
    return encodeMessage(
        Hello{kNetProtocolVersion, programVersion(dir), contentHash(dir.path()), role});
}

struct BadInput {
    const char* what;
    const char* path;
    const char* origin;
    bool upgraded;                                     // whether the handshake is let through
    std::vector<std::string> (*send)(const GameDir&);  // the messages after the handshake
    // A regular expression searched for anywhere in the stderr, hence the escaped dots; the peer's
    // port differs from run to run.
    const char* hostSays;                              // the host's line for it
};

// Fills the column for rows whose handshake is refused; the test calls send only for upgraded
// ones.
std::vector<std::string> nothing(const GameDir&) {
    return {};
}
std::vector<std::string> notTheProtocol(const GameDir&) {
    return {"GET /index.html"};
}
// The valid hello goes first, so that the host drops the peer for its role and not for a missing
// hello.
std::vector<std::string> mouseFromAWatcher(const GameDir& dir) {
    return {hello(dir, NetRole::Watcher), encodeMessage(MouseInput{1, 0, 0})};
}

const BadInput kBadInputs[] = {
    {"another path", "/files/td.dat", kGoodOrigin, false, nothing,
     "refused 127\\.0\\.0\\.1:[0-9]+: a WebSocket for the path '/files/td.dat'"},
    {"another origin", "/", "http://evil.example", false, nothing,
     "refused 127\\.0\\.0\\.1:[0-9]+: a page from the origin http://evil\\.example, which "
     "--web-origins does not let in"},
    {"no origin", "/", "", false, nothing, "refused 127\\.0\\.0\\.1:[0-9]+: a page from no origin"},
    {"not the protocol", "/", kGoodOrigin, true, notTheProtocol,
     "dropped 127\\.0\\.0\\.1:[0-9]+: no hello first"},
    {"a watcher's mouse", "/", kGoodOrigin, true, mouseFromAWatcher,
     "dropped 127\\.0\\.0\\.1:[0-9]+: mouse input from a watcher"},
};

TEST(WebSocketInput, BadInputClosesTheConnectionAndTheHostGoesOn) {
    GameDir dir;
    // These 12 s must cover every connection below; then the host quits by itself, which is what
    // host.wait() counts on.
    HostProcess host(dir, "wait 12\nquit\n");
    ASSERT_NE(host.webPort(), 0) << host.stderrText();

    for (const BadInput& bad : kBadInputs) {
        SCOPED_TRACE(bad.what);
        RawWebSocket ws(host.webPort());
        ASSERT_TRUE(ws.connected());
        const std::string status = ws.handshake(bad.path, bad.origin);
        EXPECT_EQ(status.find(" 101 ") != std::string::npos, bad.upgraded) << status;
        if (bad.upgraded)
            for (const std::string& m : bad.send(dir)) ws.sendFrame(m);
        EXPECT_TRUE(ws.closedWithin(3s));
    }
    {
        SCOPED_TRACE("a message longer than a peer sends");
        RawWebSocket ws(host.webPort());
        ASSERT_NE(ws.handshake("/", kGoodOrigin).find(" 101 "), std::string::npos);
        // The header promises 1048576 bytes and only 1000 follow, so the host has to judge by the
        // promised length; one that waited for the rest would not close within 3 s.
        ws.sendFrame(std::string(1000, 'x'), 1u << 20);
        EXPECT_TRUE(ws.closedWithin(3s));
    }
    {
        SCOPED_TRACE("a flood");
        RawWebSocket ws(host.webPort());
        ASSERT_NE(ws.handshake("/", kGoodOrigin).find(" 101 "), std::string::npos);
        // Joins properly first, so that the count of messages is what ends this connection. The
        // 1200 pings pass the limit of 1000 only when they arrive within one second; those sent
        // after the close are quietly given up by sendRaw.
        ws.sendFrame(hello(dir, NetRole::Watcher));
        for (int i = 0; i < 1200; ++i)
            ws.sendFrame(encodeMessage(Ping{static_cast<std::uint32_t>(i)}));
        EXPECT_TRUE(ws.closedWithin(3s));
    }
    {
        SCOPED_TRACE("more connections than the session takes");
        // Keeps every socket open until the block ends; a closed one would give its place back and
        // the limit would not be reached.
        std::vector<std::unique_ptr<RawWebSocket>> many;
        // Makes 18 connections: 0 to 16 are upgraded, and number 17 is turned away.
        for (int i = 0; i <= kHostSlots; ++i) {
            many.push_back(std::make_unique<RawWebSocket>(host.webPort()));
            const bool upgraded =
                many.back()->handshake("/", kGoodOrigin).find(" 101 ") != std::string::npos;
            EXPECT_EQ(upgraded, i < kHostSlots) << i;
        }
    }
    {
        SCOPED_TRACE("plain HTTP: no files");
        RawWebSocket http(host.webPort());
        http.sendRaw("GET /td.dat HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n");
        EXPECT_TRUE(http.closedWithin(3s));
    }
    // After all of it a page still joins and is answered.
    RawWebSocket good(host.webPort());
    ASSERT_NE(good.handshake("/", kGoodOrigin).find(" 101 "), std::string::npos);
    good.sendFrame(hello(dir, NetRole::Watcher));
    const auto welcome = good.readFrame();
    ASSERT_TRUE(welcome.has_value());
    const DecodedMessage decoded = decodeMessage(*welcome);
    ASSERT_TRUE(decoded.message);
    EXPECT_TRUE(std::holds_alternative<Welcome>(*decoded.message));
    good.sendFrame(encodeMessage(Ping{77}));
    bool ponged = false;
    // Other frames may come before the answer, so up to 50 are read; the stamp 77 ties the Pong to
    // this Ping.
    for (int i = 0; i < 50 && !ponged; ++i) {
        const auto frame = good.readFrame();
        if (!frame) break;
        const DecodedMessage m = decodeMessage(*frame);
        ponged = m.message && std::holds_alternative<Pong>(*m.message) &&
                 std::get<Pong>(*m.message).stamp == 77;
    }
    EXPECT_TRUE(ponged);

    // Must precede the reads below: only an ended host has written all its lines and its last
    // screen.
    EXPECT_EQ(host.wait(), 0);
    const std::string err = host.stderrText();
    for (const BadInput& bad : kBadInputs)
        EXPECT_TRUE(std::regex_search(err, std::regex(bad.hostSays))) << bad.what << "\n" << err;
    EXPECT_TRUE(std::regex_search(
        err,
        std::regex("dropped 127\\.0\\.0\\.1:[0-9]+: a message of 1048576 bytes \\(at most 64\\)")))
        << err;
    EXPECT_TRUE(std::regex_search(
        err, std::regex("dropped 127\\.0\\.0\\.1:[0-9]+: more than 1000 messages in a second")))
        << err;
    EXPECT_TRUE(std::regex_search(
        err, std::regex("refused 127\\.0\\.0\\.1:[0-9]+: more connections than the session takes "
                        "\\(at most 17\\)")))
        << err;
    EXPECT_TRUE(std::regex_search(err, std::regex("a watcher joined from 127\\.0\\.0\\.1:[0-9]+")))
        << err;
    // The host's game went on to its script's end: the title menu.
    EXPECT_NE(dir.read("last.txt").find("и г р у"), std::string::npos) << dir.read("last.txt");
}

}  // namespace
}  // namespace korv::test
