// Feeds arbitrary bytes to the headless script parser as a script file. Whatever the bytes,
// it gives commands or a FatalError "s.txt:LINE: what is wrong", and:
// - every line that is neither blank nor a comment gives one command, in order, of the kind
//   its first word names, with values in their ranges (a wait of 0 to 86,400 seconds, a
//   count of 1 or more, buttons 0-3, a file name without blanks around it);
// - an error names the first bad line: the lines before it parse, and that line alone
//   fails as line 1.

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz_bench.h"
#include "hosts/headless/script.h"
#include "platform/fatal_error.h"

namespace {

using namespace korv;
using Kind = ScriptCommand::Kind;

// A script line as the parser numbers them: split at LF; `text` without the CR before it,
// `raw` as it stands in the source.
struct Line {
    std::string_view raw, text;
};
std::vector<Line> scriptLines(std::string_view source) {
    std::vector<Line> lines;
    while (!source.empty()) {
        const std::size_t end = source.find('\n');
        const std::string_view raw = source.substr(0, end);
        source.remove_prefix(end == std::string_view::npos ? source.size() : end + 1);
        std::string_view text = raw;
        if (!text.empty() && text.back() == '\r') text.remove_suffix(1);
        lines.push_back({raw, text});
    }
    return lines;
}

bool isBlank(char c) {
    return c == ' ' || c == '\t';
}

std::string_view firstWord(std::string_view line) {
    std::size_t i = 0;
    while (i < line.size() && isBlank(line[i])) ++i;
    std::size_t end = i;
    while (end < line.size() && !isBlank(line[end])) ++end;
    return line.substr(i, end - i);
}

const char* verbOf(Kind kind) {
    switch (kind) {
        case Kind::Wait:
            return "wait";
        case Kind::Key:
            return "key";
        case Kind::Down:
            return "down";
        case Kind::Up:
            return "up";
        case Kind::Type:
            return "type";
        case Kind::Mouse:
            return "mouse";
        case Kind::Shot:
            return "shot";
        case Kind::Text:
            return "text";
        case Kind::Quit:
            return "quit";
    }
    return "?";
}

// The 1-based line an error message names, or 0 when it names none.
int lineOfError(std::string_view message) {
    constexpr std::string_view kName = "s.txt:";
    if (message.substr(0, kName.size()) != kName) return 0;
    int line = 0;
    std::size_t i = kName.size();
    for (; i < message.size() && message[i] >= '0' && message[i] <= '9' && line < 1000000; ++i)
        line = line * 10 + (message[i] - '0');
    return message.substr(i, 2) == ": " ? line : 0;
}

void checkCommand(const ScriptCommand& c, std::string_view line) {
    KORV_FUZZ_EXPECT(firstWord(line) == verbOf(c.kind));
    switch (c.kind) {
        case Kind::Wait:
            KORV_FUZZ_EXPECT(std::isfinite(c.seconds) && c.seconds >= 0 && c.seconds <= 86400);
            break;
        case Kind::Key:
            KORV_FUZZ_EXPECT(c.count >= 1 && c.count <= 1000000);
            break;
        case Kind::Type:
            KORV_FUZZ_EXPECT(!c.text.empty());
            break;
        case Kind::Mouse:
            KORV_FUZZ_EXPECT(c.buttons >= 0 && c.buttons <= 3);
            break;
        case Kind::Shot:
        case Kind::Text:
            KORV_FUZZ_EXPECT(!c.text.empty() && !isBlank(c.text.front()) &&
                             !isBlank(c.text.back()));
            break;
        default:
            break;
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view source(reinterpret_cast<const char*>(data), size);
    const auto lines = scriptLines(source);
    std::vector<ScriptCommand> commands;
    try {
        commands = parseScript(source, "s.txt");
    } catch (const FatalError& e) {
        const int bad = lineOfError(e.what());
        KORV_FUZZ_EXPECT(bad >= 1 && bad <= static_cast<int>(lines.size()));
        std::string before;
        for (int i = 0; i + 1 < bad; ++i) before += std::string(lines[i].raw) + "\n";
        try {
            parseScript(before, "s.txt");
        } catch (const FatalError&) {
            KORV_FUZZ_EXPECT(!"a line before the one named is bad");
        }
        try {
            parseScript(std::string(lines[bad - 1].raw) + "\n", "s.txt");
        } catch (const FatalError& alone) {
            KORV_FUZZ_EXPECT(lineOfError(alone.what()) == 1);
            return 0;
        }
        KORV_FUZZ_EXPECT(!"the bad line parses on its own");
    }
    std::size_t next = 0;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const std::string_view word = firstWord(lines[i].text);
        if (word.empty() || word.front() == '#') continue;
        KORV_FUZZ_EXPECT(next < commands.size());
        KORV_FUZZ_EXPECT(commands[next].line == static_cast<int>(i) + 1);
        checkCommand(commands[next], lines[i].text);
        ++next;
    }
    KORV_FUZZ_EXPECT(next == commands.size());
    return 0;
}
