#include "platform/text_block.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "platform/fatal_error.h"
#include "platform/number_text.h"

namespace korv {

TextBlock& TextBlock::operator=(const TextBlock& other) {
    if (this == &other) return *this;
    std::copy_n(other.texts_.begin(), other.count_, texts_.begin());
    std::copy_n(other.bytes_.begin(), other.used_, bytes_.begin());
    count_ = other.count_;
    used_ = other.used_;
    open_ = other.open_;
    return *this;
}

void TextBlock::at(int row, int column) {
    if (open_ || count_ == kMostTexts) throw FatalError("text block: too many texts");
    texts_[count_] = Text{row, column, static_cast<std::int16_t>(used_), 0, false};
    open_ = true;
}

void TextBlock::append(std::string_view cp866) {
    if (!open_) throw FatalError("text block: text appended outside a text");
    if (cp866.size() > static_cast<std::size_t>(kMostBytes - used_))
        throw FatalError("text block: more than " + std::to_string(kMostBytes) + " bytes");
    std::copy(cp866.begin(), cp866.end(), bytes_.begin() + used_);
    used_ += static_cast<int>(cp866.size());
    texts_[count_].length = static_cast<std::int16_t>(texts_[count_].length + cp866.size());
}

void TextBlock::appendNumber(long value) {
    // Written in place, not through a string: a frame's panel holds several numbers.
    char buf[kMostNumberBytes];
    append(std::string_view(buf, static_cast<std::size_t>(writeNumber(buf, value) - buf)));
}

void TextBlock::end(bool lineEnd) {
    if (!open_) throw FatalError("text block: a text ended that was not started");
    texts_[count_].lineEnd = lineEnd;
    ++count_;
    open_ = false;
}

bool TextBlock::operator==(const TextBlock& other) const {
    return count_ == other.count_ && used_ == other.used_ &&
           std::equal(texts_.begin(), texts_.begin() + count_, other.texts_.begin()) &&
           std::memcmp(bytes_.data(), other.bytes_.data(), static_cast<std::size_t>(used_)) == 0;
}

}  // namespace korv
