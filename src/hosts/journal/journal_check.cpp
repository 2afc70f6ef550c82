/*
 * Runs the screen's pixels, its palette and then the changeable files through one running hash, so
 * a reordered file list gives another number too; the directory overload only reads the files and
 * hands them to the same code.
 */
#include "hosts/journal/journal_check.h"

#include <string_view>

#include "platform/files.h"

namespace korv {
namespace {

class Fnv1a64 {
  public:
    void add(std::string_view bytes) {
        for (unsigned char b : bytes) {
            hash_ ^= b;
            hash_ *= 0x100000001b3ULL;
        }
    }
    // A length in front of each variable part keeps "ab"+"c" apart from "a"+"bc".
    void addLength(std::uint64_t n) {
        char bytes[8];
        // Shifts put the low byte first whatever the host's byte order: 258 goes in as 2, 1 and
        // six zeros.
        for (int i = 0; i < 8; ++i) bytes[i] = static_cast<char>(n >> (8 * i));
        add(std::string_view(bytes, sizeof bytes));
    }
    std::uint64_t value() const { return hash_; }

  private:
    std::uint64_t hash_ = 0xcbf29ce484222325ULL;
};

}  // namespace

std::uint64_t sessionCheck(const Framebuffer& screen, const std::vector<ChangeableFile>& files) {
    Fnv1a64 h;
    h.add(std::string_view(reinterpret_cast<const char*>(screen.pixels.data()),
                           screen.pixels.size()));
    for (const PaletteEntry& p : screen.palette) {
        // Copied level by level, so no padding in PaletteEntry could reach the hash.
        const char levels[3] = {static_cast<char>(p.red), static_cast<char>(p.green),
                                static_cast<char>(p.blue)};
        h.add(std::string_view(levels, 3));
    }
    for (const ChangeableFile& f : files) {
        h.addLength(f.name.size());
        h.add(f.name);
        // A missing file is not an empty one.
        h.addLength(f.bytes ? f.bytes->size() + 1 : 0);
        // An empty file has put in 1 above, a missing one 0.
        if (f.bytes) h.add(*f.bytes);
    }
    return h.value();
}

std::uint64_t sessionCheck(const Framebuffer& screen, const std::filesystem::path& directory) {
    return sessionCheck(screen, readChangeableFiles(FileChannels(directory)));
}

}  // namespace korv
