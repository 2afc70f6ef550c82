// make_td: builds td.dat, the game's texts, from data/td.txt.
//
//     make_td td.txt td.dat
//
// td.txt is UTF-8 and laid out like td.dat itself: a key line, the block's lines, and the
// line "end " + key; outside the blocks, blank lines and '#' comments are dropped. td.dat
// gets the blocks in code page 866 with CR LF line ends. The build fails, naming the line,
// when a block of the game is missing or doubled, a line has a character code page 866
// lacks or is wider than the 77 columns from column 4 to 80, or a block needs more rows than
// its screen gives it: a text the game would cut or misprint never reaches the player.

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "common/text_block_rooms.h"
#include "platform/cp866.h"

namespace {

using korv::TextBlockRoom;

struct Block {
    const TextBlockRoom* room = nullptr;
    int keyLine = 0;
    std::vector<std::string> lines;  // CP866
};

class Builder {
  public:
    explicit Builder(std::string sourceName) : source_(std::move(sourceName)) {}

    void take(int lineNumber, std::string_view line);
    void finish(int lastLineNumber);

    const std::vector<Block>& blocks() const { return blocks_; }
    int errorCount() const { return errors_; }

  private:
    void error(int lineNumber, const std::string& message);
    void startBlock(int lineNumber, std::string_view line);
    void addLine(int lineNumber, std::string_view line);
    void endBlock(int lineNumber);
    void missingEnd(int lineNumber, const std::string& where);
    // The CP866 form of a UTF-8 line, or nothing (with the error reported) when it has none.
    bool toCp866(int lineNumber, std::string_view utf8, std::string& out);

    std::string source_;
    std::vector<Block> blocks_;
    std::map<std::string_view, int> seen_;  // key -> line of its key line
    bool inBlock_ = false;
    int errors_ = 0;
};

std::string inQuotes(std::string_view text) {
    return "\"" + std::string(text) + "\"";
}

std::string codePointName(char32_t cp) {
    char hex[16];
    std::snprintf(hex, sizeof hex, "U+%04X", static_cast<unsigned>(cp));
    std::string name = hex;
    if (cp >= 0x20 && cp != 0xFFFD) {
        name += " (";
        korv::appendUtf8(name, cp);
        name += ")";
    }
    return name;
}

void Builder::error(int lineNumber, const std::string& message) {
    std::cerr << source_ << ":" << lineNumber << ": " << message << "\n";
    ++errors_;
}

void Builder::take(int lineNumber, std::string_view line) {
    if (inBlock_) {
        if (line == "end " + std::string(blocks_.back().room->key)) {
            endBlock(lineNumber);
            return;
        }
        // The game finds a block by the first line equal to its key, so a key line here
        // would be taken for that block's start: most likely this block lost its end line.
        // Go on with the new block so that one fault gives one message.
        const TextBlockRoom* other = korv::findTextBlockRoom(line);
        if (other == nullptr) {
            addLine(lineNumber, line);
            return;
        }
        missingEnd(lineNumber, "before the key line of " + inQuotes(other->key));
        inBlock_ = false;
    }
    if (line.empty() || line.front() == '#') return;
    startBlock(lineNumber, line);
}

void Builder::missingEnd(int lineNumber, const std::string& where) {
    const Block& block = blocks_.back();
    const std::string key(block.room->key);
    error(lineNumber, "block " + inQuotes(key) + " (line " + std::to_string(block.keyLine) +
                          ") has no end line " + inQuotes("end " + key) + " " + where);
}

void Builder::startBlock(int lineNumber, std::string_view line) {
    const TextBlockRoom* room = korv::findTextBlockRoom(line);
    if (room == nullptr) {
        if (line.starts_with("end "))
            error(lineNumber, "end line " + inQuotes(line) + " without its block");
        else
            error(lineNumber, inQuotes(line) + " is not a text block key of the game");
        return;  // stay outside: the lines up to the next key are reported one by one
    }
    if (const auto it = seen_.find(room->key); it != seen_.end())
        error(lineNumber, "block " + inQuotes(room->key) + " again (first on line " +
                              std::to_string(it->second) + ")");
    else
        seen_.emplace(room->key, lineNumber);
    blocks_.push_back(Block{room, lineNumber, {}});
    inBlock_ = true;
}

void Builder::addLine(int lineNumber, std::string_view line) {
    Block& block = blocks_.back();
    std::string cp866;
    if (!toCp866(lineNumber, line, cp866)) cp866.clear();
    if (static_cast<int>(cp866.size()) > korv::kTextBlockWidth)
        error(lineNumber, "line of " + std::to_string(cp866.size()) +
                              " characters; from column 4 only " +
                              std::to_string(korv::kTextBlockWidth) + " fit");
    block.lines.push_back(std::move(cp866));
}

void Builder::endBlock(int lineNumber) {
    const Block& block = blocks_.back();
    const TextBlockRoom& room = *block.room;
    const int lines = static_cast<int>(block.lines.size());
    const int roomLines = room.lastRow - room.firstRow + 1;
    if (lines > roomLines)
        error(lineNumber, "block " + inQuotes(room.key) + " has " + std::to_string(lines) +
                              " lines; its screen gives it rows " + std::to_string(room.firstRow) +
                              "-" + std::to_string(room.lastRow) + ", " +
                              std::to_string(roomLines) + " lines");
    inBlock_ = false;
}

bool Builder::toCp866(int lineNumber, std::string_view utf8, std::string& out) {
    bool ok = true;
    for (std::size_t i = 0; i < utf8.size();) {
        const std::size_t start = i;
        const char32_t cp = korv::decodeUtf8(utf8, i);
        const bool malformed = cp == 0xFFFD && utf8.substr(start, i - start) != "\xEF\xBF\xBD";
        const int byte = korv::unicodeToCp866(cp);
        if (malformed) {
            error(lineNumber, "bytes that are not UTF-8 at column " + std::to_string(start + 1));
            ok = false;
        } else if (cp < 0x20 || cp == 0x7F) {
            error(lineNumber, "control character " + codePointName(cp) + " (a tab?)");
            ok = false;
        } else if (byte < 0) {
            error(lineNumber, "character " + codePointName(cp) + " has no code page 866 form");
            ok = false;
        } else {
            out += static_cast<char>(byte);
        }
    }
    return ok;
}

void Builder::finish(int lastLineNumber) {
    if (inBlock_) {
        missingEnd(lastLineNumber, "before the end of the file");
        inBlock_ = false;
    }
    for (const TextBlockRoom& room : korv::kTextBlockRooms)
        if (!seen_.contains(room.key))
            error(lastLineNumber, "block " + inQuotes(room.key) + " is missing");
}

std::string render(const std::vector<Block>& blocks) {
    std::string out;
    for (const Block& block : blocks) {
        out.append(block.room->key).append("\r\n");
        for (const std::string& line : block.lines) out.append(line).append("\r\n");
        out.append("end ").append(block.room->key).append("\r\n");
    }
    return out;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::cerr << "usage: make_td td.txt td.dat\n";
        return 2;
    }
    const std::filesystem::path sourcePath = argv[1];
    const std::filesystem::path targetPath = argv[2];

    std::ifstream in(sourcePath, std::ios::binary);
    if (!in) {
        std::cerr << "make_td: cannot read " << sourcePath.string() << "\n";
        return 1;
    }
    std::stringstream buffer;
    buffer << in.rdbuf();
    std::string text = buffer.str();
    if (text.starts_with("\xEF\xBB\xBF")) text.erase(0, 3);

    Builder builder(sourcePath.string());
    int lineNumber = 0;
    for (std::size_t pos = 0; pos < text.size();) {
        std::size_t end = text.find('\n', pos);
        if (end == std::string::npos) end = text.size();
        std::string_view line(text.data() + pos, end - pos);
        if (line.ends_with('\r')) line.remove_suffix(1);
        builder.take(++lineNumber, line);
        pos = end + 1;
    }
    builder.finish(lineNumber);

    if (builder.errorCount() > 0) {
        std::cerr << "make_td: " << builder.errorCount() << " error(s) in " << sourcePath.string()
                  << "; td.dat not written\n";
        std::error_code ignored;
        std::filesystem::remove(targetPath, ignored);
        return 1;
    }

    // Write beside the target and rename, so a failed write never leaves half a td.dat.
    const std::filesystem::path partPath = targetPath.string() + ".part";
    {
        std::ofstream out(partPath, std::ios::binary | std::ios::trunc);
        const std::string bytes = render(builder.blocks());
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        if (!out.flush()) {
            std::cerr << "make_td: cannot write " << partPath.string() << "\n";
            return 1;
        }
    }
    std::error_code failed;
    std::filesystem::rename(partPath, targetPath, failed);
    if (failed) {
        std::cerr << "make_td: cannot write " << targetPath.string() << ": " << failed.message()
                  << "\n";
        return 1;
    }
    return 0;
}
