// The page's program: the game in a browser's canvas, a peer of an online session over a
// WebSocket to the host's web port, or to a lobby's that finds the session of a code. A page
// hosts no session: it has no socket to listen on.

#include <filesystem>
#include <memory>

#include "app/host_choice.h"
#include "app/options.h"
#include "app/program.h"
#include "app/replay_directory.h"
#include "hosts/web/page_lobby.h"
#include "hosts/web/page_socket.h"
#include "hosts/web/web_backend.h"

namespace fs = std::filesystem;
using namespace korv;

namespace {

// The game's files live in the browser's storage, mounted at /data, beside the content
// preloaded read-only at /content. A replay keeps out of the files stored for the player.
fs::path pageFiles(const Options& o, ReplayDirectory& replay) {
    return o.replay ? replay.make(false) : fs::path("/data");
}

}  // namespace

int main(int argc, char** argv) {
    const HostChoice page{
        .makeDisplay =
            [](const Options& o, const fs::path&) {
                return makePageBackend(PageOptions{o.mouseSpeed, o.padSpeed});
            },
        .contentDirectory = [](const Options&) { return fs::path("/content"); },
        .workingDirectory = pageFiles,
        .linkToHost = [](const NetAddress& address,
                         const char*) { return connectPageSocket(address); },
        .hostSession = {},
        .page =
            PageRun{
                // Each session the page plays is recorded in its memory (a peer's as the
                // host's journal came).
                .journalFile = "/journal/session.journal",
                .offerJournalMark = setPageJournalMark,
                .filesChanged = [](const fs::path&) { savePageFiles(); },
                .reportEnd = endPageRun,
            },
        .joinByCode = joinPageByCode,
        .listSessions = {},
    };
    return runProgram(argc, argv, page);
}
