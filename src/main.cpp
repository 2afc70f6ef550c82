// The program's entry: reads the options, makes the backend (a window, a headless run with a
// script, or in the browser build the page), runs the game's screens and turns the way the
// run ended into an exit status.

#include <stdlib.h>

#include <cerrno>
#include <charconv>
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
#include "hosts/web/web_backend.h"
#else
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

fs::path workingDirectory(const Options& o, ReplayDirectory& replayDirectory) {
#ifdef __EMSCRIPTEN__
    // A replay in the page keeps out of the files the browser stores for the player.
    return o.replay ? makeReplayDirectory(replayDirectory, false) : fs::path(kPageDataDirectory);
#endif
    if (o.dir) return *o.dir;
    if (o.replay) return makeReplayDirectory(replayDirectory, o.keepDir);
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
    if (o.replay && !o.dir && fs::is_regular_file(fs::current_path() / "td.dat"))
        return fs::current_path();
    return findContentDirectory(programPath(argv0), KORVALIDY_CONTENT_FROM_BINARY);
#endif
}

// The window, or in the browser build the page.
std::unique_ptr<Backend> makeHost(const Options& o, [[maybe_unused]] const fs::path& dir,
                                  [[maybe_unused]] const char* argv0) {
#ifdef __EMSCRIPTEN__
    return makePageBackend(PageOptions{o.mouseSpeed});
#else
    const bool installed =
        !findContentDirectory(programPath(argv0), KORVALIDY_CONTENT_FROM_BINARY).empty();
    const fs::path shots = chooseScreenshotDirectory(installed, dir, currentPicturesEnvironment());
    // A replay keeps the recorded pace, which a held timer would not change: only the title
    // would claim a pause that is not there.
    return makeSdlBackend(
        WindowOptions{o.fullscreen, o.scale, shots, o.mouseSpeed, o.focusHold && !o.replay});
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

int run(const Options& o, const char* argv0) {
    std::optional<Journal> replay;
    if (o.replay) replay = loadJournal(*o.replay);
    if (replay && replay->cut) printError("replay: " + *replay->cut + "; replaying up to there");
    ReplayDirectory replayDirectory;  // outlives everything that works in it
    const fs::path dir = workingDirectory(o, replayDirectory);
    const fs::path content = contentDirectory(o, argv0);

    // The journal's file outlives the recorder, which writes its last line when it goes.
    std::unique_ptr<std::FILE, FileCloser> journalFile;
    std::unique_ptr<Backend> host;
    HeadlessBackend* headless = nullptr;
    if (o.headless && !replay) {
        auto h =
            std::make_unique<HeadlessBackend>(o.clock.value_or(HeadlessBackend::kDefaultStart));
        headless = h.get();
        host = std::move(h);
    } else if (!o.headless) {
        host = makeHost(o, dir, argv0);
    }
    std::unique_ptr<Backend> journalLayer;
    ReplayBackend* replayer = nullptr;
    RecordingBackend* recorder = nullptr;
    int battle = o.battle;
    if (replay) {
        auto r = std::make_unique<ReplayBackend>(*replay, host.get(), dir);
        replayer = r.get();
        journalLayer = std::move(r);
        battle = replay->battle;
    } else if (const auto record = journalFileOf(o)) {
        journalFile.reset(std::fopen(record->c_str(), "wb"));
        if (!journalFile)
            throw FatalError("--record: cannot write " + record->string() + ": " +
                             std::strerror(errno));
        Journal head;
        head.gameVersion = KORVALIDY_VERSION;
        head.battle = o.battle;
        head.files = readChangeableFiles(FileChannels(dir));
        auto r = std::make_unique<RecordingBackend>(
            *host,
            RecordingBackend::Output{journalFile.get(), record->string(), dir,
                                     [](const std::string& m) { printError(m); }},
            head);
        recorder = r.get();
        journalLayer = std::move(r);
    }
    Backend& backend = journalLayer ? *journalLayer : *host;

    auto services = std::make_unique<ScreenServices>(backend, dir);
    services->files().setContentDirectory(content);
    if (!replay) watchFiles(services->files());
    offerJournal(recorder);
    if (replay) restoreChangeableFiles(services->files(), replay->files);
    auto game = std::make_unique<Game>(*services, StartOptions{battle});
    std::unique_ptr<ScriptInput> script;

    int status = 0;
    std::optional<std::string> fatal;
    try {
        // A headless run without a script has no input to wait for: it is an empty script,
        // which ends the run at the game's first poll instead of spinning for ever.
        if (headless) {
            script = o.script ? std::make_unique<ScriptInput>(loadScript(*o.script), dir,
                                                              o.script->string())
                              : std::make_unique<ScriptInput>(std::vector<ScriptCommand>{}, dir,
                                                              "(no script)");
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
        try {
            if (replayer) replayer->finish(services->framebuffer());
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
    const int dumpStatus = writeLastDumps(o, *services);
    if (fatal) {
        HostView view{services->framebuffer(), services->textGrid(), services->keyboard(),
                      services->mouse()};
        backend.showFatalError(view, *fatal);
    }
    status = status != 0 ? status : dumpStatus;
    if (status == 0 && ((recorder && !recorder->complete()) || (replay && replay->cut)))
        status = kExitJournalIncomplete;
    reportEnd(status, fatal.value_or(""));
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
