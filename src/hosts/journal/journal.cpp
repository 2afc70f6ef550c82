#include "hosts/journal/journal.h"

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <fstream>
#include <sstream>

#include "platform/fatal_error.h"
#include "platform/files.h"
#include "platform/shown_text.h"

namespace korv {
namespace {

constexpr std::string_view kMagic = "korvalidy journal";
constexpr std::string_view kHexDigits = "0123456789abcdef";

std::string hex(std::string_view bytes) {
    std::string out;
    out.reserve(bytes.size() * 2);
    // Unsigned, so that b >> 4 stays within 0 to 15 for bytes from 0x80 up.
    for (unsigned char b : bytes) {
        out += kHexDigits[b >> 4];
        out += kHexDigits[b & 15];
    }
    return out;
}

// "4d61" gives "Ma"; an odd length or a pair such as "4g", where parsing stops after one digit,
// gives nothing.
std::optional<std::string> unhex(std::string_view text) {
    if (text.size() % 2 != 0) return std::nullopt;
    std::string out;
    for (std::size_t i = 0; i < text.size(); i += 2) {
        unsigned value = 0;
        const auto [end, ec] = std::from_chars(text.data() + i, text.data() + i + 2, value, 16);
        if (ec != std::errc{} || end != text.data() + i + 2) return std::nullopt;
        out += static_cast<char>(value);
    }
    return out;
}

// The words are views into `line`. Runs of spaces count as one separator, and a tab does not
// separate.
std::vector<std::string_view> words(std::string_view line) {
    std::vector<std::string_view> out;
    std::size_t i = 0;
    while (i < line.size()) {
        while (i < line.size() && line[i] == ' ') ++i;
        const std::size_t start = i;
        while (i < line.size() && line[i] != ' ') ++i;
        if (i > start) out.push_back(line.substr(start, i - start));
    }
    return out;
}

// A piece of a journal quoted in a message: the journal may come from anywhere, a hostile
// host's stream too, and its bytes reach the terminal.
std::string shown(std::string_view text) {
    return shownText(text, 80);
}

std::optional<std::int64_t> integer(std::string_view text, int base = 10) {
    std::int64_t value = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value, base);
    if (text.empty() || ec != std::errc{} || end != text.data() + text.size()) return std::nullopt;
    return value;
}

}  // namespace

JournalReader::JournalReader(std::string name, JournalLimits limits)
    : name_(std::move(name)), limits_(limits) {}

void JournalReader::feed(std::string_view text) {
    // What waits holds no line end, so only the new piece is searched for one: a long line
    // that comes in many small pieces costs its length once, not once a piece.
    std::size_t from = pending_.size();
    pending_.append(text);
    std::size_t pos = 0;
    for (std::size_t end; (end = pending_.find('\n', from)) != std::string::npos;
         pos = from = end + 1) {
        ++line_;
        std::string_view line = std::string_view(pending_).substr(pos, end - pos);
        // A journal that went by mail, maybe more than once.
        while (line.ends_with('\r')) line.remove_suffix(1);
        readLine(line);
    }
    pending_.erase(0, pos);
    if (pending_.size() > limits_.longestLine) {
        ++line_;
        fail("a line longer than " + std::to_string(limits_.longestLine) + " bytes");
    }
}

// Call it once, last: the journal is moved out, leaving journal() with a moved-from one.
Journal JournalReader::finish() {
    if (line_ == 0 && pending_.empty())
        throw FatalError("replay: " + name_ + ": empty, not a journal");
    if (!pending_.empty()) {
        ++line_;
        return cutMidLine(pending_);
    }
    const auto& events = journal_.events;
    // Only q and e end a session; another last event, or none, means the recording stopped early.
    if (events.empty() || (events.back().kind != 'q' && events.back().kind != 'e'))
        journal_.cut =
            name_ + ": cut off after line " + std::to_string(line_) + ", before the session's end";
    return std::move(journal_);
}

void JournalReader::fail(const std::string& what) const {
    throw FatalError("replay: " + name_ + ":" + std::to_string(line_) + ": " + what);
}

// A recording that stopped in the middle of a line (a full disk, a crash) left it without
// its line end; what is there of it may read as another line, so it is left out.
Journal JournalReader::cutMidLine(std::string_view rest) {
    // finish() has counted the unfinished line, so 1 means no line was ever completed. "korva"
    // matches the start of the magic and is called cut off; "hello" is called not a journal.
    if (line_ == 1) {
        if (!std::string_view(kMagic).starts_with(rest.substr(0, kMagic.size())))
            fail("not a journal (no \"korvalidy journal\" line)");
        fail("cut off in its first line, nothing to replay");
    }
    journal_.cut = name_ + ":" + std::to_string(line_) + ": cut off in the middle of the line";
    return std::move(journal_);
}

std::int64_t JournalReader::number(std::string_view text, std::int64_t min, std::int64_t max,
                                   int base) const {
    const auto value = integer(text, base);
    if (!value || *value < min || *value > max)
        fail("'" + shown(text) + "' is not a number from " + std::to_string(min) + " to " +
             std::to_string(max));
    return *value;
}

std::uint64_t JournalReader::hash(std::string_view text) const {
    std::uint64_t value = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value, 16);
    if (text.size() != 16 || ec != std::errc{} || end != text.data() + text.size())
        fail("'" + shown(text) + "' is not a check of 16 hex digits");
    return value;
}

void JournalReader::readLine(std::string_view line) {
    const auto w = words(line);
    if (line_ == 1) return readVersion(line);
    if (w.empty()) return;
    if (w[0] == "game" && w.size() == 2) {
        journal_.gameVersion = std::string(w[1]);
    } else if (w[0] == "battle" && w.size() == 2) {
        journal_.battle = static_cast<int>(number(w[1], 0, 5));
    } else if (w[0] == "file" && w.size() == 3) {
        const auto bytes = unhex(w[2]);
        if (!bytes) fail("the bytes of " + shown(w[1]) + " are not hex digits");
        readFile(w[1], *bytes);
    } else if (w[0] == "file" && w.size() == 2) {  // an empty file
        readFile(w[1], std::string());
    } else if (w[0] == "nofile" && w.size() == 2) {
        readFile(w[1], std::nullopt);
    } else {
        readEvent(w);
    }
}

void JournalReader::readFile(std::string_view name, std::optional<std::string> bytes) {
    if (limits_.strictHead) {
        if (eventsBegan_) fail("a file line after the events began");
        const auto names = changeableFileNames();
        if (std::find(names.begin(), names.end(), name) == names.end())
            fail("a file line for '" + shown(name) + "', none of the game's changeable files");
        for (const auto& f : journal_.files)
            if (f.name == name) fail("a second file line for " + f.name);
    }
    journal_.files.push_back({std::string(name), std::move(bytes)});
}

void JournalReader::readVersion(std::string_view line) {
    const auto w = words(line);
    if (w.size() != 3 || w[0] != "korvalidy" || w[1] != "journal")
        fail("not a journal (no \"korvalidy journal\" line)");
    const auto version = integer(w[2]);
    if (!version || *version < kOldestJournalVersion || *version > kJournalVersion)
        fail("journal version " + shown(w[2]) + ", this program reads versions " +
             std::to_string(kOldestJournalVersion) + " to " + std::to_string(kJournalVersion));
}

void JournalReader::readEvent(const std::vector<std::string_view>& w) {
    if (w.size() < 2 || w[1].size() != 1) fail("unknown line '" + shown(w[0]) + "'");
    JournalEvent e;
    const auto gap = integer(w[0]);
    if (gap && *gap > limits_.longestTurnGap)
        fail(shown(w[0]) + " turns after the line before: a game never goes more than " +
             std::to_string(limits_.longestTurnGap) + " without one");
    e.turn = turn_ + number(w[0], 0, limits_.longestTurnGap);
    e.kind = w[1][0];
    const auto arguments = [&](std::size_t n) {
        if (w.size() != n + 2)
            fail("event '" + shown(w[1]) + "' wants " + std::to_string(n) + " values");
    };
    switch (e.kind) {
        case 't':
        case 'p':
            arguments(1);
            e.value = number(w[2], -2'000'000, 2'000'000);
            break;
        case 'k':
            arguments(1);
            e.value = number(w[2], 0, 255, 16);
            break;
        case 'x':
        case 's':
            arguments(1);
            e.value = number(w[2], 0, 255);
            break;
        case 'm':
            arguments(3);
            e.value = number(w[2], 0, 3);
            e.x = static_cast<int>(number(w[3], 0, 639));
            e.y = static_cast<int>(number(w[4], 0, 479));
            break;
        case 'c':
            arguments(1);
            e.hash = hash(w[2]);
            break;
        case 'q':
        case 'e':
            arguments(0);
            break;
        default:
            fail("unknown event '" + shown(w[1]) + "'");
    }
    turn_ = e.turn;
    eventsBegan_ = true;
    journal_.events.push_back(e);
}

std::vector<std::string> changeableFileNames() {
    std::vector<std::string> names = {"setup.ini", "topscore.rec"};
    for (char slot = '0'; slot <= '9'; ++slot) names.emplace_back(1, slot);
    return names;
}

std::vector<ChangeableFile> readChangeableFiles(const FileChannels& files) {
    std::vector<ChangeableFile> out;
    for (const std::string& name : changeableFileNames()) {
        ChangeableFile f{name, std::nullopt};
        std::error_code ec;
        const auto path = files.pathOf(name);
        // With ec an error does not throw; the file then counts as not there.
        if (std::filesystem::is_regular_file(path, ec)) {
            std::ifstream in(path, std::ios::binary);
            std::ostringstream bytes;
            // For an empty file this sets the fail bit on `bytes`, not on `in`, so the file is
            // kept as an empty string rather than taken for an error.
            bytes << in.rdbuf();
            if (!in) throw FatalError("journal: cannot read " + path.string());
            f.bytes = bytes.str();
        }
        out.push_back(std::move(f));
    }
    return out;
}

void restoreChangeableFiles(FileChannels& files, const std::vector<ChangeableFile>& wanted) {
    const auto names = changeableFileNames();
    // Goes by the fixed list, so other names in `wanted` are ignored; of two entries with one name
    // the last wins.
    for (const std::string& name : names) {
        const ChangeableFile* f = nullptr;
        for (const auto& w : wanted)
            if (w.name == name) f = &w;
        // A file the journal does not name was not there when the session began.
        if (f && f->bytes) {
            if (const auto error = files.rewriteFile(name, *f->bytes))
                throw FatalError("replay: " + *error);
        } else {
            files.remove(name);
        }
    }
}

std::string formatJournalHead(const Journal& journal) {
    std::string out = std::string(kMagic) + " " + std::to_string(kJournalVersion) + "\n";
    out += "game " + journal.gameVersion + "\n";
    out += "battle " + std::to_string(journal.battle) + "\n";
    // An empty file gets no third word, which readLine() reads back as empty and not as missing.
    for (const auto& f : journal.files)
        out += f.bytes ? "file " + f.name + (f.bytes->empty() ? "" : " " + hex(*f.bytes)) + "\n"
                       : "nofile " + f.name + "\n";
    return out;
}

// Turn 1500 after turn 1200 with kind t and value 2 gives "300 t 2".
std::string formatJournalEvent(const JournalEvent& e, std::int64_t previousTurn) {
    std::string out = std::to_string(e.turn - previousTurn) + " " + e.kind;
    switch (e.kind) {
        case 'k': {
            // Room for exactly a space, two digits and the NUL; the mask keeps it to two digits.
            char h[4];
            std::snprintf(h, sizeof h, " %02x", static_cast<unsigned>(e.value & 0xFF));
            out += h;
            break;
        }
        case 't':
        case 'p':
        case 'x':
        case 's':
            out += " " + std::to_string(e.value);
            break;
        case 'm':
            out += " " + std::to_string(e.value) + " " + std::to_string(e.x) + " " +
                   std::to_string(e.y);
            break;
        case 'c': {
            char h[20];
            std::snprintf(h, sizeof h, " %016llx", static_cast<unsigned long long>(e.hash));
            out += h;
            break;
        }
        default:
            break;
    }
    return out + "\n";
}

Journal parseJournal(std::string_view text, const std::string& name) {
    JournalReader reader(name);
    reader.feed(text);
    return reader.finish();
}

Journal loadJournal(const std::filesystem::path& file) {
    std::error_code ec;
    std::ifstream in(file, std::ios::binary);
    // Some platforms open a directory as a stream that reads as empty, which would be reported as
    // an empty journal.
    if (!in || std::filesystem::is_directory(file, ec))
        throw FatalError("replay: cannot read the journal " + file.string());
    std::ostringstream text;
    text << in.rdbuf();
    return parseJournal(text.str(), file.string());
}

}  // namespace korv
