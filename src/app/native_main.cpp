// The native program: the game in a window (or headless), a peer of an online session over
// ENet, and a session's host for native peers over ENet and page peers over a WebSocket.

#include <csignal>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "app/host_choice.h"
#include "app/hosted_session.h"
#include "app/options.h"
#include "app/program.h"
#include "app/run_directories.h"
#include "app/screenshot_directory.h"
#include "hosts/net/host/host_backend.h"
#include "hosts/net/host/port_mapping.h"
#include "hosts/net/host/session_host.h"
#include "hosts/net/protocol/transports/enet_link_to_host.h"
#include "hosts/net/protocol/transports/lobby_link_to_host.h"
#include "hosts/sdl/sdl_backend.h"

namespace fs = std::filesystem;
using namespace korv;

namespace {

std::unique_ptr<Backend> makeWindow(const Options& o, const fs::path& dir, const char* argv0) {
    const bool installed = !installedContentDirectory(programPath(argv0)).empty();
    const fs::path shots = chooseScreenshotDirectory(installed, dir, currentPicturesEnvironment());
    // A replay keeps the recorded pace, which a held timer would not change: only the title
    // would claim a pause that is not there. An online session is not held either: the
    // other side plays on.
    const bool hold = o.focusHold && !o.replay && !o.host && !isPeer(o);
    return makeSdlBackend(
        WindowOptions{o.fullscreen, o.scale, shots, o.mouseSpeed, hold, o.padSpeed});
}

// The session's host listening at --host (and --web-port), served on each turn by its layer,
// its ports forwarded by the home router unless --no-port-mapping says not to.
class ListeningSession final : public HostedSession {
  public:
    ListeningSession(const Options& o, const SessionIdentity& self,
                     std::function<void(const std::string&)> say, Backend& below)
        : session_(*o.host, SessionHost::Identity{self.gameVersion, self.content}, std::move(say),
                   SessionHost::WebListen{o.webPort, o.webOrigins},
                   o.noPortMapping ? PortMappingFactory{} : mapPortsInBackground, o.lobby),
          layer_(below, session_) {}
    Backend& layer() override { return layer_; }
    void append(std::string_view text) override { session_.append(text); }
    void markWhole(std::int64_t turn) override { session_.markWhole(turn); }
    void end() override { session_.end(); }
    void setJoinMark(std::function<void()> mark) override { session_.setJoinMark(std::move(mark)); }

  private:
    SessionHost session_;
    HostBackend layer_;
};

}  // namespace

int main(int argc, char** argv) {
    // A file-size limit then fails the write that reaches it, which says so like a full disk,
    // instead of ending the program without a word.
    std::signal(SIGXFSZ, SIG_IGN);
    const char* argv0 = argv[0];
    const HostChoice window{
        .makeDisplay = [argv0](const Options& o,
                               const fs::path& dir) { return makeWindow(o, dir, argv0); },
        .contentDirectory = [argv0](const Options& o) { return contentDirectory(o, argv0); },
        .workingDirectory = workingDirectory,
        .linkToHost = connectEnet,
        .hostSession =
            [](const Options& o, const SessionIdentity& self,
               std::function<void(const std::string&)> say, Backend& below) {
                return std::unique_ptr<HostedSession>(
                    std::make_unique<ListeningSession>(o, self, std::move(say), below));
            },
        .page = std::nullopt,
        .joinByCode = joinByCode,
        .listSessions = [](const NetAddress& lobby) { return listSessions(lobby); },
    };
    return runProgram(argc, argv, window);
}
