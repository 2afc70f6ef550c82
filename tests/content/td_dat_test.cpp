// The built td.dat as the game reads it: every block of the game once, with its end line, in
// code page 866 with CR LF, each line inside columns 4-80 and each block inside the rows its
// screen gives it. The words must also agree with the game's rules where they name numbers.

#include <gtest/gtest.h>

#include <cctype>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "common/text_block_rooms.h"
#include "platform/cp866.h"

namespace korv::test {
namespace {

std::string readBuiltTdDat() {
    const std::filesystem::path path = std::filesystem::path(KORVALIDY_GAME_DIR) / "td.dat";
    std::ifstream in(path, std::ios::binary);
    EXPECT_TRUE(in) << "missing " << path;
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The lines of the file without their CR LF; checks that every line has one.
std::vector<std::string> splitCrLf(const std::string& bytes) {
    std::vector<std::string> lines;
    std::size_t pos = 0;
    while (pos < bytes.size()) {
        const std::size_t end = bytes.find("\r\n", pos);
        if (end == std::string::npos) {
            ADD_FAILURE() << "the last line has no CR LF";
            break;
        }
        lines.push_back(bytes.substr(pos, end - pos));
        pos = end + 2;
    }
    return lines;
}

struct ParsedBlock {
    std::vector<std::string> lines;
    int count = 0;  // how often the key line appears
};

class TdDatTest : public ::testing::Test {
  protected:
    TdDatTest() : bytes_(readBuiltTdDat()), lines_(splitCrLf(bytes_)) {
        for (std::size_t i = 0; i < lines_.size();) {
            const std::string& key = lines_[i++];
            ParsedBlock& block = blocks_[key];
            ++block.count;
            const std::string end = "end " + key;
            while (i < lines_.size() && lines_[i] != end) block.lines.push_back(lines_[i++]);
            if (i == lines_.size()) ADD_FAILURE() << "block \"" << key << "\" has no end line";
            ++i;
        }
    }
    const std::vector<std::string>& blockLines(std::string_view key) {
        return blocks_[std::string(key)].lines;
    }

    std::string bytes_;
    std::vector<std::string> lines_;
    std::map<std::string, ParsedBlock> blocks_;
};

TEST_F(TdDatTest, HoldsEveryBlockOfTheGameOnceAndNothingElse) {
    for (const TextBlockRoom& room : kTextBlockRooms) {
        const auto it = blocks_.find(std::string(room.key));
        ASSERT_NE(it, blocks_.end()) << "missing block \"" << room.key << "\"";
        EXPECT_EQ(it->second.count, 1) << room.key;
        EXPECT_FALSE(it->second.lines.empty()) << "block \"" << room.key << "\" is empty";
    }
    for (const auto& [key, block] : blocks_)
        EXPECT_NE(findTextBlockRoom(key), nullptr) << "a block the game never shows: " << key;
}

TEST_F(TdDatTest, IsCodePage866TextWithCrLfLineEnds) {
    ASSERT_FALSE(bytes_.empty());
    for (std::size_t i = 0; i < bytes_.size(); ++i) {
        const auto b = static_cast<unsigned char>(bytes_[i]);
        if (b == '\r' || b == '\n') {
            const bool pairs = b == '\r' ? i + 1 < bytes_.size() && bytes_[i + 1] == '\n'
                                         : i > 0 && bytes_[i - 1] == '\r';
            EXPECT_TRUE(pairs) << "a lone " << (b == '\r' ? "CR" : "LF") << " at byte " << i;
            continue;
        }
        // The texts are prose: ASCII, Cyrillic letters and a few signs. The pseudo-graphics
        // codes 0xB0-0xDF hold the lead bytes of Cyrillic UTF-8 (0xD0, 0xD1), so one of them
        // here means text that escaped the conversion.
        const bool ascii = b >= 0x20 && b < 0x7F;
        const bool letterOrSign = (b >= 0x80 && b <= 0xAF) || (b >= 0xE0 && b <= 0xFE);
        EXPECT_TRUE(ascii || letterOrSign)
            << "byte 0x" << std::hex << int{b} << " at " << std::dec << i << ": "
            << (b >= 0xB0 && b <= 0xDF ? "stray UTF-8?" : "a control character");
    }
}

TEST_F(TdDatTest, EveryBlockFitsItsColumnsAndRows) {
    for (const TextBlockRoom& room : kTextBlockRooms) {
        const std::vector<std::string>& lines = blockLines(room.key);
        const int lastRow = room.firstRow + static_cast<int>(lines.size()) - 1;
        EXPECT_LE(lastRow, room.lastRow) << "block \"" << room.key << "\" runs past its rows";
        for (const std::string& line : lines) {
            EXPECT_LE(line.size(), static_cast<std::size_t>(kTextBlockWidth))
                << room.key << ": " << cp866ToUtf8(line);
            // The game takes the first line equal to a key for that block's start.
            EXPECT_EQ(findTextBlockRoom(line), nullptr)
                << "a line of \"" << room.key << "\" reads as a key: " << line;
        }
    }
}

// Whole numbers written in a block.
std::set<int> numbersIn(const std::vector<std::string>& lines) {
    std::set<int> numbers;
    for (const std::string& line : lines)
        for (std::size_t i = 0; i < line.size();) {
            if (!std::isdigit(static_cast<unsigned char>(line[i]))) {
                ++i;
                continue;
            }
            std::size_t end = i;
            while (end < line.size() && std::isdigit(static_cast<unsigned char>(line[end]))) ++end;
            numbers.insert(std::stoi(line.substr(i, end - i)));
            i = end;
        }
    return numbers;
}

// Prices, capacities, rewards, damage and hull ranges that a page names must be the game's own.
TEST_F(TdDatTest, PagesNameTheGamesPricesRewardsAndHulls) {
    const std::vector<std::pair<std::string_view, std::vector<int>>> cases = {
        // The price table: every price and every capacity of the shop.
        {"magaz tabl",
         {990, 40, 1450, 55, 300, 5, 3750, 900, 5000, 70, 1500, 15, 12, 3, 1000, 50, 7, 2}},
        {"magaz laserbue", {990, 40}},
        {"magaz oskolbue", {1450, 55, 300, 10, 24}},  // and the damage of a hit
        {"magaz oskolboez", {300}},
        {"magaz rocketbue", {3750, 55, 900, 15, 34}},
        {"magaz rocketboez", {900}},
        {"magaz drobbue", {5000, 70, 1500, 15, 34}},
        {"magaz drobboez", {1500}},
        {"magaz addhealth", {1000, 50}},
        {"magaz addspeed", {1000}},
        {"frombattle1", {2000}},
        {"frombattle2", {3500}},
        {"frombattle3", {5000}},
        {"frombattle4", {6500}},
        {"intro text4", {250, 4, 90}},     // the new ship
        {"intro text5", {2000}},           // the starting credits
        {"about autors", {1, 999, 2, 8}},  // the duel's hull and engine ranges
        {"tobattle1", {120, 149}},
        {"tobattle2", {200, 249}},
        {"tobattle3", {325, 399}},
        {"tobattle4", {475, 599, 30, 44}},
        {"tobattle5", {1010, 1209}},
        {"tobattle52", {40, 59}},
        {"tobattle53", {150}},  // the flagship's hull at which the battle is won
    };
    for (const auto& [key, wanted] : cases) {
        const std::set<int> named = numbersIn(blockLines(key));
        for (const int number : wanted)
            EXPECT_TRUE(named.contains(number)) << "\"" << key << "\" does not name " << number;
    }
}

}  // namespace
}  // namespace korv::test
