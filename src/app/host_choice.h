// What a program's main chooses for its run: the host that shows the game, where its content
// and files are, how a peer reaches an online session's host, whether this build can host a
// session, and, in a page, the few things a page does that a window does not. The run and its
// session stack know no host beyond this.

#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/hosted_session.h"
#include "app/options.h"
#include "app/replay_directory.h"
#include "hosts/net/lobby/lobby_join.h"
#include "hosts/net/lobby/lobby_messages.h"
#include "hosts/net/protocol/link_to_host.h"
#include "hosts/net/protocol/net_address.h"
#include "platform/backend.h"
#include "platform/files.h"

namespace korv {

// What a page does that a window does not: it always records, and its script hears of the
// game's files, journal and end.
struct PageRun {
    // A page records every session it plays (unless it replays one), and keeps a peer's, the
    // host's journal as it came, for the page to offer as a download.
    std::filesystem::path journalFile;
    // The page may take the journal before the session ends: this hands it the recorder's
    // way to mark how far the session came (empty when nothing records).
    std::function<void(std::function<void()> mark)> offerJournalMark;
    // The storage takes each change of the game's files as it comes.
    FileChannels::ChangeListener filesChanged;
    // How the run ended: the page shows it below the last screen (`message` in UTF-8).
    std::function<void(int status, std::string_view message)> reportEnd;
};

struct HostChoice {
    // The backend that shows the game and takes the player's input (a window, a page); it
    // gets the run's working directory.
    std::function<std::unique_ptr<Backend>(const Options&, const std::filesystem::path& dir)>
        makeDisplay;
    // Where the game's content is read (run_directories.h has a native program's choice).
    std::function<std::filesystem::path(const Options&)> contentDirectory;
    // Where the game's files are; a replay or a peer makes its temporary one in `replay`.
    std::function<std::filesystem::path(const Options&, ReplayDirectory& replay)> workingDirectory;
    // A peer's link to the session's host; `option` (--join, --watch) names it in messages.
    std::function<std::unique_ptr<LinkToHost>(const NetAddress&, const char* option)> linkToHost;
    // The host's side of a session (--host) over `below`: it listens at once and says each
    // peer's coming and going through `say`. Empty where the build cannot listen.
    std::function<std::unique_ptr<HostedSession>(const Options&, const SessionIdentity&,
                                                 std::function<void(const std::string&)> say,
                                                 Backend& below)>
        hostSession;
    // Set for a page.
    std::optional<PageRun> page;
    // A peer's link to the session of a code, found at a lobby (--lobby with --join CODE or
    // --watch CODE); `say` gets the path found. Empty where the build has none.
    std::function<LobbyPath(const LobbyJoin&, const char* option,
                            const std::function<void(const std::string&)>& say)>
        joinByCode;
    // A lobby's open sessions (--list). Empty where the build has none.
    std::function<std::vector<ListedSession>(const NetAddress& lobby)> listSessions;
    // Starts the program anew with `arguments` (after its name), for a session the player
    // started from the window's online panel, once the run before it has ended; returns only
    // when it could not, with the exit status. Empty where no panel starts sessions.
    std::function<int(const std::vector<std::string>& arguments)> startAnew = nullptr;
};

// Tells a page how the run ended (nothing for a window). The page keeps the last screen,
// which it takes from the display: so this comes while the display is still there.
void reportEnd(const HostChoice& choice, int status, std::string_view message);

}  // namespace korv
