#include "app/window_panel.h"

#include "app/data_directory.h"
#include "app/error_print.h"
#include "app/panel_session.h"
#include "app/panel_settings.h"
#include "hosts/net/lobby/session_code.h"
#include "hosts/net/protocol/net_address.h"
#include "platform/fatal_error.h"

namespace korv {
namespace fs = std::filesystem;

fs::path playerDataDirectory(const Options& o) {
    if (o.dir) return *o.dir;
    try {
        return chooseWorkingDirectory(fs::current_path(), currentDataEnvironment());
    } catch (const FatalError&) {
        return {};  // neither $XDG_DATA_HOME nor $HOME: the setting is not kept
    }
}

WindowPanel::WindowPanel(const Options& now, fs::path settingsFile,
                         std::function<void(const Options&)> startCheck, Listing listing)
    : now_(now),
      settingsFile_(std::move(settingsFile)),
      startCheck_(std::move(startCheck)),
      listing_(std::move(listing)) {}

bool WindowPanel::isSessionCode(const std::string& text) const {
    return korv::isSessionCode(text);
}

std::optional<std::string> WindowPanel::refusal(const std::vector<std::string>& arguments) {
    return panelSessionRefusal(now_, arguments, startCheck_);
}

LobbySetting WindowPanel::readLobby() {
    if (settingsFile_.empty()) return {};
    LobbySetting setting = readLobbySetting(settingsFile_);
    if (!setting.warning.empty()) printError(setting.warning);
    return setting;
}

std::optional<std::string> WindowPanel::saveLobby(const std::string& lobby) {
    if (settingsFile_.empty()) return "no data directory to keep it in ($HOME is not set)";
    return saveLobbySetting(settingsFile_, lobby);
}

std::optional<JoinedSession> WindowPanel::joinedSession() const {
    // Said as the options were: the run may be joined, or its join may have failed.
    const char* option = now_.join ? "--join " : "--watch ";
    const std::optional<NetAddress>& at = now_.join ? now_.join : now_.watch;
    if (!at) return std::nullopt;
    return JoinedSession{std::string("Этот запуск (this run): ") + option + describe(*at),
                         describe(*at)};
}

// The lobby as the panel keeps it, read as --lobby reads it; each session as the lobby said it,
// which the panel shows escaped.
OpenSessions WindowPanel::listSessions(const std::string& lobby) {
    if (!listing_) return OpenSessions{{}, "this build finds no sessions through a lobby"};
    try {
        const Options asked = parseArguments({"--list", "--lobby", lobby}, false);
        OpenSessions open;
        for (const ListedSession& s : listing_(*asked.lobby))
            open.sessions.push_back({s.code, s.seatFree, s.peers, s.gameVersion});
        return open;
    } catch (const BadOptions& e) {
        return OpenSessions{{}, e.message};
    } catch (const FatalError& e) {
        return OpenSessions{{}, e.what()};
    }
}

}  // namespace korv
