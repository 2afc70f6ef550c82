// The online panel's lobby setting: a small file of its own in the player's data directory,
// one line "lobby=HOST[:PORT]". The file is read as hostile input: anything it holds that is
// not that is said in one line, and the default (no lobby) is taken; the damaged file is kept
// beside the new one when the player sets a lobby again.

#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

#include "hosts/shared/panel_services.h"

namespace korv {

inline constexpr const char* kPanelSettingsName = "online.cfg";
// Far more than a lobby's line needs: a larger file is not this one.
inline constexpr std::uintmax_t kLongestPanelSettings = 4096;

// Why `lobby` is not a lobby's address (--lobby's reason), or nothing; "" is none.
std::optional<std::string> lobbyRefusal(const std::string& lobby);
// The setting in `file`: none when it is missing, the default with a warning when damaged.
LobbySetting readLobbySetting(const std::filesystem::path& file);
// Writes `lobby` to `file` (made with its directory), a damaged one first kept as
// FILE.damaged. Why it could not, or nothing.
std::optional<std::string> saveLobbySetting(const std::filesystem::path& file,
                                            const std::string& lobby);

}  // namespace korv
