// The page's program: the game in a browser's canvas, a peer of an online session over a
// WebSocket to the host's web port. A page hosts no session: it has no socket to listen on.

#include <filesystem>
#include <memory>

#include "app/host_choice.h"
#include "app/options.h"
#include "app/program.h"
#include "hosts/web/page_socket.h"
#include "hosts/web/web_backend.h"

namespace fs = std::filesystem;
using namespace korv;

int main(int argc, char** argv) {
    return runProgram(argc, argv,
                      HostChoice{
                          .makeDisplay =
                              [](const Options& o, const fs::path&) {
                                  return makePageBackend(PageOptions{o.mouseSpeed, o.padSpeed});
                              },
                          .linkToHost = [](const NetAddress& address,
                                           const char*) { return connectPageSocket(address); },
                          .hostSession = {},
                          // The game's files live in the browser's storage, mounted at /data,
                          // beside the content preloaded read-only at /content; each session played
                          // is recorded in the page's memory.
                          .page =
                              PageRun{
                                  .contentDirectory = "/content",
                                  .filesDirectory = "/data",
                                  .journalFile = "/journal/session.journal",
                                  .offerJournalMark = setPageJournalMark,
                                  .filesChanged = [](const fs::path&) { savePageFiles(); },
                                  .reportEnd = endPageRun,
                              },
                      });
}
