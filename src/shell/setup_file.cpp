#include "shell/setup_file.h"

#include <string>
#include <string_view>

#include "platform/cp866.h"
#include "platform/fatal_error.h"
#include "platform/number_text.h"

namespace korv {
namespace {

constexpr int kChannel = 1;

// The labels every line starts with; the number follows right behind them.
constexpr std::string_view kStarLabel = "Максимальное кол-во звезд: "_cp;  // 27 characters
constexpr std::string_view kSlowdownLabel = "Задержка: "_cp;               // 10 characters

// Anything shorter cannot hold both lines, so it gets the defaults behind what it has.
constexpr long kShortestUsableFile = 6;

// The text from 1-based `column` on, `count` characters at most; empty past the line's end.
std::string_view columns(std::string_view line, std::size_t column,
                         std::size_t count = std::string_view::npos) {
    if (line.size() < column) return {};
    return line.substr(column - 1, count);
}

// Mend: a complete file is only read, so a game on a read-only medium starts; only a missing
// or short one is opened for writing, and gets both default lines whole or none of them
// (test: SetupFileFaults.AreReadOrNamedAndLeaveNoHalfLines).
void ensureSetupFile(FileChannels& files) {
    if (files.ownFileLength(kSetupFileName).value_or(0) >= kShortestUsableFile) return;
    // Two blanks before the digits and none behind: the settings screen's own lines
    // differ (one blank behind), and both read back the same.
    const std::string defaults =
        std::string(kStarLabel) + " 750\r\n" + std::string(kSlowdownLabel) + " 1\r\n";
    if (const auto failure = files.appendWhole(kSetupFileName, defaults))
        throw FatalError(*failure);
}

}  // namespace

void readSetupFile(Game& game) {
    FileChannels& files = game.screen.files();
    ensureSetupFile(files);
    files.open(kChannel, kSetupFileName, FileMode::Input);
    const std::string stars = files.readLine(kChannel);
    const std::string slowdown = files.readLine(kChannel);
    files.close(kChannel);
    // The star count is everything behind its 27-character label. The flag is read from
    // four columns only, starting at the blank that closes its label: one digit with its
    // blanks fits, and whatever follows on the line is ignored.
    game.settings.starCount = numericValue32(columns(stars, kStarLabel.size() + 1));
    game.settings.slowdown = numericValue16(columns(slowdown, kSlowdownLabel.size(), 4));
}

void writeSetupFile(Game& game) {
    // Mend: the settings are written whole beside the old file and renamed over it: a disk that
    // fills halfway must not leave an empty setup.ini, which the next start would silently fill
    // with defaults (test: SettingsOnAFullDisk.KeepTheOldSetupFileAndNameIt).
    const std::string text = std::string(kStarLabel) + formatNumber(game.settings.starCount) +
                             "\r\n" + std::string(kSlowdownLabel) +
                             formatNumber(game.settings.slowdown) + "\r\n";
    if (const auto failure = game.screen.files().rewriteFile(kSetupFileName, text))
        throw FatalError(*failure);
}

}  // namespace korv
