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
#else
constexpr bool kInPage = false;
#endif

// Options that name the host's files, windows and scripts, which a page has none of.
bool meaninglessInPage(std::string_view option) {
    for (const char* o : {"--headless", "--script", "--dir", "--record", "--replay", "--keep-dir",
                          "--last-shot", "--fullscreen", "--scale", "--no-focus-hold"})
        if (option == o) return true;
    return false;
}

constexpr const char* kHelp =
    "Usage: korvalidy [OPTION]...\n"
    "A single-screen arcade space shooter.\n"
    "\n"
    "  --dir DIR          run in DIR: the game's files are read and written there\n"
    "                     (default: the current directory when it holds td.dat, else\n"
    "                     $XDG_DATA_HOME/korvalidy or ~/.local/share/korvalidy, made on\n"
    "                     first start; content it lacks comes from the installed game)\n"
    "  --fullscreen       start in fullscreen (Alt+Enter toggles it)\n"
    "  --scale N          start with the window N times 640x480 (1-16)\n"
    "  --battle N         go from start-up straight into battle N (1-5), fully armed\n"
    "  --mouse-speed N    window: the duel's mouse moves N pixels per pixel of motion\n"
    "                     (1-8; default 1, where a 1-pixel move back stops the ship)\n"
    "  --no-focus-hold    window: let the game's timer run on while the window is\n"
    "                     without focus (by default the game then stands still)\n"
    "  --headless         run without a window, on a virtual clock\n"
    "  --script FILE      headless input from FILE (implies --headless)\n"
    "  --clock SECONDS    headless: the virtual clock starts at SECONDS after midnight\n"
    "                     (0-86399.999; default 43200)\n"
    "  --last-text FILE   when the program ends, write the screen's text rows to FILE\n"
    "  --last-shot FILE   when the program ends, save the screen as a PNG picture to FILE\n"
    "  --record FILE      write a journal of the session to FILE (window or headless)\n"
    "  --replay FILE      play the journal FILE back: in a window at the recorded pace, or\n"
    "                     with --headless as fast as it goes; the game's files start as\n"
    "                     they were recorded, in --dir DIR or else a new temporary directory\n"
    "                     that is removed when the replay ends\n"
    "  --keep-dir         --replay without --dir: keep the temporary directory and name it\n"
    "  --help             show this help and exit\n"
    "  --version          show the version and exit\n"
    "\n"
    "Script lines: wait SECONDS | key NAME [COUNT] | down NAME | up NAME | type TEXT |\n"
    "mouse DX DY [BUTTONS] | shot FILE.png | text FILE | quit; # starts a comment line.\n"
    "Exit status: 0 when the game or the script ends, 1 on a fatal error (a replay that left\n"
    "its journal's path among them), 2 on bad options, 3 when the game ran but the journal\n"
    "is incomplete (--record could not write all of it, or --replay was given one cut short).\n";

struct Options {
    std::optional<fs::path> dir;
    bool headless = false;
    std::optional<fs::path> script;
    bool fullscreen = false;
    int scale = 0;
    int battle = 0;
    int mouseSpeed = 1;
    bool focusHold = true;
    std::optional<double> clock;
    std::optional<fs::path> lastText;
    std::optional<fs::path> lastShot;
    std::optional<fs::path> record;
    std::optional<fs::path> replay;
    bool keepDir = false;
};

struct BadOptions {
    std::string message;
};

struct EarlyExit {
    int status;
};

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

int wholeNumber(std::string_view option, std::string_view value, int min, int max) {
    int n = 0;
    const auto [end, ec] = std::from_chars(value.data(), value.data() + value.size(), n);
    if (value.empty() || ec != std::errc{} || end != value.data() + value.size() || n < min ||
        n > max)
        throw BadOptions{std::string(option) + " wants a whole number from " + std::to_string(min) +
                         " to " + std::to_string(max) + ", not '" + std::string(value) + "'"};
    return n;
}

double clockSeconds(std::string_view value) {
    const std::optional<double> parsed = parseDecimal(value);
    const double s = parsed.value_or(-1);
    if (!parsed || s < 0 || s >= HeadlessBackend::kSecondsPerDay)
        throw BadOptions{"--clock wants seconds after midnight from 0 to below 86400, not '" +
                         std::string(value) + "'"};
    return s;
}

Options parseOptions(int argc, char** argv) {
    Options o;
    std::vector<std::string_view> args(argv + 1, argv + argc);
    for (std::size_t i = 0; i < args.size(); ++i) {
        std::string_view arg = args[i];
        std::optional<std::string_view> inlineValue;
        if (const auto eq = arg.find('='); arg.starts_with("--") && eq != std::string_view::npos) {
            inlineValue = arg.substr(eq + 1);
            arg = arg.substr(0, eq);
        }
        const auto value = [&]() -> std::string_view {
            if (inlineValue) return *inlineValue;
            if (i + 1 >= args.size()) throw BadOptions{std::string(arg) + " needs a value"};
            return args[++i];
        };
        const auto flag = [&] {
            if (inlineValue) throw BadOptions{std::string(arg) + " takes no value"};
        };
        if (kInPage && meaninglessInPage(arg))
            throw BadOptions{std::string(arg) + " has no meaning in a web page"};
        if (arg == "--help") {
            flag();
            std::fputs(kHelp, stdout);
            throw EarlyExit{0};
        } else if (arg == "--version") {
            flag();
            std::puts("korvalidy " KORVALIDY_VERSION);
            throw EarlyExit{0};
        } else if (arg == "--dir") {
            o.dir = fs::path(value());
        } else if (arg == "--headless") {
            flag();
            o.headless = true;
        } else if (arg == "--script") {
            o.script = fs::path(value());
            o.headless = true;
        } else if (arg == "--fullscreen") {
            flag();
            o.fullscreen = true;
        } else if (arg == "--scale") {
            o.scale = wholeNumber(arg, value(), 1, 16);
        } else if (arg == "--battle") {
            o.battle = wholeNumber(arg, value(), 1, 5);
        } else if (arg == "--mouse-speed") {
            o.mouseSpeed = wholeNumber(arg, value(), 1, 8);
        } else if (arg == "--no-focus-hold") {
            flag();
            o.focusHold = false;
        } else if (arg == "--clock") {
            o.clock = clockSeconds(value());
        } else if (arg == "--last-text") {
            o.lastText = fs::path(value());
        } else if (arg == "--last-shot") {
            if (!pngWriterBuilt())
                throw BadOptions{"--last-shot: this build writes no PNG pictures"};
            o.lastShot = fs::path(value());
        } else if (arg == "--record") {
            o.record = fs::path(value());
        } else if (arg == "--replay") {
            o.replay = fs::path(value());
        } else if (arg == "--keep-dir") {
            flag();
            o.keepDir = true;
        } else {
            throw BadOptions{"unknown option '" + std::string(args[i]) + "'"};
        }
    }
    if (o.clock && !o.headless)
        throw BadOptions{"--clock sets the virtual clock of a headless run; add --headless"};
    if (o.replay && (o.record || o.script || o.battle || o.clock))
        throw BadOptions{
            "--replay takes its input, clock and start from the journal; it does not go with "
            "--record, --script, --battle or --clock"};
    if (o.keepDir && (!o.replay || o.dir))
        throw BadOptions{"--keep-dir keeps the temporary directory of a --replay without --dir"};
    if (o.dir)
        if (const auto problem = unusableDirectory(*o.dir)) throw BadOptions{"--dir: " + *problem};
    return o;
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
    return kPageDataDirectory;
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
    } else if (o.record) {
        journalFile.reset(std::fopen(o.record->c_str(), "wb"));
        if (!journalFile)
            throw FatalError("--record: cannot write " + o.record->string() + ": " +
                             std::strerror(errno));
        Journal head;
        head.gameVersion = KORVALIDY_VERSION;
        head.battle = o.battle;
        head.files = readChangeableFiles(FileChannels(dir));
        auto r = std::make_unique<RecordingBackend>(
            *host,
            RecordingBackend::Output{journalFile.get(), o.record->string(), dir,
                                     [](const std::string& m) { printError(m); }},
            head);
        recorder = r.get();
        journalLayer = std::move(r);
    }
    Backend& backend = journalLayer ? *journalLayer : *host;

    auto services = std::make_unique<ScreenServices>(backend, dir);
    services->files().setContentDirectory(content);
    watchFiles(services->files());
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
        options = parseOptions(argc, argv);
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
