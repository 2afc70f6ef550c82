// What the window's online panel asks of the program, as the program's entry answers it: the
// option parser's checks, the lobby setting in the player's data directory, and the lobby's
// list of sessions.

#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "app/options.h"
#include "hosts/net/lobby/lobby_messages.h"
#include "hosts/shared/panel_services.h"

namespace korv {

// Where the player's own files are kept for `o`: --dir, else the directory a run without it
// takes (a peer's files are in a temporary one, the setting is not). Empty when there is none.
std::filesystem::path playerDataDirectory(const Options& o);

class WindowPanel final : public PanelServices {
  public:
    // A lobby's open sessions, or a FatalError when it does not answer or refuses.
    using Listing = std::function<std::vector<ListedSession>(const NetAddress& lobby)>;

    // `now`: the run's options, which a session from the panel keeps what it can of;
    // `startCheck` throws a FatalError when a run of those options could not start; `listing`
    // is empty where the build reaches no lobby.
    WindowPanel(const Options& now, std::filesystem::path settingsFile,
                std::function<void(const Options&)> startCheck, Listing listing);

    std::optional<std::string> refusal(const std::vector<std::string>& arguments) override;
    LobbySetting readLobby() override;
    std::optional<std::string> saveLobby(const std::string& lobby) override;
    bool lobbyBuilt() const override { return static_cast<bool>(listing_); }
    bool isSessionCode(const std::string& text) const override;
    OpenSessions listSessions(const std::string& lobby) override;
    std::optional<JoinedSession> joinedSession() const override;

  private:
    Options now_;
    std::filesystem::path settingsFile_;
    std::function<void(const Options&)> startCheck_;
    Listing listing_;
};

}  // namespace korv
