#include "app/run.h"

#include <cstdio>
#include <exception>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/error_print.h"
#include "app/exit_status.h"
#include "app/last_dumps.h"
#include "app/replay_directory.h"
#include "app/session_stack.h"
#include "app/signal_ending.h"
#include "hosts/headless/headless_backend.h"
#include "hosts/headless/script.h"
#include "hosts/journal/journal.h"
#include "hosts/journal/recording_backend.h"
#include "hosts/net/lobby/lobby_messages.h"
#include "platform/fatal_error.h"
#include "platform/screen_services.h"
#include "screens.h"
#include "state/game.h"

namespace korv {
namespace fs = std::filesystem;
namespace {

// stderr says it in English; the title and the page in Russian, with the English after it.
constexpr const char* kHostEnded = "the host ended the session";
constexpr const char* kHostEndedShown = "ведущий закончил игру (the host ended the session)";

// A fatal error as the title shows it: the message, in stderr's English, after the Russian
// word for what it is.
std::string shownError(const std::string& message) {
    return "ошибка: " + message;
}

// The backend at the bottom of the stack: the host's display, or a headless run's virtual
// clock. A headless replay has none: it shows nothing and keeps no pace.
std::unique_ptr<Backend> bottomBackend(const Options& o, const HostChoice& choice,
                                       const fs::path& dir, HeadlessBackend*& headless) {
    if (!o.headless) return choice.makeDisplay(o, dir);
    if (o.replay) return nullptr;
    auto h = std::make_unique<HeadlessBackend>(o.clock.value_or(HeadlessBackend::kDefaultStart));
    headless = h.get();
    return h;
}

// A peer's display is there before the session: it shows the join, and why it failed. A
// headless peer says it on stderr only, and its script starts once the game does.
std::optional<int> joinSession(const Options& o, const HostChoice& choice, SessionStack& stack,
                               Backend* display) {
    try {
        stack.join(o.headless ? nullptr : display);
        return std::nullopt;
    } catch (const SessionChange&) {
        throw;  // the online panel starts another session instead
    } catch (const QuitRequest&) {
        return 0;  // the window closed before the host answered
    } catch (const FatalError& e) {
        printError(e.what());
        stack.showJoinFailure(utf8Message(e.what()));
        reportEnd(choice, kExitFatal, e.what());
        return kExitFatal;
    }
}

// Mend: a replay or a peer in a temporary directory ended by SIGINT, SIGTERM or SIGHUP leaves
// no directory behind, and still ends by that signal
// (test: ReplayDirectory.EachEndingSignalRemovesIt).
//
// The run ends in order on the signal (signal_ending.h), which a replay's waits hear through
// the display and the game's polls on the stack's top. The handlers come once the display is
// there, so that a window's own still hear the signal.
std::unique_ptr<Backend> watchedDisplay(std::unique_ptr<Backend> display, bool watch) {
    if (!watch) return display;
    catchEndingSignals();
    return display ? std::make_unique<SignalWatch>(std::move(display)) : nullptr;
}

// A page may take the journal before the session ends; the recorder marks how far it came.
void offerJournalMark(const HostChoice& choice, RecordingBackend* recorder) {
    if (!choice.page || !choice.page->offerJournalMark) return;
    choice.page->offerJournalMark(recorder
                                      ? std::function<void()>([recorder] { recorder->markNow(); })
                                      : std::function<void()>());
}

// A headless run without a script has no input to wait for: it is an empty script, which
// ends the run at the game's first poll instead of spinning for ever. A peer's run ends with
// the session instead.
void giveScript(const Options& o, const fs::path& dir, HeadlessBackend* headless,
                std::unique_ptr<ScriptInput>& script) {
    if (!headless || (!o.script && isPeer(o))) return;
    // A peer's game files are in a temporary directory that goes when it ends: its script's
    // shots and dumps go where the player started it.
    const fs::path scriptDir = isPeer(o) ? fs::current_path() : dir;
    script =
        o.script
            ? std::make_unique<ScriptInput>(loadScript(*o.script), scriptDir, o.script->string())
            : std::make_unique<ScriptInput>(std::vector<ScriptCommand>{}, scriptDir, "(no script)");
    headless->setInput(script.get());
}

struct Played {
    int status = 0;
    std::optional<std::string> fatal;  // the error that ended the game (UTF-8)
    // The options of the session the online panel started, once this run has ended.
    std::optional<std::vector<std::string>> next;
};

// The game's screens until they end, or until an error ends them; the error is said on
// stderr.
Played play(const Options& o, const fs::path& dir, HeadlessBackend* headless,
            std::unique_ptr<ScriptInput>& script, SessionStack& stack, Game& game,
            ScreenServices& services) {
    Played played;
    try {
        giveScript(o, dir, headless, script);
        runGame(game);
        stack.finishReplay(services.framebuffer());
    } catch (const SessionChange& change) {
        played.next = change.arguments();
    } catch (const QuitRequest&) {
        played.status = 0;
    } catch (const FatalError& e) {
        printError(e.what());
        played.status = kExitFatal;
        played.fatal = utf8Message(e.what());
        // A game that stops where the recorded one went on has departed, whatever stopped it.
        // A peer's journal goes on past the error only while the host plays on: its error (a
        // lost link, a refusal) says all there is.
        try {
            if (!stack.joined()) stack.finishReplay(services.framebuffer());
        } catch (const FatalError& departed) {
            printError(departed.what());
        }
    } catch (const std::exception& e) {
        printError(std::string("internal error: ") + e.what());
        played.status = kExitFatal;
        played.fatal = utf8Message(std::string("internal error: ") + e.what());
    }
    return played;
}

}  // namespace

// --list: the lobby's sessions on stdout, one a line.
int listLobby(const Options& o, const HostChoice& choice) {
    if (!choice.listSessions) throw FatalError("--list: this program cannot ask a lobby");
    for (const ListedSession& s : choice.listSessions(*o.lobby))
        std::fputs((listedLine(s) + "\n").c_str(), stdout);
    std::fflush(stdout);
    return 0;
}

int run(const Options& o, const HostChoice& choice) {
    if (o.list) return listLobby(o, choice);
    const fs::path content = choice.contentDirectory(o);
    ReplayDirectory replayDirectory;  // outlives everything that works in it
    SessionStack stack(o, content, choice);
    const fs::path dir = choice.workingDirectory(o, replayDirectory);
    HeadlessBackend* headless = nullptr;
    const bool watch = replayDirectory.made();
    std::unique_ptr<Backend> display =
        watchedDisplay(bottomBackend(o, choice, dir, headless), watch);
    if (const std::optional<int> failed = joinSession(o, choice, stack, display.get()))
        return *failed;
    // The other side of a session plays in real time.
    if (headless && (o.host || isPeer(o))) headless->keepRealTime();
    Backend& stackTop = stack.build(std::move(display), dir);
    std::optional<SignalWatch> watchedTop;
    if (watch) watchedTop.emplace(stackTop);
    Backend& backend = watchedTop ? *watchedTop : stackTop;

    auto services = std::make_unique<ScreenServices>(backend, dir);
    services->files().setContentDirectory(content);
    if (!stack.played() && choice.page && choice.page->filesChanged)
        services->files().setChangeListener(choice.page->filesChanged);
    offerJournalMark(choice, stack.recorder());
    if (const Journal* played = stack.played())
        restoreChangeableFiles(services->files(), played->files);
    auto game = std::make_unique<Game>(*services, StartOptions{stack.battle()});
    stack.follow(*game);
    std::unique_ptr<ScriptInput> script;

    const Played played = play(o, dir, headless, script, stack, *game, *services);
    offerJournalMark(choice, nullptr);
    stack.finishRecording(services->framebuffer());
    const bool hostEnded = stack.leaveSession(played.fatal.has_value());
    const bool over = !played.fatal && hostEnded;
    const int dumpStatus = writeLastDumps(o, *services);
    HostView view{services->framebuffer(), services->textGrid(), services->keyboard(),
                  services->mouse()};
    if (played.fatal) {
        stack.showPeerEnd(false, *played.fatal);
        backend.showFatalError(view, shownError(*played.fatal));
    }
    if (over) {
        printError(kHostEnded);
        stack.showPeerEnd(true, kHostEnded);
        backend.showFatalError(view, kHostEndedShown);
    }
    int status = played.status != 0 ? played.status : dumpStatus;
    if (status == 0 && !stack.journalWhole()) status = kExitJournalIncomplete;
    // A peer's page says how the session ended: the host ended it, or the error.
    reportEnd(choice, status, over ? std::string(kHostEndedShown) : played.fatal.value_or(""));
    // Everything of this run is closed (the journal, the session, the window goes with the
    // stack): the program may start the next.
    if (played.next) throw SessionChange(*played.next);
    return status;
}

}  // namespace korv
