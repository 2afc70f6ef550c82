#include "app/window_panel.h"

#include "app/data_directory.h"
#include "app/error_print.h"
#include "app/panel_session.h"
#include "app/panel_settings.h"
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
                         std::function<void(const Options&)> startCheck)
    : now_(now), settingsFile_(std::move(settingsFile)), startCheck_(std::move(startCheck)) {}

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

OpenSessions WindowPanel::listSessions(const std::string& /*lobby*/) {
    return OpenSessions{{}, "this build finds no sessions through a lobby"};
}

}  // namespace korv
