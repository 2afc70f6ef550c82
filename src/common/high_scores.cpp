#include "common/high_scores.h"

#include <algorithm>

#include "platform/cp866.h"
#include "platform/fatal_error.h"
#include "platform/number_text.h"

namespace korv {
namespace {

constexpr int kChannel = 1;
constexpr std::size_t kNameField = 11;
constexpr int kLongestName = 9;
// Kept: a file shorter than this cannot hold a record; it is started afresh with the two
// default lines (tests: HighScoresTest.FileShorterThanFourBytesStartsAfresh,
// HighScoresTest.AFileOfFourBytesIsKept).
constexpr long kShortestUsableFile = 4;

}  // namespace

// A file that holds records is only read, so the records of a game on a read-only medium
// are shown; a missing or short one is made afresh.
void ensureScoreFile(FileChannels& files) {
    if (files.ownFileLength(kHighScoreFileName).value_or(0) >= kShortestUsableFile) return;
    // Written whole and renamed over the short file, as every whole-file rewrite is.
    if (const auto failure =
            files.rewriteFile(kHighScoreFileName, "Morvelant:  1212\r\nBrum:       1202\r\n"))
        throw FatalError(*failure);
}

// Reads the file's first lines into the tables, at least one.
void readScores(Game& game) {
    FileChannels& files = game.screen.files();
    files.open(kChannel, kHighScoreFileName, FileMode::Input);
    int count = 0;
    do {
        ScoreLine entry = readScoreLine(files.readLine(kChannel));
        game.scoreNames[count] = std::move(entry.name);
        game.scoreValues[count] = entry.score;
        ++count;
    } while (count < kListedScores && !files.eof(kChannel));
    files.close(kChannel);
    // Entries an earlier showing filled beyond these would list records the file no longer
    // has; an empty name ends the listing, so clear them.
    for (std::size_t i = count; i < game.scoreNames.size(); ++i) {
        game.scoreNames[i].clear();
        game.scoreValues[i] = 0;
    }
}

ScoreLine readScoreLine(std::string_view line) {
    ScoreLine entry;
    entry.name = std::string(line.substr(0, kNameField));
    // Kept: the score is read from the name field's last column on
    // (test: ScoreLineTest.ReadingRule).
    if (line.size() >= kNameField) entry.score = wholeNumberValue16(line.substr(kNameField - 1));
    return entry;
}

void appendHighScore(Game& game) {
    const int length = static_cast<int>(game.playerName.size());
    std::string line = game.playerName + ":  ";
    line.append(static_cast<std::size_t>(std::max(kLongestName - length, 0)), ' ');
    line += formatNumber(game.pilot.points) + "\r\n";
    // Mend: a record goes in whole or not at all: a line cut by a full disk would glue the next
    // record to it (test: HighScoresTest.ARecordThatDoesNotFitLeavesTheFileAsItWas).
    if (const auto failure = game.screen.files().appendWhole(kHighScoreFileName, line))
        throw FatalError(*failure);
}

}  // namespace korv
