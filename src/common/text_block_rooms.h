#pragma once

// Every text block of td.dat with the text rows its screen leaves it. The build tool that
// writes td.dat and the content tests both hold the file to this table.

#include <array>
#include <string_view>

namespace korv {

// A block's lines are printed one per row from column 4, so at most 77 fit in a line.
inline constexpr int kTextBlockColumn = 4;
inline constexpr int kTextBlockWidth = 80 - kTextBlockColumn + 1;

struct TextBlockRoom {
    std::string_view key;
    int firstRow;  // the row of the block's first line
    int lastRow;   // the lowest row a line of it may take
};

// A framed page has room down to row 27: the bottom band starts at y 440, inside row 28,
// and row 29 carries the prompts.
inline constexpr int kPageFirstRow = 2;
inline constexpr int kPageLastRow = 27;
// The HQ's divider line runs at y 250, through row 16, and the HQ menu starts on row 17, so
// whatever may share a screen with the divider stops on row 15. The shop's welcome page and
// its first screen after the HQ still carry the divider.
inline constexpr int kAboveDividerRow = 15;

inline constexpr std::array<TextBlockRoom, 38> kTextBlockRooms = {{
    // The intro (its first page has its prompt on row 29) and the two help pages.
    {"intro text1", kPageFirstRow, kPageLastRow},
    {"intro text2", kPageFirstRow, kPageLastRow},
    {"intro text3", kPageFirstRow, kPageLastRow},
    {"intro text4", kPageFirstRow, kPageLastRow},
    {"intro text5", kPageFirstRow, kPageLastRow},
    {"intro text6", kPageFirstRow, kPageLastRow},
    {"about conmiss", kPageFirstRow, kPageLastRow},
    {"about autors", kPageFirstRow, kPageLastRow},
    // The HQ text, above the divider and the menu; the briefings get a whole page.
    {"shtab text", kPageFirstRow, kAboveDividerRow},
    {"tobattle1", kPageFirstRow, kPageLastRow},
    {"tobattle2", kPageFirstRow, kPageLastRow},
    {"tobattle3", kPageFirstRow, kPageLastRow},
    {"tobattle4", kPageFirstRow, kPageLastRow},
    {"tobattle5", kPageFirstRow, kPageLastRow},
    {"tobattle52", kPageFirstRow, kPageLastRow},
    {"tobattle53", kPageFirstRow, kPageLastRow},
    // The shop: the welcome page is drawn with the HQ's divider; the headers stop above the
    // price table, which starts on row 5 and must not cut the divider of a screen drawn
    // straight after the HQ (the menu starts on row 17 below it).
    {"magaz text1", kPageFirstRow, kAboveDividerRow},
    {"magaz text2", kPageFirstRow, 4},
    {"magaz text3", kPageFirstRow, 4},
    {"magaz tabl", 5, kAboveDividerRow},
    {"magaz laserbue", kPageFirstRow, kPageLastRow},
    {"magaz oskolbue", kPageFirstRow, kPageLastRow},
    {"magaz oskolboez", kPageFirstRow, kPageLastRow},
    {"magaz rocketbue", kPageFirstRow, kPageLastRow},
    {"magaz rocketboez", kPageFirstRow, kPageLastRow},
    {"magaz drobbue", kPageFirstRow, kPageLastRow},
    {"magaz drobboez", kPageFirstRow, kPageLastRow},
    {"magaz addhealth", kPageFirstRow, kPageLastRow},
    {"magaz addspeed", kPageFirstRow, kPageLastRow},
    {"magaz repair", kPageFirstRow, kPageLastRow},
    // After a battle.
    {"frombattle1", kPageFirstRow, kPageLastRow},
    {"frombattle2", kPageFirstRow, kPageLastRow},
    {"frombattle3", kPageFirstRow, kPageLastRow},
    {"frombattle4", kPageFirstRow, kPageLastRow},
    {"win", kPageFirstRow, kPageLastRow},
    {"triumf", kPageFirstRow, kPageLastRow},
    {"gameover text", kPageFirstRow, kPageLastRow},
    {"gameover text2", kPageFirstRow, kPageLastRow},
}};

// The rows a block may fill, or nothing for a key the game does not use.
constexpr const TextBlockRoom* findTextBlockRoom(std::string_view key) {
    for (const TextBlockRoom& room : kTextBlockRooms)
        if (room.key == key) return &room;
    return nullptr;
}

}  // namespace korv
