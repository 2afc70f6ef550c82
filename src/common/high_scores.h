#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "state/game.h"

namespace korv {

inline constexpr const char* kHighScoreFileName = "topscore.rec";
// The records screen lists this many lines of the file at most (rows 5-26).
inline constexpr int kListedScores = 22;

// One line of topscore.rec as the records screen reads it.
struct ScoreLine {
    std::string name;  // the first 11 characters: the name, its colon and blanks
    std::int16_t score = 0;
};
ScoreLine readScoreLine(std::string_view line);

// Makes topscore.rec afresh with its two default lines when it is missing or too short to
// hold a record; one that holds records is only read.
void ensureScoreFile(FileChannels& files);
// Reads the file's first lines (kListedScores at most, at least one) into game.scoreNames
// and game.scoreValues, and clears the entries behind them.
void readScores(Game& game);

// Appends game.playerName and game.pilot.points as one line of topscore.rec (created when
// missing), the digits always from column 14.
void appendHighScore(Game& game);

}  // namespace korv
