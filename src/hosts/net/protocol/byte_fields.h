#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace korv {

// The fields of the network's binary messages: a kind byte, then numbers little-endian and
// texts with their length before them. The session's messages and the lobby's share them.
class FieldWriter {
  public:
    explicit FieldWriter(char kind) { out_ += kind; }
    FieldWriter& u8(std::uint8_t v) { return bytes(v, 1); }
    FieldWriter& u16(std::uint16_t v) { return bytes(v, 2); }
    FieldWriter& u32(std::uint32_t v) { return bytes(v, 4); }
    FieldWriter& u64(std::uint64_t v) { return bytes(v, 8); }
    FieldWriter& text(std::string_view s) {
        out_ += s;
        return *this;
    }
    // A string with its length in one or two bytes before it.
    FieldWriter& shortText(std::string_view s) {
        return u8(static_cast<std::uint8_t>(s.size())).text(s);
    }
    FieldWriter& mediumText(std::string_view s) {
        return u16(static_cast<std::uint16_t>(s.size())).text(s);
    }
    std::string done() { return std::move(out_); }

  private:
    FieldWriter& bytes(std::uint64_t v, int n) {
        for (int i = 0; i < n; ++i) out_ += static_cast<char>((v >> (8 * i)) & 0xFF);
        return *this;
    }
    std::string out_;
};

// Reads fields in order; the first one missing spoils the whole message.
class FieldReader {
  public:
    explicit FieldReader(std::string_view in) : in_(in) {}
    bool ok() const { return ok_; }
    bool atEnd() const { return pos_ == in_.size(); }
    std::uint64_t bytes(int n) {
        if (!ok_ || in_.size() - pos_ < static_cast<std::size_t>(n)) {
            ok_ = false;
            return 0;
        }
        std::uint64_t v = 0;
        for (int i = 0; i < n; ++i)
            v |= std::uint64_t{static_cast<unsigned char>(in_[pos_ + i])} << (8 * i);
        pos_ += static_cast<std::size_t>(n);
        return v;
    }
    std::string text(std::size_t n) {
        if (!ok_ || in_.size() - pos_ < n) {
            ok_ = false;
            return {};
        }
        std::string s(in_.substr(pos_, n));
        pos_ += n;
        return s;
    }

  private:
    std::string_view in_;
    std::size_t pos_ = 1;  // past the kind
    bool ok_ = true;
};

}  // namespace korv
