// The native program: the game in a window (or headless), a peer of an online session over
// ENet, and a session's host for native peers over ENet and page peers over a WebSocket.

#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "app/error_print.h"
#include "app/exit_status.h"
#include "app/host_choice.h"
#include "app/hosted_session.h"
#include "app/options.h"
#include "app/panel_settings.h"
#include "app/program.h"
#include "app/run_directories.h"
#include "app/screenshot_directory.h"
#include "app/window_panel.h"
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
    const fs::path data = playerDataDirectory(o);
    // A peer that would find no content is refused in the panel, the game going on, rather
    // than after the window has closed.
    auto panel = std::make_shared<WindowPanel>(
        o, data.empty() ? fs::path() : data / kPanelSettingsName,
        [argv0](const Options& next) { contentDirectory(next, argv0); },
        // The window waits for the list: no longer than a lobby that answers at all takes.
        [](const NetAddress& lobby) { return listSessions(lobby, std::chrono::seconds(2)); });
    return makeSdlBackend(WindowOptions{o.fullscreen, o.scale, shots, o.mouseSpeed, hold,
                                        o.padSpeed, std::move(panel), o.online});
}

// The program again, in this process, as the player asked in the online panel: never through
// a shell, the arguments as they are.
int startAnew(const char* argv0, const std::vector<std::string>& arguments) {
    std::vector<std::string> all{argv0};
    all.insert(all.end(), arguments.begin(), arguments.end());
    std::vector<char*> argv;
    for (std::string& a : all) argv.push_back(a.data());
    argv.push_back(nullptr);
    const std::string program = programPath(argv0).string();
    execv(program.c_str(), argv.data());
    printError("cannot start " + program + " again: " + std::strerror(errno));
    return kExitFatal;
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
        .startAnew =
            [argv0](const std::vector<std::string>& arguments) {
                return startAnew(argv0, arguments);
            },
    };
    return runProgram(argc, argv, window);
}
