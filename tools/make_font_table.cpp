// Turns a PSF console font (version 1 or 2, gzipped or plain, with its Unicode table) into
// the game's glyph table for the 256 codes of code page 866:
//     make_font_table /usr/share/consolefonts/FullCyrSlav-VGA16.psf.gz src/platform/font_data.cpp
// Codes whose character the font lacks get a hollow box, and are listed on stderr.

#include <zlib.h>

#include <array>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "platform/cp866.h"

namespace {

using Glyph = std::array<std::uint8_t, 16>;

struct Font {
    std::vector<Glyph> glyphs;
    std::map<char32_t, int> byCodePoint;
};

std::vector<std::uint8_t> readAll(const char* path) {
    std::vector<std::uint8_t> data;
    gzFile f = gzopen(path, "rb");  // reads plain files as they are
    if (!f) return data;
    std::uint8_t buf[4096];
    for (int n; (n = gzread(f, buf, sizeof buf)) > 0;) data.insert(data.end(), buf, buf + n);
    gzclose(f);
    return data;
}

std::uint32_t le32(const std::vector<std::uint8_t>& d, std::size_t at) {
    return d[at] | d[at + 1] << 8 | d[at + 2] << 16 | static_cast<std::uint32_t>(d[at + 3]) << 24;
}

bool parse(const std::vector<std::uint8_t>& d, Font& font, std::string& error) {
    std::size_t glyphStart = 0, count = 0, charSize = 0, height = 0, rowBytes = 1;
    bool psf2 = false, hasTable = false;
    if (d.size() >= 4 && d[0] == 0x36 && d[1] == 0x04) {
        count = (d[2] & 1) ? 512 : 256;
        hasTable = (d[2] & 2) != 0;
        charSize = height = d[3];
        glyphStart = 4;
    } else if (d.size() >= 32 && le32(d, 0) == 0x864AB572u) {
        psf2 = true;
        glyphStart = le32(d, 8);
        hasTable = (le32(d, 12) & 1) != 0;
        count = le32(d, 16);
        charSize = le32(d, 20);
        height = le32(d, 24);
        rowBytes = (le32(d, 28) + 7) / 8;
        if (le32(d, 28) != 8) return error = "the font is not 8 pixels wide", false;
    } else {
        return error = "not a PSF font", false;
    }
    if (height != 16 || rowBytes != 1) return error = "the font is not 8x16", false;
    if (!hasTable) return error = "the font has no Unicode table", false;
    const std::size_t tableStart = glyphStart + count * charSize;
    if (d.size() < tableStart) return error = "the font is truncated", false;
    for (std::size_t g = 0; g < count; ++g) {
        Glyph glyph{};
        for (int y = 0; y < 16; ++y) glyph[y] = d[glyphStart + g * charSize + y];
        font.glyphs.push_back(glyph);
    }
    // Each glyph's entry lists the characters it shows, then (after a separator) sequences
    // that are of no use here, up to a terminator.
    std::size_t at = tableStart;
    for (std::size_t g = 0; g < count && at < d.size(); ++g) {
        bool inSequences = false;
        if (psf2) {
            for (; at < d.size() && d[at] != 0xFF;) {
                if (d[at] == 0xFE) {
                    inSequences = true;
                    ++at;
                    continue;
                }
                const std::string_view rest(reinterpret_cast<const char*>(&d[at]), d.size() - at);
                std::size_t i = 0;
                const char32_t cp = korv::decodeUtf8(rest, i);
                at += i;
                if (!inSequences) font.byCodePoint.emplace(cp, static_cast<int>(g));
            }
            ++at;
        } else {
            for (; at + 1 < d.size(); at += 2) {
                const unsigned u = d[at] | d[at + 1] << 8;
                if (u == 0xFFFF) break;
                if (u == 0xFFFE)
                    inSequences = true;
                else if (!inSequences)
                    font.byCodePoint.emplace(u, static_cast<int>(g));
            }
            at += 2;
        }
    }
    return true;
}

// What each code shows on a PC text screen: the control codes 1-31 and 127 are the familiar
// symbols there, code 0 and 255 are blank.
char32_t shownCharacter(int code) {
    static constexpr char16_t kLow[32] = {
        u' ', u'☺', u'☻', u'♥', u'♦', u'♣', u'♠', u'•', u'◘', u'○', u'◙',
        u'♂', u'♀', u'♪', u'♫', u'☼', u'►', u'◄', u'↕', u'‼', u'¶', u'§',
        u'▬', u'↨', u'↑', u'↓', u'→', u'←', u'∟', u'↔', u'▲', u'▼',
    };
    if (code < 32) return kLow[code];
    if (code == 0x7F) return U'⌂';
    if (code == 0xFF) return U' ';
    return korv::cp866ToUnicode(static_cast<std::uint8_t>(code));
}

// Near enough when the font lacks the first choice.
char32_t alternative(char32_t cp) {
    switch (cp) {
        case U'►':
            return U'▶';
        case U'◄':
            return U'◀';
        case U'∙':
            return U'·';
        case U'\u00A0':
            return U' ';
        default:
            return 0;
    }
}

Glyph hollowBox() {
    Glyph g{};
    for (int y = 3; y <= 12; ++y) g[y] = (y == 3 || y == 12) ? 0x7E : 0x42;
    return g;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s FONT.psf[.gz] OUTPUT.cpp\n", argv[0]);
        return 2;
    }
    const std::vector<std::uint8_t> data = readAll(argv[1]);
    Font font;
    std::string error = "cannot read the file";
    if (data.empty() || !parse(data, font, error)) {
        std::fprintf(stderr, "%s: %s\n", argv[1], error.c_str());
        return 1;
    }
    std::string source = argv[1];
    if (const auto slash = source.rfind('/'); slash != std::string::npos)
        source = source.substr(slash + 1);

    std::string out;
    out += "// The 8x16 glyphs of the 256 code page 866 codes, made by tools/make_font_table.cpp\n";
    out += "// from the public-domain console font " + source + " (Debian's console-setup-linux,\n";
    out += "// /usr/share/consolefonts). Regenerate with:\n";
    out += "//     make_font_table /usr/share/consolefonts/" + source +
           " src/platform/font_data.cpp\n";
    out += "// Do not edit by hand.\n\n// clang-format off\n";
    out += "#include \"platform/font.h\"\n\nnamespace korv {\n\n";
    out += "const std::array<std::array<std::uint8_t, kGlyphHeight>, 256> kFont8x16 = {{\n";
    for (int code = 0; code < 256; ++code) {
        const char32_t cp = shownCharacter(code);
        Glyph g{};
        auto it = font.byCodePoint.find(cp);
        if (it == font.byCodePoint.end()) it = font.byCodePoint.find(alternative(cp));
        if (it != font.byCodePoint.end()) {
            g = font.glyphs[it->second];
        } else if (cp != U' ') {
            g = hollowBox();
            std::fprintf(stderr, "code %d (U+%04X) is not in the font: drawn as a box\n", code,
                         static_cast<unsigned>(cp));
        }
        char line[160];
        int n = std::snprintf(line, sizeof line, "    {{");
        for (int y = 0; y < 16; ++y)
            n += std::snprintf(line + n, sizeof line - n, "0x%02X%s", g[y], y < 15 ? ", " : "");
        std::snprintf(line + n, sizeof line - n, "}},  // %d\n", code);
        out += line;
    }
    out += "}};\n// clang-format on\n\n}  // namespace korv\n";
    std::ofstream file(argv[2], std::ios::binary);
    file << out;
    if (!file.flush()) {
        std::fprintf(stderr, "%s: cannot write\n", argv[2]);
        return 1;
    }
    return 0;
}
