#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace korv {

class FileChannels;

// A session's journal: what the game observed from outside, in the order it observed it, so
// that a replay takes exactly the same path. Text, one item a line:
//
//     korvalidy journal 2          the format and its version (1 is read as well)
//     game 1.11                    the program that recorded it
//     battle 0                     the --battle choice (0: none)
//     file setup.ini 4d61...       a changeable file as the session found it, bytes in hex
//     nofile topscore.rec          a changeable file the session did not find
//     TURNS KIND ...               an event, TURNS backend turns after the previous one
//
// Event kinds: `t D` the game read the timer, which had moved on by D steps of 1/18.2 s since
// the last `t` or `p` line (the first one counts from midnight); `p D` the same for the host's
// timer before a key or mouse event, at the end and after kQuietTurns turns without a line,
// which the game does not see and a replay in a window uses to keep the recorded pace; `k HH` a
// typed character (CP866, hex); `x N` an extended key with scan code N; `s N` the scan code latch
// became N; `m B X Y` the mouse now has buttons B at (X, Y); `c H` the screen and the changeable
// files hashed to H (16 hex digits; see journal_check.h); `q` the host asked to quit; `e` the game
// ended by itself.
//
// Version 2 added `c` lines, which a version 1 reader would refuse, and the `p` lines of
// quiet stretches (`p 0` where the host's timer has not moved on); everything else is as in
// version 1, which is still read.
inline constexpr int kJournalVersion = 2;
inline constexpr int kOldestJournalVersion = 1;

// The most backend turns one line may lie after the one before. A replay runs a polling game
// at about 12 ns a turn, so a line costs at most some 12 ms however it was made; without a
// bound one line could ask for two thousand million turns (25 s) and a few hundred bytes for
// hours. The recorder writes a line at least every kQuietTurns turns (a `p` line when nothing
// else happened), so a journal it wrote stays a thousandfold below the bound. Journals of
// version 1 had no such lines; their longest quiet stretch is a wait in a menu, which polls
// the keys without a line: headless 1000 turns a second, a window about 6 a timer step (110 a
// second) while it idles, so the bound lets through a quarter of an hour of waiting headless
// and two and a half hours in a window.
inline constexpr std::int64_t kQuietTurns = 1000;
inline constexpr std::int64_t kMaxTurnGap = 1'000'000;

struct JournalEvent {
    std::int64_t turn = 0;  // backend turns since the start
    char kind = 0;          // t p k x s m q e
    std::int64_t value = 0;
    int x = 0, y = 0;        // mouse
    std::uint64_t hash = 0;  // check
};

struct ChangeableFile {
    std::string name;
    std::optional<std::string> bytes;  // nothing: not there
};

struct Journal {
    std::string gameVersion;
    int battle = 0;
    std::vector<ChangeableFile> files;
    std::vector<JournalEvent> events;
    // A journal that stops before its session's end (a full disk, a crash): where it was cut.
    std::optional<std::string> cut;
};

// The files a session may change: its settings, the records and the ten save slots.
std::vector<std::string> changeableFileNames();
// Those files as they are in the working directory now.
std::vector<ChangeableFile> readChangeableFiles(const FileChannels& files);
// Makes the working directory hold exactly the journal's changeable files.
void restoreChangeableFiles(FileChannels& files, const std::vector<ChangeableFile>& wanted);

// The head lines of a journal, each with its line end.
std::string formatJournalHead(const Journal& journal);
// One event line, with its line end; `previousTurn` is the turn of the line before.
std::string formatJournalEvent(const JournalEvent& event, std::int64_t previousTurn);
// The longest line a journal reader keeps waiting for its end: far beyond the head's file
// lines (a save slot or the records in hex), so that only a stream that never ends its line
// comes near it.
inline constexpr std::size_t kLongestJournalLine = 16 << 20;

// What a journal reader lets through. A file may be old, from a window that idled for hours in
// a menu (version 1), and was written by the recorder: its bounds are loose.
struct JournalLimits {
    std::int64_t longestTurnGap = kMaxTurnGap;
    std::size_t longestLine = kLongestJournalLine;
    // The head's file lines come before the events, each of the game's changeable files at most
    // once: what a recorder writes, and all that a replay restores.
    bool strictHead = false;
};

// A live session's stream comes from a recorder of this very program (a host lets in only
// peers of its own version), which writes a line at least every kQuietTurns turns: a gap
// beyond it is no session's. Its longest lines are the head's, a changeable file in hex; a
// save slot is some 220 bytes and the records file grows by one short line a record, so half a
// MiB is thousands of records beyond any real one.
inline constexpr std::size_t kLongestLiveLine = 1 << 20;
inline constexpr JournalLimits kLiveJournalLimits{kQuietTurns, kLongestLiveLine, true};

// Reads a journal as its text comes: a whole file at once, or a live session's stream piece by
// piece. A line it cannot read is a FatalError "replay: NAME:LINE: what is wrong".
class JournalReader {
  public:
    explicit JournalReader(std::string name, JournalLimits limits = {});
    // Reads the whole lines of `text`; a line not yet ended waits for the next piece.
    void feed(std::string_view text);
    // What has been read so far; the events grow as more is fed.
    Journal& journal() { return journal_; }
    // The text has ended: a line left without its end is where it was cut.
    Journal finish();

  private:
    [[noreturn]] void fail(const std::string& what) const;
    Journal cutMidLine(std::string_view rest);
    std::int64_t number(std::string_view text, std::int64_t min, std::int64_t max,
                        int base = 10) const;
    std::uint64_t hash(std::string_view text) const;
    void readLine(std::string_view line);
    void readVersion(std::string_view line);
    void readEvent(const std::vector<std::string_view>& w);
    void readFile(std::string_view name, std::optional<std::string> bytes);

    std::string name_;
    JournalLimits limits_;
    std::string pending_;  // the start of a line not yet ended
    int line_ = 0;
    std::int64_t turn_ = 0;
    bool eventsBegan_ = false;
    Journal journal_;
};

// Reads a journal; a line it cannot read is a FatalError "replay: NAME:LINE: what is wrong".
// A journal cut short keeps its whole lines (a last line without its line end is dropped),
// and `cut` says where it ends.
Journal parseJournal(std::string_view text, const std::string& name);
Journal loadJournal(const std::filesystem::path& file);

}  // namespace korv
