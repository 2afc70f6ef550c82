#include "app/screenshot_directory.h"

#include <cstdlib>
#include <fstream>
#include <sstream>

namespace korv {
namespace fs = std::filesystem;
namespace {

std::optional<std::string> variable(const char* name) {
    const char* value = std::getenv(name);
    if (!value) return std::nullopt;
    return std::string(value);
}

// A directory named by the environment counts only when absolute: a relative one would move
// with the current directory.
std::optional<fs::path> absolute(const std::optional<std::string>& value) {
    if (!value || !fs::path(*value).is_absolute()) return std::nullopt;
    return fs::path(*value);
}

// The value between the quotes of a line's `"..."`, backslash escapes undone; nothing when
// the quotes are not closed.
std::optional<std::string> quoted(std::string_view text) {
    if (text.empty() || text.front() != '"') return std::nullopt;
    std::string value;
    for (std::size_t i = 1; i < text.size(); ++i) {
        if (text[i] == '"') return value;
        if (text[i] == '\\' && i + 1 < text.size()) ++i;
        value += text[i];
    }
    return std::nullopt;
}

std::optional<std::string> fileText(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in) return std::nullopt;
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

}  // namespace

PicturesEnvironment currentPicturesEnvironment() {
    return {variable("XDG_PICTURES_DIR"), variable("XDG_CONFIG_HOME"), variable("HOME")};
}

std::optional<fs::path> picturesDirInUserDirs(const std::string& text, const std::string& home) {
    // The file is a list of shell assignments that its tools write in one form only:
    // XDG_xxx_DIR="$HOME/yyy" or XDG_xxx_DIR="/yyy". The last one counts, as in a shell.
    constexpr std::string_view kKey = "XDG_PICTURES_DIR=";
    constexpr std::string_view kHome = "$HOME";
    std::optional<fs::path> found;
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line);) {
        std::string_view l(line);
        while (!l.empty() && (l.front() == ' ' || l.front() == '\t')) l.remove_prefix(1);
        if (!l.starts_with(kKey)) continue;
        const std::optional<std::string> value = quoted(l.substr(kKey.size()));
        if (!value) continue;
        if (value->starts_with(kHome) &&
            (value->size() == kHome.size() || (*value)[kHome.size()] == '/')) {
            if (!home.empty()) found = fs::path(home + value->substr(kHome.size()));
        } else if (fs::path(*value).is_absolute()) {
            found = fs::path(*value);
        }
    }
    return found;
}

fs::path chooseScreenshotDirectory(bool installed, const fs::path& workingDirectory,
                                   const PicturesEnvironment& environment) {
    if (!installed) return workingDirectory;
    if (const auto pictures = absolute(environment.xdgPicturesDir)) return *pictures / "korvalidy";
    const auto home = absolute(environment.home);
    const auto config = absolute(environment.xdgConfigHome);
    if (config || home) {
        const fs::path userDirs = (config ? *config : *home / ".config") / "user-dirs.dirs";
        if (const auto text = fileText(userDirs))
            if (const auto pictures = picturesDirInUserDirs(*text, home ? home->string() : ""))
                return *pictures / "korvalidy";
    }
    if (home) return *home / "Pictures" / "korvalidy";
    return workingDirectory;
}

}  // namespace korv
