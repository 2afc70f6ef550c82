// The content an online session's sides compare is the content their games read, wherever
// they were started; a peer that has none says where it looked, before it reaches for the host.

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <string>
#include <vector>

#include "app/run_game.h"
#include "hosts/net/program_process.h"
#include "hosts/net/session_fixture.h"

namespace korv::test {
namespace {

namespace fs = std::filesystem;

// A directory of the test's own without the game's content: where a player starts the
// program when its files are elsewhere.
void removeContent(const GameDir& dir) {
    for (const auto& entry : fs::directory_iterator(dir.path())) {
        const fs::path& p = entry.path();
        if (p.filename() == "td.dat" || p.extension() == ".shp") fs::remove(p);
    }
}

// A UDP port on 127.0.0.1 that answers nothing and keeps what reaches it.
class SilentPort {
  public:
    SilentPort() : fd_(::socket(AF_INET, SOCK_DGRAM, 0)) {
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t size = sizeof address;
        if (fd_ < 0 || ::bind(fd_, reinterpret_cast<sockaddr*>(&address), size) != 0 ||
            ::getsockname(fd_, reinterpret_cast<sockaddr*>(&address), &size) != 0)
            ADD_FAILURE() << "no UDP port on 127.0.0.1";
        port_ = ntohs(address.sin_port);
    }
    ~SilentPort() {
        if (fd_ >= 0) ::close(fd_);
    }
    SilentPort(const SilentPort&) = delete;
    SilentPort& operator=(const SilentPort&) = delete;

    std::uint16_t port() const { return port_; }
    // Whether a datagram has come.
    bool heardAnything() const {
        char byte = 0;
        return ::recv(fd_, &byte, 1, MSG_DONTWAIT) >= 0 || errno != EAGAIN;
    }

  private:
    int fd_;
    std::uint16_t port_ = 0;
};

// A host started with --dir from a directory without content reads and hashes the content of
// its --dir, and a watcher follows its session to the end.
TEST(SessionContent, AHostWithADirFromElsewhereLetsPeersIn) {
    GameDir hostGame, hostElsewhere, peerGame;
    removeContent(hostElsewhere);
    hostGame.write("host.txt", kToTheMenu + "wait 3\n");
    ProgramProcess host(
        hostElsewhere,
        {"--headless", "--script", (hostGame.path() / "host.txt").string(), "--host", "127.0.0.1:0",
         "--dir", hostGame.path().string(), "--last-text", (hostGame.path() / "last.txt").string()},
        "host");
    const std::uint16_t port = host.hostedPort();
    ASSERT_NE(port, 0);
    ProgramProcess peer(peerGame, peerArguments("--watch", port), "peer");
    ASSERT_EQ(host.finish(std::chrono::seconds(20)), 0) << host.err();
    EXPECT_EQ(peer.finish(std::chrono::seconds(10)), 0) << peer.err();
    EXPECT_EQ(countOf(host.err(), "refused"), 0) << host.err();
    EXPECT_EQ(peerGame.read("last.txt"), hostGame.read("last.txt"));
}

// A peer whose game would miss a content file ends with status 1 and says which file it
// looked for where; no datagram has gone towards the host.
TEST(SessionContent, APeerWithoutContentSaysWhereItLookedAndNeverConnects) {
    struct Case {
        const char* what;
        const char* role;
        const char* removed;  // from the start directory's content; null: all of it
        std::string said;     // with CWD for the start directory
    };
    const std::vector<Case> cases = {
        {"no content anywhere", "--watch", nullptr,
         "--watch: cannot find the game's content: td.dat is in neither CWD nor "},
        {"a picture missing", "--join", "tiklo.shp",
         "--join: cannot find the game's content: tiklo.shp is not in CWD (start it where "
         "the game's files are, or install the game)\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        GameDir start;
        if (c.removed) {
            fs::remove(start.path() / c.removed);
        } else {
            removeContent(start);
        }
        SilentPort host;
        const std::vector<std::string> args = {"--headless", c.role,
                                               "127.0.0.1:" + std::to_string(host.port())};
        ProgramProcess peer(start, args, "peer");
        EXPECT_EQ(peer.finish(std::chrono::seconds(10)), 1) << peer.err();
        std::string said = "korvalidy: " + c.said;
        said.replace(said.find("CWD"), 3, fs::canonical(start.path()).string());
        EXPECT_NE(peer.err().find(said), std::string::npos) << peer.err();
        EXPECT_FALSE(host.heardAnything());
    }
}

}  // namespace
}  // namespace korv::test
