#include "app/replay_directory.h"

#include <stdlib.h>

#include <cerrno>
#include <cstring>
#include <string>
#include <system_error>

#include "app/error_print.h"
#include "platform/fatal_error.h"

namespace korv {
namespace fs = std::filesystem;

ReplayDirectory::~ReplayDirectory() {
    std::error_code ignored;
    if (!path_.empty() && !keep_) fs::remove_all(path_, ignored);
}

fs::path ReplayDirectory::make(bool keep) {
    std::string pattern = (fs::temp_directory_path() / "korvalidy-replay-XXXXXX").string();
    if (!::mkdtemp(pattern.data()))
        throw FatalError("replay: cannot make a temporary directory: " +
                         std::string(std::strerror(errno)));
    path_ = pattern;
    keep_ = keep;
    if (keep) printError("replay: the game's files are kept in " + pattern);
    return pattern;
}

}  // namespace korv
