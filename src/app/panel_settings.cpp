#include "app/panel_settings.h"

#include <cerrno>
#include <cstring>
#include <fstream>
#include <sstream>
#include <system_error>

#include "app/options.h"

namespace korv {
namespace fs = std::filesystem;
namespace {

constexpr std::string_view kKey = "lobby=";

// Text is printable bytes, tabs and line ends; UTF-8 passes, a NUL or an escape does not.
bool isText(const std::string& bytes) {
    for (const char c : bytes) {
        const auto b = static_cast<unsigned char>(c);
        if (b < 32 && b != '\n' && b != '\r' && b != '\t') return false;
        if (b == 127) return false;
    }
    return true;
}

LobbySetting damaged(const fs::path& file, const std::string& why) {
    return LobbySetting{"", file.string() + " " + why + "; no lobby is set"};
}

// The lines of a file that is text and small: the one lobby line, or why it is damaged.
LobbySetting settingOf(const fs::path& file, const std::string& bytes) {
    if (!isText(bytes)) return damaged(file, "holds bytes that are not text");
    std::istringstream lines(bytes);
    std::optional<std::string> lobby;
    std::string line;
    for (int number = 1; std::getline(lines, line); ++number) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.empty() || line.front() == '#') continue;
        const std::string at = "line " + std::to_string(number);
        if (!line.starts_with(kKey)) return damaged(file, at + " is not lobby=HOST[:PORT]");
        if (lobby) return damaged(file, at + " names a second lobby");
        lobby = line.substr(kKey.size());
        if (const auto refusal = lobbyRefusal(*lobby)) return damaged(file, at + ": " + *refusal);
    }
    return LobbySetting{lobby.value_or(""), ""};
}

}  // namespace

std::optional<std::string> lobbyRefusal(const std::string& lobby) {
    if (lobby.empty()) return std::nullopt;
    // As --lobby takes it: the setting is the option the panel hands on.
    try {
        parseArguments({"--list", "--lobby", lobby}, false);
        return std::nullopt;
    } catch (const BadOptions& e) {
        return e.message;
    }
}

LobbySetting readLobbySetting(const fs::path& file) {
    std::error_code ec;
    const fs::file_status status = fs::status(file, ec);
    if (status.type() == fs::file_type::not_found) return {};
    if (ec) return damaged(file, "cannot be read: " + ec.message());
    if (!fs::is_regular_file(status)) return damaged(file, "is not a file");
    const std::uintmax_t size = fs::file_size(file, ec);
    if (ec) return damaged(file, "cannot be read: " + ec.message());
    if (size > kLongestPanelSettings)
        return damaged(file, "is larger than " + std::to_string(kLongestPanelSettings) + " bytes");
    std::ifstream in(file, std::ios::binary);
    std::string bytes(static_cast<std::size_t>(size), '\0');
    if (!in.read(bytes.data(), static_cast<std::streamsize>(size)))
        return damaged(file, std::string("cannot be read: ") + std::strerror(errno));
    return settingOf(file, bytes);
}

std::optional<std::string> saveLobbySetting(const fs::path& file, const std::string& lobby) {
    if (const auto refusal = lobbyRefusal(lobby)) return refusal;
    std::error_code ec;
    fs::create_directories(file.parent_path(), ec);
    if (ec) return "cannot make " + file.parent_path().string() + ": " + ec.message();
    // What the player had is not lost for a damaged line: it stays beside the new file.
    if (!readLobbySetting(file).warning.empty()) {
        fs::rename(file, fs::path(file.string() + ".damaged"), ec);
        if (ec) return "cannot keep the damaged " + file.string() + ": " + ec.message();
    }
    const fs::path partial(file.string() + ".new");
    {
        std::ofstream out(partial, std::ios::binary | std::ios::trunc);
        out << "# The lobby the online panel finds sessions through\n" << kKey << lobby << "\n";
        out.close();
        if (!out) return "cannot write " + partial.string() + ": " + std::strerror(errno);
    }
    // Whole or not at all: a crash leaves the old setting, never half of the new one.
    fs::rename(partial, file, ec);
    if (ec) return "cannot write " + file.string() + ": " + ec.message();
    return std::nullopt;
}

}  // namespace korv
