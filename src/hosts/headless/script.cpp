/*
 * Parses a headless script into a list of commands and plays that list back against the keyboard,
 * mouse and screen. parseScript() cuts the source into lines and gives each command line to a
 * LineParser, which eats it from the front and throws a FatalError with the script's name and line
 * on bad input, so playback can rely on the ranges checked here. During the run deliver() is
 * called once a turn and runs step() until a step uses the turn up. index_ and substep_ remember
 * the place between calls, and readyAt_ holds everything back during a wait.
 */
#include "hosts/headless/script.h"

#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstring>

#include "hosts/shared/screen_dumps.h"
#include "platform/cp866.h"
#include "platform/fatal_error.h"
#include "platform/number_text.h"

namespace korv {

namespace {

using Kind = ScriptCommand::Kind;

// The cast drops the decimals std::to_string would print for a double: 86400, not 86400.000000.
std::string formatWait() {
    return std::to_string(static_cast<long>(kLongestWait));
}

// Holds a view of the unread rest of the line; each parsing method takes its part off the front,
// so the order of calls is the order of the arguments. The text must outlive the parser and the
// words it returns.
class LineParser {
  public:
    LineParser(std::string_view rest, const std::string& scriptName, int line)
        : rest_(rest), where_(scriptName + ":" + std::to_string(line) + ": ") {}

    [[noreturn]] void fail(const std::string& what) const { throw FatalError(where_ + what); }

    // The next blank-separated word, "" at the end of the line.
    std::string_view word() {
        skipBlanks();
        std::size_t end = 0;
        while (end < rest_.size() && !isBlank(rest_[end])) ++end;
        std::string_view w = rest_.substr(0, end);
        rest_.remove_prefix(end);
        return w;
    }
    // Everything after the command word, less the one blank that separates them.
    std::string_view remainder() {
        // Only one blank goes, so "type" followed by three blanks and x types two blanks and x.
        if (!rest_.empty() && isBlank(rest_.front())) rest_.remove_prefix(1);
        std::string_view r = rest_;
        rest_ = {};
        return r;
    }
    void expectEnd() {
        if (!word().empty()) fail("unexpected text after the command");
    }

    // A day at most: a typo such as "wait 1e9" would otherwise hang the run that plays it.
    double seconds() {
        const std::string_view w = word();
        const std::optional<double> parsed = parseDecimal(w);
        const double value = parsed.value_or(-1);
        if (!parsed || value < 0 || value > kLongestWait)
            fail("wait needs a number of seconds from 0 to " + formatWait() + ", not '" +
                 std::string(w) + "'");
        return value;
    }
    int integer(const char* what, int min, int max, bool optional, int fallback) {
        const std::string_view w = word();
        // The fallback stands in for a missing word only; a bad one still fails.
        if (w.empty() && optional) return fallback;
        int value = 0;
        const auto [end, ec] = std::from_chars(w.data(), w.data() + w.size(), value);
        // from_chars stops at the first character it cannot use, so the end check refuses "3x";
        // overflow comes back in ec.
        if (w.empty() || ec != std::errc{} || end != w.data() + w.size() || value < min ||
            value > max)
            fail(std::string(what) + " must be a whole number from " + std::to_string(min) +
                 " to " + std::to_string(max) + ", not '" + std::string(w) + "'");
        return value;
    }
    KeyStroke key() {
        const std::string_view w = word();
        if (w.empty()) fail("a key name is missing");
        const auto key = keyByName(w);
        if (!key) fail("unknown key name '" + std::string(w) + "'");
        return *key;
    }
    std::string fileName() {
        std::string_view r = remainder();
        while (!r.empty() && isBlank(r.back())) r.remove_suffix(1);
        while (!r.empty() && isBlank(r.front())) r.remove_prefix(1);
        if (r.empty()) fail("a file name is missing");
        return std::string(r);
    }
    std::string typedText() {
        const std::string_view r = remainder();
        // step() reads text[0] before it checks the length, so no empty text may pass.
        if (r.empty()) fail("type needs some text");
        std::string out;
        // One CP866 byte per decoded character, so step() can type the result byte by byte.
        for (std::size_t i = 0; i < r.size();) {
            const int code = unicodeToCp866(decodeUtf8(r, i));
            if (code < 0) fail("type: a character outside code page 866");
            out.push_back(static_cast<char>(code));
        }
        return out;
    }

  private:
    static bool isBlank(char c) { return c == ' ' || c == '\t'; }
    void skipBlanks() {
        while (!rest_.empty() && isBlank(rest_.front())) rest_.remove_prefix(1);
    }

    std::string_view rest_;
    std::string where_;
};

ScriptCommand parseLine(std::string_view text, const std::string& scriptName, int line) {
    LineParser p(text, scriptName, line);
    ScriptCommand c;
    c.line = line;
    const std::string_view verb = p.word();
    if (verb == "wait") {
        c.kind = Kind::Wait;
        c.seconds = p.seconds();
    } else if (verb == "key") {
        c.kind = Kind::Key;
        c.key = p.key();
        // At least 1: step() compares after counting up, so a count of 0 would never match and the
        // key would go on repeating. Twice the maximum still fits an int.
        c.count = p.integer("the count", 1, 1000000, true, 1);
    } else if (verb == "down" || verb == "up") {
        c.kind = verb == "down" ? Kind::Down : Kind::Up;
        c.key = p.key();
    } else if (verb == "type") {
        c.kind = Kind::Type;
        c.text = p.typedText();
        // typedText() has taken the whole line, so nothing is left for expectEnd().
        return c;
    } else if (verb == "mouse") {
        c.kind = Kind::Mouse;
        c.dx = p.integer("DX", -100000, 100000, false, 0);
        c.dy = p.integer("DY", -100000, 100000, false, 0);
        c.buttons = p.integer("BUTTONS", 0, 3, true, 0);
    } else if (verb == "shot" || verb == "text") {
        c.kind = verb == "shot" ? Kind::Shot : Kind::Text;
        c.text = p.fileName();
        return c;
    } else if (verb == "quit") {
        c.kind = Kind::Quit;
    } else {
        p.fail("unknown command '" + std::string(verb) + "'");
    }
    p.expectEnd();
    return c;
}

}  // namespace

std::vector<ScriptCommand> parseScript(std::string_view source, const std::string& scriptName) {
    std::vector<ScriptCommand> commands;
    int line = 0;
    while (!source.empty()) {
        ++line;
        std::size_t end = source.find('\n');
        std::string_view text = source.substr(0, end);
        // Without the npos case, end + 1 would wrap to 0 and a last line without a line end would
        // loop forever.
        source.remove_prefix(end == std::string_view::npos ? source.size() : end + 1);
        if (!text.empty() && text.back() == '\r') text.remove_suffix(1);
        const std::size_t first = text.find_first_not_of(" \t");
        // Skipped lines have been counted already, so error messages give the line as an editor
        // shows it.
        if (first == std::string_view::npos || text[first] == '#') continue;
        commands.push_back(parseLine(text.substr(first), scriptName, line));
    }
    return commands;
}

std::vector<ScriptCommand> loadScript(const std::filesystem::path& file) {
    // A stream would read a directory as an empty script, which plays as a run that ends at
    // once with success; every failed read must name the file instead.
    const auto cannotRead = [&](int error) {
        return FatalError("cannot read the script " + file.string() + ": " + std::strerror(error));
    };
    std::FILE* in = std::fopen(file.c_str(), "rb");
    if (!in) throw cannotRead(errno);
    std::string text;
    char buffer[4096];
    for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, in)) > 0;) text.append(buffer, n);
    // Saved before fclose(), which may change errno.
    const int error = std::ferror(in) ? errno : 0;
    std::fclose(in);
    if (error) throw cannotRead(error);
    return parseScript(text, file.string());
}

ScriptInput::ScriptInput(std::vector<ScriptCommand> commands,
                         std::filesystem::path workingDirectory, std::string scriptName)
    : commands_(std::move(commands)),
      dir_(std::move(workingDirectory)),
      scriptName_(std::move(scriptName)) {}

// Steps that return false cost no turn: with "shot a.png" before "key a", the file is written and
// the key pressed in one call.
void ScriptInput::deliver(double now, HostView& view) {
    if (now < readyAt_) return;
    // Tested after the wait, so a final wait runs out first, and before the loop, so the turn of
    // the last command is completed before the run ends.
    if (index_ == commands_.size()) throw QuitRequest();
    while (index_ < commands_.size())
        if (step(now, view)) return;
}

void ScriptInput::finishCommand() {
    ++index_;
    substep_ = 0;
}

bool ScriptInput::step(double now, HostView& view) {
    const ScriptCommand& c = commands_[index_];
    switch (c.kind) {
        case Kind::Wait:
            // Counts from the turn that reads the command: at 43200.25, a wait of 0.5 ends on the
            // first turn at or after 43200.75.
            readyAt_ = now + c.seconds;
            finishCommand();
            // "wait 0" lets the next command run in this same turn.
            return c.seconds > 0;
        case Kind::Key:
            // Press and release on turns of their own, so a reader of the scan code latch
            // can see the press before the release replaces it.
            if (substep_ % 2 == 0) {
                view.keyboard.press(c.key.scanCode, c.key.typed);
            } else {
                view.keyboard.release(c.key.scanCode);
            }
            // A count of 2 takes four turns: press, release, press, release.
            if (++substep_ == 2 * c.count) finishCommand();
            return true;
        case Kind::Down:
            view.keyboard.press(c.key.scanCode, c.key.typed);
            finishCommand();
            return true;
        case Kind::Up:
            view.keyboard.release(c.key.scanCode);
            finishCommand();
            return true;
        case Kind::Type:
            view.keyboard.type(c.text[substep_]);
            if (++substep_ == static_cast<int>(c.text.size())) finishCommand();
            return true;
        case Kind::Mouse:
            view.mouse.moveBy(c.dx, c.dy);
            view.mouse.setButtons(c.buttons);
            finishCommand();
            return true;
        case Kind::Shot:
        case Kind::Text:
            writeFile(c, view);
            finishCommand();
            return false;
        case Kind::Quit:
            throw QuitRequest();
    }
    return true;
}

// The savers are given only the path, so a FatalError from them gets the script's name and line
// added on its way out.
void ScriptInput::writeFile(const ScriptCommand& c, HostView& view) const {
    // The script is UTF-8, whatever the locale says.
    const std::filesystem::path path = dir_ / std::u8string(c.text.begin(), c.text.end());
    try {
        if (c.kind == Kind::Shot) {
            saveScreenshot(view.screen, path);
        } else {
            saveTextDump(view.text, path);
        }
    } catch (const FatalError& e) {
        throw FatalError(scriptName_ + ":" + std::to_string(c.line) + ": " + e.what());
    }
}

}  // namespace korv
