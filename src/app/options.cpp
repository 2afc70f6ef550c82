#include "app/options.h"

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <vector>

#include "app/data_directory.h"
#include "hosts/headless/headless_backend.h"
#include "hosts/net/lobby/lobby_messages.h"
#include "hosts/net/lobby/session_code.h"
#include "hosts/shared/png_writer.h"
#include "platform/number_text.h"

namespace fs = std::filesystem;

namespace korv {
namespace {

int wholeNumber(const OptionValue& v, int min, int max) {
    const std::string_view option = v.option();
    const std::string_view value = v.take();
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

NetAddress netAddress(const OptionValue& v, bool listening) {
    std::string error;
    const std::string_view value = v.take();
    const auto address =
        listening ? parseListenAddress(value, error) : parsePeerAddress(value, error);
    if (!address) throw BadOptions{std::string(v.option()) + ": " + error};
    return *address;
}

// `LOBBY[:PORT]`, the lobby's own port unless given.
NetAddress lobbyAddress(const OptionValue& v) {
    std::string error;
    const std::string_view value = v.take();
    auto address = parsePeerAddress(value, error);
    if (!address) throw BadOptions{std::string(v.option()) + ": " + error};
    if (value.find(':') == std::string_view::npos) address->port = kUsualLobbyPort;
    return *address;
}

// "http://a:1,https://b": each as a browser sends it, without a path.
std::vector<std::string> originList(const OptionValue& v) {
    std::vector<std::string> origins;
    const std::string_view list = v.take();
    for (std::size_t at = 0; at <= list.size();) {
        const std::size_t comma = std::min(list.find(',', at), list.size());
        std::string origin(list.substr(at, comma - at));
        while (!origin.empty() && origin.back() == '/') origin.pop_back();
        const std::size_t scheme = origin.find("://");
        if (scheme == std::string::npos || scheme == 0 || scheme + 3 == origin.size() ||
            origin.find('/', scheme + 3) != std::string::npos)
            throw BadOptions{
                "--web-origins wants origins such as http://example.org:8000, "
                "comma-separated, not '" +
                std::string(list.substr(at, comma - at)) + "'"};
        origins.push_back(std::move(origin));
        at = comma + 1;
    }
    return origins;
}

// --lobby goes with what uses it; --join and --watch then hold a code, written in capitals.
void checkLobby(Options& o) {
    if (o.list && !o.lobby) throw BadOptions{"--list lists a lobby's sessions; add --lobby"};
    if (o.list && (o.host || isPeer(o) || o.replay))
        throw BadOptions{"--list goes alone with --lobby"};
    if (o.lobby && !(o.list || o.host || isPeer(o)))
        throw BadOptions{"--lobby goes with --host, --join CODE, --watch CODE or --list"};
    if (!joinsByCode(o)) return;
    NetAddress& session = o.join ? *o.join : *o.watch;
    const auto code = sessionCode(session.host);
    if (!code)
        throw BadOptions{std::string(o.join ? "--join" : "--watch") +
                         " with --lobby takes a session's code of six characters (such as "
                         "K7Q2MX), not '" +
                         session.host + "'"};
    session.host = *code;
}

// In the order --help lists them.
constexpr OptionRow kOptions[] = {
    {"--dir", "DIR",
     "run in DIR: the game's files are read and written there\n"
     "(default: the current directory when it holds td.dat, else\n"
     "$XDG_DATA_HOME/korvalidy or ~/.local/share/korvalidy, made on\n"
     "first start; content it lacks comes from the installed game)\n",
     false, [](Options& o, const OptionValue& v) { o.dir = fs::path(v.take()); }},
    {"--fullscreen", "", "start in fullscreen (Alt+Enter toggles it)\n", false,
     [](Options& o, const OptionValue&) { o.fullscreen = true; }},
    {"--scale", "N", "start with the window N times 640x480 (1-16)\n", false,
     [](Options& o, const OptionValue& v) { o.scale = wholeNumber(v, 1, 16); }},
    {"--battle", "N", "go from start-up straight into battle N (1-5), fully armed\n", true,
     [](Options& o, const OptionValue& v) { o.battle = wholeNumber(v, 1, 5); }},
    {"--mouse-speed", "N",
     "window: the duel's mouse moves N pixels per pixel of motion\n"
     "(1-8; default 1, where a 1-pixel move back stops the ship)\n",
     true, [](Options& o, const OptionValue& v) { o.mouseSpeed = wholeNumber(v, 1, 8); }},
    {"--pad-speed", "N",
     "the duel's second pad moves the mouse up to N x 60 pixels a\n"
     "second with its stick fully pushed (1-16; default 4)\n",
     true, [](Options& o, const OptionValue& v) { o.padSpeed = wholeNumber(v, 1, 16); }},
    {"--no-focus-hold", "",
     "window: let the game's timer run on while the window is\n"
     "without focus (by default the game then stands still)\n",
     false, [](Options& o, const OptionValue&) { o.focusHold = false; }},
    {"--headless", "", "run without a window, on a virtual clock\n", false,
     [](Options& o, const OptionValue&) { o.headless = true; }},
    {"--script", "FILE", "headless input from FILE (implies --headless)\n", false,
     [](Options& o, const OptionValue& v) {
         o.script = fs::path(v.take());
         o.headless = true;
     }},
    {"--clock", "SECONDS",
     "headless: the virtual clock starts at SECONDS after midnight\n"
     "(0-86399.999; default 43200)\n",
     true, [](Options& o, const OptionValue& v) { o.clock = clockSeconds(v.take()); }},
    {"--last-text", "FILE", "when the program ends, write the screen's text rows to FILE\n", true,
     [](Options& o, const OptionValue& v) { o.lastText = fs::path(v.take()); }},
    {"--last-shot", "FILE", "when the program ends, save the screen as a PNG picture to FILE\n",
     false,
     [](Options& o, const OptionValue& v) {
         if (!pngWriterBuilt()) throw BadOptions{"--last-shot: this build writes no PNG pictures"};
         o.lastShot = fs::path(v.take());
     }},
    {"--record", "FILE", "write a journal of the session to FILE (window or headless)\n", false,
     [](Options& o, const OptionValue& v) { o.record = fs::path(v.take()); }},
    {"--replay", "FILE",
     "play the journal FILE back: in a window at the recorded pace, or\n"
     "with --headless as fast as it goes; the game's files start as\n"
     "they were recorded, in --dir DIR or else a new temporary directory\n"
     "that is removed when the replay ends\n",
     // The page hands it the journal it fetched (?replay=URL) or the player picked.
     true, [](Options& o, const OptionValue& v) { o.replay = fs::path(v.take()); }},
    {"--host", "[ADDR:]PORT",
     "host an online session on PORT (31866 is the usual one; 0: any\n"
     "free port, named on stderr) of every address, or of ADDR only:\n"
     "the game runs here as usual, and a player who joins flies the\n"
     "duel's top ship with their mouse\n",
     false, [](Options& o, const OptionValue& v) { o.host = netAddress(v, true); }},
    {"--web-port", "PORT",
     "--host: also take page peers (the game's page in a browser) over\n"
     "a WebSocket on PORT of the same address (31867 is the usual one;\n"
     "0: any free port, named on stderr); off unless given\n",
     false,
     [](Options& o, const OptionValue& v) {
         o.webPort = static_cast<std::uint16_t>(wholeNumber(v, 0, 65535));
     }},
    {"--web-origins", "LIST",
     "--web-port: let in only pages from these origins, comma-separated\n"
     "(such as http://example.org:8000); by default a page from any\n",
     false, [](Options& o, const OptionValue& v) { o.webOrigins = originList(v); }},
    {"--no-port-mapping", "",
     "--host: ask no router to forward the session's ports (by default\n"
     "the home router is asked through NAT-PMP or UPnP, and the address\n"
     "peers on the internet join at is named on stderr)\n",
     false, [](Options& o, const OptionValue&) { o.noPortMapping = true; }},
    {"--join", "HOST[:PORT]",
     "join the session hosted at HOST (default port 31866) as its\n"
     "player: your mouse flies the top ship, the host's keys the bottom\n"
     "(a page joins at the host's --web-port)\n",
     true, [](Options& o, const OptionValue& v) { o.join = netAddress(v, false); }},
    {"--watch", "HOST[:PORT]", "watch the session hosted at HOST (default port 31866)\n", true,
     [](Options& o, const OptionValue& v) { o.watch = netAddress(v, false); }},
    {"--lobby", "LOBBY[:PORT]",
     "the lobby of online sessions at LOBBY (default port 31868): with\n"
     "--host, list the session there and print its code; with --join\n"
     "CODE or --watch CODE, find the session of that code there; with\n"
     "--list, print its open sessions\n",
     true, [](Options& o, const OptionValue& v) { o.lobby = lobbyAddress(v); }},
    {"--list", "",
     "--lobby: print the lobby's open sessions, one a line (code, seat\n"
     "free or taken, peers, version), and exit\n",
     false, [](Options& o, const OptionValue&) { o.list = true; }},
    {"--no-prediction", "",
     "--join: show the fights only as the host's journal confirms them,\n"
     "a round trip late (by default the top ship answers your mouse at\n"
     "once, in the fight run on ahead of the journal)\n",
     true, [](Options& o, const OptionValue&) { o.noPrediction = true; }},
    {"--online", "",
     "window: open the online panel at start, where a session is hosted,\n"
     "joined or watched without a terminal (F9 opens and closes it)\n",
     false, [](Options& o, const OptionValue&) { o.online = true; }},
    {"--keep-dir", "",
     "--replay, --join or --watch without --dir: keep the temporary\n"
     "directory of the game's files and name it\n",
     false, [](Options& o, const OptionValue&) { o.keepDir = true; }},
    {"--help", "", "show this help and exit\n", true,
     [](Options&, const OptionValue&) {
         std::fputs(helpText().c_str(), stdout);
         throw EarlyExit{0};
     }},
    {"--version", "", "show the version and exit\n", true,
     [](Options&, const OptionValue&) {
         std::puts("korvalidy " KORVALIDY_VERSION);
         throw EarlyExit{0};
     }},
};

constexpr std::string_view kUsage =
    "Usage: korvalidy [OPTION]...\n"
    "A single-screen arcade space shooter.\n"
    "\n";

constexpr std::string_view kAfterOptions =
    "\n"
    "Script lines: wait SECONDS | key NAME [COUNT] | down NAME | up NAME | type TEXT |\n"
    "mouse DX DY [BUTTONS] | shot FILE.png | text FILE | quit; # starts a comment line.\n"
    "Exit status: 0 when the game or the script ends, 1 on a fatal error (a replay that left\n"
    "its journal's path among them), 2 on bad options, 3 when the game ran but the journal\n"
    "is incomplete (--record could not write all of it, or --replay was given one cut short).\n"
    "A peer of an online session ends with 0 when the host ends it, 1 when the host refuses\n"
    "it, drops it or cannot be reached, or the two fall out of step.\n"
    "Gamepads: in menus the d-pad or left stick is Up/Down, A Enter, B and Back Escape; in a\n"
    "battle the d-pad or stick flies (Left/Right), stops (Down) and takes the next weapon (Up),\n"
    "A or the right trigger fires (Ctrl), X Y LB RB choose weapons 1-4, Start pauses (P), Back\n"
    "gives up (Escape). The HQ's and shop's digits and typed prompts need the keyboard. In the\n"
    "duel a second pad flies the top ship as the mouse: stick moves it, A or the right trigger\n"
    "fires, B or the left trigger takes the next weapon.\n";

// Help lines start in this column, wide enough for the longest option with its argument.
constexpr std::size_t kHelpColumn = 22;

const OptionRow* findOption(std::string_view name) {
    for (const OptionRow& row : kOptions)
        if (row.name == name) return &row;
    return nullptr;
}

// The value of "--name=VALUE", else the next argument, which it then uses up.
class ArgumentValue final : public OptionValue {
  public:
    ArgumentValue(std::string_view name, std::optional<std::string_view> inlineValue,
                  const std::vector<std::string_view>& args, std::size_t& i)
        : name_(name), inline_(inlineValue), args_(args), i_(i) {}
    std::string_view take() const override {
        if (inline_) return *inline_;
        if (i_ + 1 >= args_.size()) throw BadOptions{std::string(name_) + " needs a value"};
        return args_[++i_];
    }
    std::string_view option() const override { return name_; }

  private:
    std::string_view name_;
    std::optional<std::string_view> inline_;
    const std::vector<std::string_view>& args_;
    std::size_t& i_;
};

void checkCombinations(const Options& o) {
    if (o.clock && !o.headless)
        throw BadOptions{"--clock sets the virtual clock of a headless run; add --headless"};
    if (o.replay && (o.record || o.script || o.battle || o.clock))
        throw BadOptions{
            "--replay takes its input, clock and start from the journal; it does not go with "
            "--record, --script, --battle or --clock"};
    const bool peer = isPeer(o);
    if ((o.host ? 1 : 0) + (o.join ? 1 : 0) + (o.watch ? 1 : 0) + (o.replay ? 1 : 0) > 1)
        throw BadOptions{"--host, --join, --watch and --replay go one at a time"};
    if ((o.webPort || !o.webOrigins.empty()) && !o.host)
        throw BadOptions{"--web-port and --web-origins belong to a session's --host"};
    if (o.noPortMapping && !o.host)
        throw BadOptions{"--no-port-mapping belongs to a session's --host"};
    if (!o.webOrigins.empty() && !o.webPort)
        throw BadOptions{"--web-origins names the pages let in at --web-port; add it"};
    if (peer && (o.record || o.battle || o.clock || o.dir))
        throw BadOptions{
            "--join and --watch take the session from the host; they do not go with --record, "
            "--battle, --clock or --dir"};
    if (o.online && o.headless)
        throw BadOptions{
            "--online opens the window's online panel; it does not go with --headless"};
    if (o.noPrediction && !o.join) throw BadOptions{"--no-prediction belongs to a player's --join"};
    if (o.keepDir && (!(o.replay || peer) || o.dir))
        throw BadOptions{
            "--keep-dir keeps the temporary directory of a --replay, --join or --watch without "
            "--dir"};
    if (o.dir)
        if (const auto problem = unusableDirectory(*o.dir)) throw BadOptions{"--dir: " + *problem};
}

}  // namespace

std::span<const OptionRow> optionTable() {
    return kOptions;
}

std::string helpText() {
    std::string text(kUsage);
    for (const OptionRow& row : kOptions) {
        std::string label = "  " + std::string(row.name);
        if (!row.argument.empty()) label += " " + std::string(row.argument);
        for (std::string_view help = row.help; !help.empty();) {
            const std::size_t end = help.find('\n') + 1;
            label.resize(std::max(label.size() + 1, kHelpColumn), ' ');
            text += label + std::string(help.substr(0, end));
            label.clear();
            help.remove_prefix(end);
        }
    }
    return text + std::string(kAfterOptions);
}

namespace {

Options parse(const std::vector<std::string_view>& args, bool inPage) {
    Options o;
    for (std::size_t i = 0; i < args.size(); ++i) {
        std::string_view arg = args[i];
        std::optional<std::string_view> inlineValue;
        if (const auto eq = arg.find('='); arg.starts_with("--") && eq != std::string_view::npos) {
            inlineValue = arg.substr(eq + 1);
            arg = arg.substr(0, eq);
        }
        const OptionRow* row = findOption(arg);
        if (!row) throw BadOptions{"unknown option '" + std::string(args[i]) + "'"};
        if (inPage && !row->usedInPage)
            throw BadOptions{std::string(arg) + " has no meaning in a web page"};
        if (row->argument.empty() && inlineValue)
            throw BadOptions{std::string(arg) + " takes no value"};
        row->apply(o, ArgumentValue(arg, inlineValue, args, i));
    }
    checkCombinations(o);
    checkLobby(o);
    return o;
}

}  // namespace

Options parseOptions(int argc, char** argv, bool inPage) {
    return parse(std::vector<std::string_view>(argv + 1, argv + argc), inPage);
}

Options parseArguments(const std::vector<std::string>& arguments, bool inPage) {
    return parse(std::vector<std::string_view>(arguments.begin(), arguments.end()), inPage);
}

}  // namespace korv
