#pragma once

#include <array>
#include <cstdint>
#include <string_view>

namespace korv {

// Texts at fixed cells that a screen prints together, again and again, as the battle's
// status panel does every frame. Printed through TextGrid::printBlock, each text is a locate
// and a print; the grid leaves out a block that would draw exactly what is already there.
// Holds its bytes in place, so building one never allocates.
class TextBlock {
  public:
    // Enough for either of the battle's panels with room to spare; more is a programming
    // fault, met by a FatalError.
    static constexpr int kMostTexts = 16;
    static constexpr int kMostBytes = 192;

    struct Text {
        int row;
        int column;
        std::int16_t offset;  // into the block's bytes
        std::int16_t length;
        bool lineEnd;
        bool operator==(const Text&) const = default;
    };

    // Built anew every frame: only the texts and bytes in use are ever set, read or copied.
    TextBlock() = default;
    TextBlock(const TextBlock& other) { *this = other; }
    TextBlock& operator=(const TextBlock& other);

    // Starts a text at (row, column); what `append` adds goes to it until `end`.
    void at(int row, int column);
    void append(std::string_view cp866);
    // The print-number form: a blank or "-", the digits, a blank.
    void appendNumber(long value);
    void end(bool lineEnd);
    void print(int row, int column, std::string_view cp866, bool lineEnd) {
        at(row, column);
        append(cp866);
        end(lineEnd);
    }

    int size() const { return count_; }
    const Text& text(int i) const { return texts_[i]; }
    std::string_view bytes(const Text& t) const { return {bytes_.data() + t.offset, length(t)}; }

    // The same texts at the same cells.
    bool operator==(const TextBlock& other) const;

  private:
    static std::size_t length(const Text& t) { return static_cast<std::size_t>(t.length); }

    std::array<Text, kMostTexts> texts_;
    std::array<char, kMostBytes> bytes_;
    int count_ = 0;
    int used_ = 0;
    bool open_ = false;
};

}  // namespace korv
