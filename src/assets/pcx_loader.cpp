#include "assets/pcx_loader.h"

#include <algorithm>
#include <filesystem>
#include <string>

namespace korv {

namespace {

// The loader runs alone at start-up; no other file is open on this channel then.
constexpr int kPcxChannel = 7;
constexpr long kPaletteBytes = 768;
constexpr long kPixelDataOffset = 128;
// A run may not reach the last 20 columns; single pixels may.
constexpr int kRunRightEdge = 619;
constexpr int kLastRow = 479;

// Mend: a damaged or cut-off picture is drawn as far as its data goes instead of ending the
// game: nothing outside the file is read, since the platform's reads past the end are fatal
// (test: LoaderTest.TruncatedPixelDataStopsWhereTheDataEnds).
class PcxBytes {
  public:
    PcxBytes(FileChannels& files, long length) : files_(files), length_(length) {}

    // The byte at a 0-based offset, or -1 when the file is shorter.
    int at(long offset) const {
        if (offset >= length_) return -1;
        return static_cast<std::uint8_t>(files_.readBytesAt(kPcxChannel, offset + 1, 1)[0]);
    }
    // A little-endian signed word at a 0-based offset (the header fields read here always
    // lie inside a file that passed the header checks).
    int word(long offset) const {
        const std::string w = files_.readBytesAt(kPcxChannel, offset + 1, 2);
        return static_cast<std::int16_t>(static_cast<std::uint8_t>(w[0]) |
                                         static_cast<std::uint8_t>(w[1]) << 8);
    }

    // Sequential reads of the pixel data, which ends where the palette begins.
    void startPixels() {
        next_ = kPixelDataOffset;
        end_ = std::max(kPixelDataOffset, length_ - kPaletteBytes);
        if (next_ < end_) files_.seek(kPcxChannel, next_ + 1);
    }
    bool morePixels() const { return next_ < end_; }
    int nextPixelByte() {
        ++next_;
        return static_cast<std::uint8_t>(files_.readBytes(kPcxChannel, 1)[0]);
    }

  private:
    FileChannels& files_;
    long length_;
    long next_ = 0;
    long end_ = 0;
};

std::int16_t checkHeader(const PcxBytes& bytes) {
    if (bytes.at(0) != 10 || bytes.at(2) != 1) return kPcxNotEncoded;
    if (bytes.at(1) != 5) return kPcxWrongVersion;
    if (bytes.at(3) != 8 || bytes.at(65) != 1) return kPcxNot256Colour;
    return kPcxDrawn;
}

void loadPalette(ScreenServices& screen, FileChannels& files, long length) {
    const std::string rgb =
        files.readBytesAt(kPcxChannel, length - kPaletteBytes + 1, static_cast<int>(kPaletteBytes));
    for (int i = 0; i < 256; ++i) {
        const auto level = [&](int k) { return static_cast<std::uint8_t>(rgb[3 * i + k]) / 4; };
        screen.setPalette(i, level(0), level(1), level(2));
    }
}

// Decodes one scan line onto screen row `y`. Returns false when the data ran out.
bool drawScanLine(ScreenServices& screen, PcxBytes& bytes, int x, int y, int width,
                  int bytesPerLine) {
    int c = 0;
    while (c < width) {
        if (!bytes.morePixels()) return false;
        const int b = bytes.nextPixelByte();
        if (b > 192) {
            if (!bytes.morePixels()) return false;
            const int n = b - 192;
            const int colour = bytes.nextPixelByte();
            if (x + c <= kRunRightEdge)
                screen.line(x + c, y, std::min(x + c + n - 1, kRunRightEdge), y, colour);
            c += n;
        } else {
            if (x + c < kScreenWidth) screen.pixel(x + c, y, b);
            c += 1;
        }
    }
    // Lines are padded to an even byte count (or more): the padding is read, never drawn.
    while (c < bytesPerLine) {
        if (!bytes.morePixels()) return false;
        const int b = bytes.nextPixelByte();
        if (b > 192) {
            if (!bytes.morePixels()) return false;
            bytes.nextPixelByte();
            c += b - 192;
        } else {
            c += 1;
        }
    }
    return true;
}

}  // namespace

std::int16_t loadPcx(ScreenServices& screen, std::int16_t x, std::int16_t y,
                     std::string_view fileName) {
    FileChannels& files = screen.files();
    // Mend: a missing picture is skipped without opening it: a byte-access open would create it
    // in the player's directory, and the page would save its files for it (tests:
    // LoaderTest.AMissingFileIsLeftDeletedAndNothingChanges,
    // LoaderTest.AMissingPictureTouchesNoFile).
    std::error_code ec;
    if (!std::filesystem::exists(files.readPathOf(fileName), ec)) return kPcxEmpty;
    files.open(kPcxChannel, fileName, FileMode::Binary);
    const long length = files.length(kPcxChannel);
    if (length == 0) {
        // An empty picture is taken away, so that the next start looks again.
        files.close(kPcxChannel);
        files.remove(fileName);
        return kPcxEmpty;
    }
    PcxBytes bytes(files, length);
    std::int16_t result = checkHeader(bytes);
    if (result == kPcxDrawn && length < kPaletteBytes) result = kPcxNoPalette;
    if (result != kPcxDrawn) {
        files.close(kPcxChannel);
        return result;
    }

    loadPalette(screen, files, length);
    const int xMin = bytes.word(4), yMin = bytes.word(6);
    const int xMax = bytes.word(8), yMax = bytes.word(10);
    const int bytesPerLine = bytes.word(66);
    const int width = xMax - xMin + 1;
    const int height = yMax - yMin + 1;

    // Xmin and Ymin only give the size: the picture always starts at the caller's point.
    bytes.startPixels();
    for (int r = 0; r < height && r <= kLastRow; ++r)
        if (!drawScanLine(screen, bytes, x, y + r, width, bytesPerLine)) break;

    files.close(kPcxChannel);
    return kPcxDrawn;
}

}  // namespace korv
