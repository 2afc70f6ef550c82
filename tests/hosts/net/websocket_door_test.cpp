// The web port against strangers: a handshake or a frame no browser sends is refused with its
// reason; idle connections, however many, never take the descriptors the game needs for its
// own files; a flood of attempts writes a few lines to the log, not one each. After all of it
// a page still joins.

#include <gtest/gtest.h>

#include <deque>
#include <memory>
#include <regex>
#include <string>
#include <thread>
#include <vector>

#include "hosts/net/protocol/transports/websocket_peer_transport.h"
#include "hosts/net/raw_peer.h"
#include "hosts/net/raw_websocket.h"
#include "hosts/net/session_fixture.h"

namespace korv::test {
namespace {

constexpr const char* kKey = "dGhlIHNhbXBsZSBub25jZQ==";

std::vector<std::string> hostArguments() {
    return {"--headless", "--script", "host.txt",    "--host",  "127.0.0.1:0",
            "--web-port", "0",        "--last-text", "last.txt"};
}

// A browser's upgrade request for `path` with these fields changed.
std::string upgrade(const std::string& path, const std::string& fields) {
    return "GET " + path + " HTTP/1.1\r\nHost: 127.0.0.1\r\nUpgrade: websocket\r\n" +
           "Connection: Upgrade\r\n" + fields + "\r\n";
}
std::string fields(const std::string& version, const std::string& key) {
    std::string f;
    if (!version.empty()) f += "Sec-WebSocket-Version: " + version + "\r\n";
    if (!key.empty()) f += "Sec-WebSocket-Key: " + key + "\r\n";
    return f;
}

// A page joins as a watcher and is welcomed.
void expectAPageJoins(std::uint16_t webPort) {
    RawWebSocket page(webPort);
    const std::string answer = page.handshake("/", "");
    ASSERT_NE(answer.find(" 101 "), std::string::npos) << answer;
    page.sendFrame(encodeMessage(ownHello(NetRole::Watcher)));
    const auto welcome = page.readFrame();
    ASSERT_TRUE(welcome.has_value());
    const DecodedMessage decoded = decodeMessage(*welcome);
    ASSERT_TRUE(decoded.message) << decoded.error;
    EXPECT_TRUE(std::holds_alternative<Welcome>(*decoded.message));
}

struct BadHandshake {
    const char* what;
    std::string request;
    std::string status;  // the answer's status line
    std::string reason;  // its body, and the host's line after the peer's name
    bool first;          // the first of its kind, which the log says at once
};

TEST(WebSocketDoor, HandshakesAndFramesNoBrowserSendsAreRefusedWithTheirReason) {
    GameDir hostDir;
    hostDir.write("host.txt", kToTheMenu + "wait 6\n");
    ProgramProcess host(hostDir, hostArguments(), "host");
    const std::uint16_t webPort = host.webPort();
    ASSERT_NE(webPort, 0);

    const auto path = [](const std::string& p) {
        return "a WebSocket for the path '" + p + "' (the game's is /)";
    };
    const std::string notFound = "HTTP/1.1 404 Not Found";
    const BadHandshake cases[] = {
        {"a second slash", upgrade("//", fields("13", kKey)), notFound, path("//"), true},
        {"a query", upgrade("/?a=b", fields("13", kKey)), notFound, path("/?a=b"), false},
        {"escaped dots", upgrade("/%2e%2e/", fields("13", kKey)), notFound, path("/%2e%2e/"),
         false},
        {"a terminal escape", upgrade("/\x1b[31mred", fields("13", kKey)), notFound,
         path("/\\x1b[31mred"), false},
        {"version 99", upgrade("/", fields("99", kKey)), "HTTP/1.1 426 Upgrade Required",
         "a WebSocket of version '99' (the game's is 13)", true},
        {"no version", upgrade("/", fields("", kKey)), "HTTP/1.1 426 Upgrade Required",
         "a WebSocket of no version (the game's is 13)", false},
        {"a key of 3 bytes", upgrade("/", fields("13", "abc")), "HTTP/1.1 400 Bad Request",
         "a WebSocket key that is no 16 bytes in base64 (3 characters)", true},
    };
    for (const BadHandshake& c : cases) {
        SCOPED_TRACE(c.what);
        RawWebSocket ws(webPort);
        const std::string answer = ws.exchange(c.request);
        EXPECT_EQ(answer.substr(0, answer.find("\r\n")), c.status) << answer;
        EXPECT_TRUE(answer.ends_with("\r\n\r\n" + c.reason + "\n")) << answer;
        if (c.first) {
            EXPECT_TRUE(host.waitForErr(": " + c.reason + "\n", 3s));
        }
    }

    {
        SCOPED_TRACE("the answer's accept is the key's");
        RawWebSocket ws(webPort);
        ws.sendRaw(upgrade("/", fields("13", kKey)));
        std::string answer;
        while (answer.find("\r\n\r\n") == std::string::npos && !ws.closedNow()) {
            const auto frame = ws.exchange("");
            answer += frame;
            if (frame.empty()) break;
        }
        EXPECT_NE(answer.find("\r\nSec-WebSocket-Accept: s3pPLMBiTxaQ9kYGzzhZRbK+xOo=\r\n"),
                  std::string::npos)
            << answer;
    }

    struct BadFrame {
        const char* what;
        std::string frame;
        std::string reason;
    };
    const std::string hello = encodeMessage(ownHello(NetRole::Watcher));
    const BadFrame frames[] = {
        {"unmasked", "\x82" + std::string(1, static_cast<char>(hello.size())) + hello,
         "an unmasked frame (a page's frames are masked)"},
        {"compressed, which was never agreed", std::string("\xC2\x80\0\0\0\0", 6),
         "a frame with reserved bits set (no extension was agreed)"},
    };
    for (const BadFrame& f : frames) {
        SCOPED_TRACE(f.what);
        RawWebSocket ws(webPort);
        ASSERT_NE(ws.handshake("/", "").find(" 101 "), std::string::npos);
        ws.sendRaw(f.frame);
        EXPECT_TRUE(ws.closedWithin(3s));
        EXPECT_TRUE(host.waitForErr(": " + f.reason, 3s));
    }

    expectAPageJoins(webPort);
    EXPECT_EQ(host.finish(20s), 0) << host.err();
    // What came from outside is shown escaped: nothing reaches the terminal raw.
    EXPECT_EQ(host.err().find('\x1b'), std::string::npos) << host.err();
}

TEST(WebSocketDoor, IdleConnectionsNeverTakeTheDescriptorsOfTheGamesOwnFiles) {
    // A host whose descriptors are few, in a duel that starts (and loads its ships' files) in
    // the middle of a flood of connections that never send a byte.
    constexpr rlim_t kLimit = 256;
    const std::size_t cap = webConnectionCap(kLimit);
    const std::string script = kToTheMenu + "wait 2\n" + duelSetUp(1, 2) + "wait 14\n";
    GameDir hostDir, watcherDir;
    hostDir.write("host.txt", script);
    ProgramProcess host(hostDir, hostArguments(), "host", kLimit);
    const std::uint16_t port = host.hostedPort();
    const std::uint16_t webPort = host.webPort();
    ASSERT_NE(webPort, 0);
    ProgramProcess watcher(watcherDir, peerArguments("--watch", port), "watcher");
    ASSERT_TRUE(host.waitForErr("a watcher joined from 127.0.0.1:", 10s));

    // 100 new connections every quarter second for 8 s: far more than the limit within any
    // handshake time. The test lets its own go after 4 s, all but the last ones.
    std::deque<std::unique_ptr<RawWebSocket>> idle;
    int most = 0;
    for (int round = 0; round < 32; ++round) {
        for (int i = 0; i < 100; ++i) idle.push_back(std::make_unique<RawWebSocket>(webPort));
        while (idle.size() > 1600) idle.pop_front();
        most = std::max(most, host.openDescriptors());
        std::this_thread::sleep_for(250ms);
    }
    // The host held no more than its cap and what it has besides (stdio, ENet, the journal).
    EXPECT_LE(most, static_cast<int>(cap) + 32) << "cap " << cap;

    // Those the host took are let go after the handshake time; each is closed here as soon as
    // the host has closed it, as a browser would. Then a page joins.
    const auto until = std::chrono::steady_clock::now() + 8s;
    while (!idle.empty() && std::chrono::steady_clock::now() < until) {
        std::erase_if(idle, [](const auto& c) { return c->closedNow(); });
        std::this_thread::sleep_for(100ms);
    }
    EXPECT_TRUE(idle.empty()) << idle.size() << " still open";
    std::this_thread::sleep_for(500ms);  // the host's next turns take in the last closes
    expectAPageJoins(webPort);

    ASSERT_EQ(host.finish(30s), 0) << host.err();
    EXPECT_EQ(watcher.finish(15s), 0) << watcher.err();
    EXPECT_EQ(host.err().find("Too many open files"), std::string::npos) << host.err();
    EXPECT_EQ(watcherDir.read("last.txt"), hostDir.read("last.txt"));
    EXPECT_NE(host.err().find("more connections at once than the web port takes (" +
                              std::to_string(cap) + ")"),
              std::string::npos)
        << host.err();
}

TEST(WebSocketDoor, AFloodOfAttemptsWritesAFewLinesThatCountThemAll) {
    GameDir hostDir;
    hostDir.write("host.txt", kToTheMenu + "wait 4\n");
    ProgramProcess host(hostDir, hostArguments(), "host");
    const std::uint16_t webPort = host.webPort();
    ASSERT_NE(webPort, 0);

    const std::string attempts[] = {
        upgrade("/x", fields("13", kKey)),
        upgrade("/", fields("99", kKey)),
        "GET /td.dat HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n",
    };
    for (int i = 0; i < 150; ++i) {
        RawWebSocket ws(webPort);
        ws.exchange(attempts[i % 3]);
    }
    ASSERT_EQ(host.finish(20s), 0) << host.err();

    // Each kind: its first line, then one for each second after with its count.
    const std::string err = host.err();
    const std::regex refusal(
        "korvalidy: refused 127\\.0\\.0\\.1:[0-9]+: [^\\n]*?"
        "(?: \\(and ([0-9]+) more from 127\\.0\\.0\\.1\\))?\\n");
    int lines = 0, said = 0;
    for (std::sregex_iterator m(err.begin(), err.end(), refusal), end; m != end; ++m) {
        ++lines;
        said += 1 + ((*m)[1].matched ? std::stoi((*m)[1]) : 0);
    }
    EXPECT_EQ(said, 150) << err;
    EXPECT_LE(lines, 3 * 4) << err;
}

}  // namespace
}  // namespace korv::test
