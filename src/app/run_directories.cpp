#include "app/run_directories.h"

#include <string>
#include <system_error>

#include "app/data_directory.h"
#include "hosts/net/protocol/content_hash.h"
#include "platform/fatal_error.h"

namespace korv {
namespace fs = std::filesystem;
namespace {

bool isFileIn(const fs::path& directory, const std::string& name) {
    std::error_code ec;
    return fs::is_regular_file(directory / name, ec);
}

// The content a replay or another run reads, as chosen before any check.
fs::path chosenContent(const Options& o, const fs::path& program) {
    // A replay in a directory of its own reads the content where the game would find it
    // otherwise: a build tree or a copied game in the current directory.
    if ((o.replay || isPeer(o)) && !o.dir && isFileIn(fs::current_path(), "td.dat"))
        return fs::current_path();
    return installedContentDirectory(program);
}

// Mend: a peer that finds no content says where it looked and ends (status 1) before it
// connects, where the host would only have called it "other content"
// (test: SessionContent.APeerWithoutContentSaysWhereItLookedAndNeverConnects).
//
// A peer's own directory is a new one (it takes no --dir): its game reads every content file
// from `content`.
void requireContent(const Options& o, const fs::path& content, const fs::path& program) {
    for (const std::string& name : contentFileNames()) {
        if (!content.empty() && isFileIn(content, name)) continue;
        const std::string where =
            !content.empty() ? "is not in " + content.string()
                             : "is in neither " + fs::current_path().string() + " nor " +
                                   contentPlace(program, KORVALIDY_CONTENT_FROM_BINARY).string();
        throw FatalError(std::string(o.join ? "--join" : "--watch") +
                         ": cannot find the game's content: " + name + " " + where +
                         " (start it where the game's files are, or install the game)");
    }
}

}  // namespace

fs::path programPath(const char* argv0) {
    std::error_code ec;
    const fs::path self = fs::read_symlink("/proc/self/exe", ec);
    return ec ? fs::absolute(argv0, ec) : self;
}

fs::path installedContentDirectory(const fs::path& program) {
    return findContentDirectory(program, KORVALIDY_CONTENT_FROM_BINARY);
}

fs::path contentDirectory(const Options& o, const char* argv0) {
    const fs::path program = programPath(argv0);
    const fs::path content = chosenContent(o, program);
    if (isPeer(o)) requireContent(o, content, program);
    return content;
}

fs::path workingDirectory(const Options& o, ReplayDirectory& replay) {
    if (o.dir) return *o.dir;
    if (o.replay || isPeer(o)) return replay.make(o.keepDir);
    const fs::path dir = chooseWorkingDirectory(fs::current_path(), currentDataEnvironment());
    createWorkingDirectory(dir);
    return dir;
}

}  // namespace korv
