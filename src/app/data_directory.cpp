#include "app/data_directory.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <system_error>

#include "platform/fatal_error.h"

namespace korv {
namespace fs = std::filesystem;
namespace {

bool holdsContent(const fs::path& directory) {
    std::error_code ec;
    return fs::is_regular_file(directory / "td.dat", ec);
}

std::optional<std::string> variable(const char* name) {
    const char* value = std::getenv(name);
    if (!value) return std::nullopt;
    return std::string(value);
}

}  // namespace

DataEnvironment currentDataEnvironment() {
    return {variable("XDG_DATA_HOME"), variable("HOME")};
}

fs::path chooseWorkingDirectory(const fs::path& current, const DataEnvironment& environment) {
    if (holdsContent(current)) return current;
    // A relative XDG_DATA_HOME is to be ignored: it would move with the current directory.
    if (environment.xdgDataHome && fs::path(*environment.xdgDataHome).is_absolute())
        return fs::path(*environment.xdgDataHome) / "korvalidy";
    if (environment.home && !environment.home->empty())
        return fs::path(*environment.home) / ".local" / "share" / "korvalidy";
    throw FatalError(
        "no directory for the game's files: neither XDG_DATA_HOME nor HOME is set "
        "(choose one with --dir)");
}

std::optional<std::string> unusableDirectory(const fs::path& directory) {
    const std::string name = directory.string();
    struct stat st {};
    if (::stat(directory.c_str(), &st) != 0) {
        if (errno == ENOENT || errno == ENOTDIR) return "no such directory: " + name;
        return "cannot reach " + name + ": " + std::strerror(errno);
    }
    if (!S_ISDIR(st.st_mode)) return "not a directory: " + name;
    if (::access(directory.c_str(), X_OK) != 0)
        return "cannot enter " + name + ": " + std::strerror(errno);
    return std::nullopt;
}

void createWorkingDirectory(const fs::path& directory) {
    std::error_code ec;
    fs::create_directories(directory, ec);
    if (ec || !fs::is_directory(directory, ec))
        throw FatalError("cannot create the game's directory " + directory.string() + ": " +
                         (ec ? ec.message() : std::string("not a directory")));
}

fs::path contentPlace(const fs::path& program, const fs::path& relativeContent) {
    return (program.parent_path() / relativeContent).lexically_normal();
}

fs::path findContentDirectory(const fs::path& program, const fs::path& relativeContent) {
    const fs::path installed = contentPlace(program, relativeContent);
    return holdsContent(installed) ? installed : fs::path();
}

}  // namespace korv
