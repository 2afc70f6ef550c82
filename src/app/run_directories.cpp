#include "app/run_directories.h"

#include <system_error>

#include "app/data_directory.h"

namespace korv {
namespace fs = std::filesystem;

fs::path programPath(const char* argv0) {
    std::error_code ec;
    const fs::path self = fs::read_symlink("/proc/self/exe", ec);
    return ec ? fs::absolute(argv0, ec) : self;
}

fs::path installedContentDirectory(const fs::path& program) {
    return findContentDirectory(program, KORVALIDY_CONTENT_FROM_BINARY);
}

fs::path contentDirectory(const Options& o, const char* argv0) {
    // A replay in a directory of its own reads the content where the game would find it
    // otherwise: a build tree or a copied game in the current directory.
    if ((o.replay || isPeer(o)) && !o.dir && fs::is_regular_file(fs::current_path() / "td.dat"))
        return fs::current_path();
    return installedContentDirectory(programPath(argv0));
}

fs::path workingDirectory(const Options& o, ReplayDirectory& replay) {
    if (o.dir) return *o.dir;
    if (o.replay || isPeer(o)) return replay.make(o.keepDir);
    const fs::path dir = chooseWorkingDirectory(fs::current_path(), currentDataEnvironment());
    createWorkingDirectory(dir);
    return dir;
}

}  // namespace korv
