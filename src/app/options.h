// The program's options: one table names each of them, its argument, its help text and whether
// a page has use for it. The parser, --help and the tests that hold the README and the man page
// to it all read that table.

#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "hosts/net/protocol/net_address.h"

namespace korv {

struct Options {
    std::optional<std::filesystem::path> dir;
    bool headless = false;
    std::optional<std::filesystem::path> script;
    bool fullscreen = false;
    int scale = 0;
    int battle = 0;
    int mouseSpeed = 1;
    int padSpeed = 4;
    bool focusHold = true;
    std::optional<double> clock;
    std::optional<std::filesystem::path> lastText;
    std::optional<std::filesystem::path> lastShot;
    std::optional<std::filesystem::path> record;
    std::optional<std::filesystem::path> replay;
    bool keepDir = false;
    std::optional<NetAddress> host;        // --host: where to listen
    std::optional<std::uint16_t> webPort;  // --web-port: page peers' WebSocket port
    std::vector<std::string> webOrigins;   // --web-origins: the pages let in (none: any)
    bool noPortMapping = false;            // --no-port-mapping: ask no router to forward
    std::optional<NetAddress> join;        // --join: the session to fly the top ship in
    std::optional<NetAddress> watch;       // --watch: the session to watch
    bool noPrediction = false;             // --no-prediction: show a player only the journal
    // --lobby: where --host lists its session, and where --join and --watch find the session
    // of the code they then hold (as join->host, in capitals), or --list lists them.
    std::optional<NetAddress> lobby;
    bool list = false;    // --list: print the lobby's open sessions and exit
    bool online = false;  // --online: the window's online panel open at start
};

// A peer of an online session plays the host's journal as it comes.
inline bool isPeer(const Options& o) {
    return o.join || o.watch;
}

// A peer that finds its session by code at a lobby.
inline bool joinsByCode(const Options& o) {
    return isPeer(o) && o.lobby;
}

struct BadOptions {
    std::string message;
};

// --help and --version have printed what they print; the program ends with this status.
struct EarlyExit {
    int status;
};

// Hands an option its value, taken from "--name=VALUE" or from the next argument, only when
// the option asks for it (a check may refuse the option first).
class OptionValue {
  public:
    virtual std::string_view take() const = 0;
    virtual std::string_view option() const = 0;  // the option's name, for messages

  protected:
    ~OptionValue() = default;
};

struct OptionRow {
    std::string_view name;      // "--dir"
    std::string_view argument;  // "DIR"; empty for an option that takes no value
    std::string_view help;      // the lines --help prints beside it, each ended by '\n'
    bool usedInPage;            // false: a page has no files, window or script for it
    void (*apply)(Options&, const OptionValue&);
};

std::span<const OptionRow> optionTable();

// What --help prints.
std::string helpText();

// Throws BadOptions, or EarlyExit after --help or --version. In a page the options it has no
// use for are refused.
Options parseOptions(int argc, char** argv, bool inPage);
// The same for the arguments after the program's name (the online panel's session).
Options parseArguments(const std::vector<std::string>& arguments, bool inPage);

}  // namespace korv
