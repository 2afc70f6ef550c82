// The program's entry: reads the options, makes the backend (a window, a headless run with a
// script, or in the browser build the page), runs the game's screens and turns the way the
// run ended into an exit status.

#include <stdlib.h>

#include <cerrno>
#include <charconv>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <exception>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "hosts/headless/headless_backend.h"
#include "hosts/headless/script.h"
#include "hosts/journal/journal.h"
#include "hosts/journal/recording_backend.h"
#include "hosts/journal/replay_backend.h"
#include "hosts/net/peer/peer_backend.h"
#include "hosts/net/peer/session_peer.h"
#include "hosts/net/protocol/content_hash.h"
#include "hosts/shared/data_directory.h"
#include "hosts/shared/png_writer.h"
#include "hosts/shared/screen_dumps.h"
#include "hosts/shared/screenshot_directory.h"
#include "options.h"
#include "platform/cp866.h"
#include "platform/fatal_error.h"
#include "platform/number_text.h"
#include "platform/screen_services.h"
#include "screens.h"
#include "state/game.h"
#ifdef __EMSCRIPTEN__
#include "hosts/web/page_socket.h"
#include "hosts/web/web_backend.h"
#else
#include "hosts/net/host/host_backend.h"
#include "hosts/net/host/session_host.h"
#include "hosts/net/protocol/transports/enet_link_to_host.h"
#include "hosts/sdl/sdl_backend.h"
#endif

namespace fs = std::filesystem;
using namespace korv;

namespace {

constexpr int kExitFatal = 1;
constexpr int kExitBadOptions = 2;
// The game ran, but the journal is not whole: --record could not write all of it, or --replay
// was given one cut short.
constexpr int kExitJournalIncomplete = 3;

#ifdef __EMSCRIPTEN__
// In a page the game's files live in the browser's storage, mounted at /data, beside the
// content preloaded read-only at /content; the page shows the only screen there is.
constexpr bool kInPage = true;
const char* const kPageDataDirectory = "/data";
const char* const kPageContentDirectory = "/content";
// A page records every session it plays, in its memory, for the page to offer as a download.
const char* const kPageJournalFile = "/journal/session.journal";
#else
constexpr bool kInPage = false;
#endif

bool isUtf8(std::string_view s) {
    for (std::size_t i = 0; i < s.size();)
        if (decodeUtf8(s, i) == 0xFFFD) return false;
    return true;
}

// Messages may carry a file name in the game's own code page; the terminal wants UTF-8.
std::string utf8Message(std::string_view message) {
    return isUtf8(message) ? std::string(message) : cp866ToUtf8(message);
}

void printError(std::string_view message) {
    std::fprintf(stderr, "korvalidy: %s\n", utf8Message(message).c_str());
}

// The picture and text of the screen as it stands, whatever ended the run.
int writeLastDumps(const Options& o, ScreenServices& services) {
    int status = 0;
    const auto attempt = [&](auto&& write) {
        try {
            write();
        } catch (const std::exception& e) {
            printError(e.what());
            status = kExitFatal;
        }
    };
    if (o.lastText) attempt([&] { saveTextDump(services.textGrid(), *o.lastText); });
    if (o.lastShot) attempt([&] { saveScreenshot(services.framebuffer(), *o.lastShot); });
    return status;
}

#ifndef __EMSCRIPTEN__
fs::path programPath(const char* argv0) {
    std::error_code ec;
    const fs::path self = fs::read_symlink("/proc/self/exe", ec);
    return ec ? fs::absolute(argv0, ec) : self;
}
#endif

// A replay sets the changeable files to the journal's; without --dir it does so in a new
// directory of its own, never in the player's, whose settings and saved games it would lose.
// The directory goes when the replay ends, unless --keep-dir keeps it for a look.
struct ReplayDirectory {
    fs::path path;
    bool keep = false;
    ~ReplayDirectory() {
        std::error_code ignored;
        if (!path.empty() && !keep) fs::remove_all(path, ignored);
    }
};

fs::path makeReplayDirectory(ReplayDirectory& made, bool keep) {
    std::string pattern = (fs::temp_directory_path() / "korvalidy-replay-XXXXXX").string();
    if (!::mkdtemp(pattern.data()))
        throw FatalError("replay: cannot make a temporary directory: " +
                         std::string(std::strerror(errno)));
    made.path = pattern;
    made.keep = keep;
    if (keep) printError("replay: the game's files are kept in " + pattern);
    return pattern;
}

// A peer of an online session plays the host's journal as it comes.
bool isPeer(const Options& o) {
    return o.join || o.watch;
}

fs::path workingDirectory(const Options& o, ReplayDirectory& replayDirectory) {
#ifdef __EMSCRIPTEN__
    // A replay in the page keeps out of the files the browser stores for the player.
    return o.replay ? makeReplayDirectory(replayDirectory, false) : fs::path(kPageDataDirectory);
#endif
    if (o.dir) return *o.dir;
    if (o.replay || isPeer(o)) return makeReplayDirectory(replayDirectory, o.keepDir);
    const fs::path dir = chooseWorkingDirectory(fs::current_path(), currentDataEnvironment());
    createWorkingDirectory(dir);
    return dir;
}

struct FileCloser {
    void operator()(std::FILE* f) const { std::fclose(f); }
};

fs::path contentDirectory([[maybe_unused]] const Options& o, [[maybe_unused]] const char* argv0) {
#ifdef __EMSCRIPTEN__
    return kPageContentDirectory;
#else
    // A replay in a directory of its own reads the content where the game would find it
    // otherwise: a build tree or a copied game in the current directory.
    if ((o.replay || isPeer(o)) && !o.dir && fs::is_regular_file(fs::current_path() / "td.dat"))
        return fs::current_path();
    return findContentDirectory(programPath(argv0), KORVALIDY_CONTENT_FROM_BINARY);
#endif
}

// The window, or in the browser build the page.
std::unique_ptr<Backend> makeHost(const Options& o, [[maybe_unused]] const fs::path& dir,
                                  [[maybe_unused]] const char* argv0) {
#ifdef __EMSCRIPTEN__
    return makePageBackend(PageOptions{o.mouseSpeed, o.padSpeed});
#else
    const bool installed =
        !findContentDirectory(programPath(argv0), KORVALIDY_CONTENT_FROM_BINARY).empty();
    const fs::path shots = chooseScreenshotDirectory(installed, dir, currentPicturesEnvironment());
    // A replay keeps the recorded pace, which a held timer would not change: only the title
    // would claim a pause that is not there. An online session is not held either: the
    // other side plays on.
    const bool hold = o.focusHold && !o.replay && !o.host && !isPeer(o);
    return makeSdlBackend(
        WindowOptions{o.fullscreen, o.scale, shots, o.mouseSpeed, hold, o.padSpeed});
#endif
}

// Where the session's journal goes: --record's file; in a page, unless it replays, always
// the page's own.
std::optional<fs::path> journalFileOf(const Options& o) {
#ifdef __EMSCRIPTEN__
    if (!o.replay) {
        fs::create_directories(fs::path(kPageJournalFile).parent_path());
        return fs::path(kPageJournalFile);
    }
#endif
    return o.record;
}

// A page may take the journal before the session ends; the recorder marks how far it came.
void offerJournal([[maybe_unused]] RecordingBackend* recorder) {
#ifdef __EMSCRIPTEN__
    setPageJournalMark(recorder ? std::function<void()>([recorder] { recorder->markNow(); })
                                : std::function<void()>());
#endif
}

// A page keeps the game's files in the browser's storage, which takes each change as it comes.
void watchFiles([[maybe_unused]] FileChannels& files) {
#ifdef __EMSCRIPTEN__
    files.setChangeListener([](const fs::path&) { savePageFiles(); });
#endif
}

// The page shows how the game ended, below its last screen.
void reportEnd([[maybe_unused]] int status, [[maybe_unused]] std::string_view message) {
#ifdef __EMSCRIPTEN__
    endPageRun(status, utf8Message(message));
#endif
}

#ifdef __EMSCRIPTEN__
// A page hosts no session (it has no socket to listen on): this stands in for the native one.
struct SessionHost {
    void append(std::string_view) {}
    void end() {}
};
#endif

// The online session this run takes part in, if any: as its host, or as a peer that plays the
// host's journal as it comes.
struct Online {
    std::unique_ptr<SessionHost> host;
    std::unique_ptr<SessionPeer> peer;
    std::unique_ptr<Backend> layer;  // between the game's backend and the window
};

void sayOnline(const std::string& line) {
    printError(line);
}

// A window joins over ENet, a page over a WebSocket to the host's web port.
void joinSession(Online& online, const Options& o, const fs::path& content) {
    if (!isPeer(o)) return;
    const NetRole role = o.join ? NetRole::Player : NetRole::Watcher;
    const NetAddress& address = o.join ? *o.join : *o.watch;
#ifdef __EMSCRIPTEN__
    auto link = connectPageSocket(address);
#else
    auto link = connectEnet(address, o.join ? "--join" : "--watch");
#endif
    online.peer = std::make_unique<SessionPeer>(
        address, role, SessionPeer::Identity{KORVALIDY_VERSION, contentHash(content)}, sayOnline,
        std::move(link));
}

// The host's session sits between the recorder (which streams the journal to it) and the window.
Backend& hostSession([[maybe_unused]] Online& online, [[maybe_unused]] const Options& o,
                     [[maybe_unused]] const fs::path& content, Backend& window) {
#ifndef __EMSCRIPTEN__
    if (!o.host) return window;
    online.host = std::make_unique<SessionHost>(
        *o.host, SessionHost::Identity{KORVALIDY_VERSION, contentHash(content)}, sayOnline,
        SessionHost::WebListen{o.webPort, o.webOrigins});
    online.layer = std::make_unique<HostBackend>(window, *online.host);
    return *online.layer;
#else
    return window;
#endif
}

Backend* peerDisplay(Online& online, Backend* window) {
    if (!online.peer || !window) return window;
    online.layer = std::make_unique<PeerBackend>(*window, *online.peer);
    return online.layer.get();
}

// How a peer's run ended: the host's session was over (the journal's end reached, or the host
// said so), or the player closed their own window.
bool sessionOver(const Online& online, const ReplayBackend* replayer) {
    return online.peer && (online.peer->hostEnded() || (replayer && replayer->reachedTheEnd()));
}

int run(const Options& o, const char* argv0) {
    const fs::path content = contentDirectory(o, argv0);
    Online online;
    joinSession(online, o, content);
    std::optional<Journal> replay;
    if (o.replay) replay = loadJournal(*o.replay);
    if (replay && replay->cut) printError("replay: " + *replay->cut + "; replaying up to there");
    const Journal* played = online.peer ? &online.peer->journal() : replay ? &*replay : nullptr;
    ReplayDirectory replayDirectory;  // outlives everything that works in it
    const fs::path dir = workingDirectory(o, replayDirectory);

    // The journal's file outlives the recorder, which writes its last line when it goes.
    std::unique_ptr<std::FILE, FileCloser> journalFile;
    std::unique_ptr<Backend> host;
    HeadlessBackend* headless = nullptr;
    if (o.headless && !replay) {
        auto h =
            std::make_unique<HeadlessBackend>(o.clock.value_or(HeadlessBackend::kDefaultStart));
        // The other side of a session plays in real time.
        if (o.host || isPeer(o)) h->keepRealTime();
        headless = h.get();
        host = std::move(h);
    } else if (!o.headless) {
        host = makeHost(o, dir, argv0);
    }
    std::unique_ptr<Backend> journalLayer;
    ReplayBackend* replayer = nullptr;
    RecordingBackend* recorder = nullptr;
    int battle = o.battle;
    if (played) {
        auto r = std::make_unique<ReplayBackend>(*played, peerDisplay(online, host.get()), dir,
                                                 online.peer.get());
        replayer = r.get();
        journalLayer = std::move(r);
        battle = played->battle;
    } else if (const auto record = journalFileOf(o); record || o.host) {
        if (record) {
            journalFile.reset(std::fopen(record->c_str(), "wb"));
            if (!journalFile)
                throw FatalError("--record: cannot write " + record->string() + ": " +
                                 std::strerror(errno));
        }
        Journal head;
        head.gameVersion = KORVALIDY_VERSION;
        head.battle = o.battle;
        head.files = readChangeableFiles(FileChannels(dir));
        Backend& below = hostSession(online, o, content, *host);
        RecordingBackend::Output out{journalFile.get(), record ? record->string() : "", dir,
                                     [](const std::string& m) { printError(m); }};
        if (online.host) out.stream = [&online](std::string_view t) { online.host->append(t); };
        auto r = std::make_unique<RecordingBackend>(below, std::move(out), head);
        recorder = r.get();
        journalLayer = std::move(r);
    }
    Backend& backend = journalLayer ? *journalLayer : *host;

    auto services = std::make_unique<ScreenServices>(backend, dir);
    services->files().setContentDirectory(content);
    if (!played) watchFiles(services->files());
    offerJournal(recorder);
    if (played) restoreChangeableFiles(services->files(), played->files);
    auto game = std::make_unique<Game>(*services, StartOptions{battle});
    std::unique_ptr<ScriptInput> script;

    int status = 0;
    std::optional<std::string> fatal;
    try {
        // A headless run without a script has no input to wait for: it is an empty script,
        // which ends the run at the game's first poll instead of spinning for ever. A peer's
        // run ends with the session instead.
        if (headless && (o.script || !isPeer(o))) {
            // A peer's game files are in a temporary directory that goes when it ends: its
            // script's shots and dumps go where the player started it.
            const fs::path scriptDir = isPeer(o) ? fs::current_path() : dir;
            script = o.script ? std::make_unique<ScriptInput>(loadScript(*o.script), scriptDir,
                                                              o.script->string())
                              : std::make_unique<ScriptInput>(std::vector<ScriptCommand>{},
                                                              scriptDir, "(no script)");
            headless->setInput(script.get());
        }
        runGame(*game);
        if (replayer) replayer->finish(services->framebuffer());
    } catch (const QuitRequest&) {
        status = 0;
    } catch (const FatalError& e) {
        printError(e.what());
        status = kExitFatal;
        fatal = utf8Message(e.what());
        // A game that stops where the recorded one went on has departed, whatever stopped it.
        // A peer's journal goes on past the error only while the host plays on: its error (a
        // lost link, a refusal) says all there is.
        try {
            if (replayer && !online.peer) replayer->finish(services->framebuffer());
        } catch (const FatalError& departed) {
            printError(departed.what());
        }
    } catch (const std::exception& e) {
        printError(std::string("internal error: ") + e.what());
        status = kExitFatal;
        fatal = utf8Message(std::string("internal error: ") + e.what());
    }
    offerJournal(nullptr);
    if (recorder) recorder->finish(services->framebuffer());
    if (online.host) online.host->end();
    const bool over = !fatal && sessionOver(online, replayer);
    if (online.peer) online.peer->leave(fatal ? Departure::Kind::Failed : Departure::Kind::Left);
    const int dumpStatus = writeLastDumps(o, *services);
    HostView view{services->framebuffer(), services->textGrid(), services->keyboard(),
                  services->mouse()};
    if (fatal) backend.showFatalError(view, *fatal);
    if (over) {
        printError("the host ended the session");
        backend.showFatalError(view, "the host ended the session");
    }
    status = status != 0 ? status : dumpStatus;
    if (status == 0 && ((recorder && !recorder->complete()) || (replay && replay->cut)))
        status = kExitJournalIncomplete;
    // A peer's page says how the session ended: the host ended it, or the error.
    reportEnd(status, over ? std::string("the host ended the session") : fatal.value_or(""));
    return status;
}

}  // namespace

int main(int argc, char** argv) {
#ifndef __EMSCRIPTEN__
    // A file-size limit then fails the write that reaches it, which says so like a full disk,
    // instead of ending the program without a word; a page has no such limits.
    std::signal(SIGXFSZ, SIG_IGN);
#endif
    Options options;
    try {
        options = parseOptions(argc, argv, kInPage);
    } catch (const EarlyExit& e) {
        reportEnd(e.status, "");
        return e.status;
    } catch (const BadOptions& e) {
        printError(e.message + " (see --help)");
        reportEnd(kExitBadOptions, e.message + " (see --help)");
        return kExitBadOptions;
    }
    try {
        return run(options, argv[0]);
    } catch (const FatalError& e) {  // the window could not be opened
        printError(e.what());
        reportEnd(kExitFatal, e.what());
        return kExitFatal;
    } catch (const std::exception& e) {
        printError(std::string("internal error: ") + e.what());
        reportEnd(kExitFatal, std::string("internal error: ") + e.what());
        return kExitFatal;
    }
}
