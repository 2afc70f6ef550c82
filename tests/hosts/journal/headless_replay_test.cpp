// A headless session recorded with --record and played back with --replay takes exactly the
// same path: the same last screen and text, the same files written, whatever the replay's
// directory held before.

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "app/run_game.h"
#include "hosts/journal/journal.h"
#include "platform/cp866.h"
#include "support/case_names.h"

namespace korv::test {
namespace {

namespace fs = std::filesystem;

struct Session {
    const char* what;
    std::vector<std::string> options;
    const char* script;
    const char* lastWords;  // on the last screen
    friend void PrintTo(const Session& s, std::ostream* os) { *os << s.what; }
};

const std::vector<Session> kSessions = {
    // The ship's moves and fire show on the last screen: the scan code latch replayed.
    {"a practice battle flown and fired",
     {"--battle", "1"},
     R"(wait 14
down Right
wait 1
up Right
down Ctrl
wait 3
up Ctrl
key 2
down Left
down Ctrl
wait 2
up Ctrl
up Left
wait 0.5
)",
     "Очки"},
    // Typed lines and menu keys; the settings are written.
    {"a battle given up, the settings and the records",
     {"--battle", "1"},
     R"(wait 14
down Ctrl
wait 2
up Ctrl
key Escape
wait 2
key Down 4
key Enter
wait 1
type 300
key Enter
type 1
key Enter
wait 2
key Down 3
key Enter
wait 1
)",
     "П о ч е т н ы е"},
    // The top ship on the mouse.
    {"a duel",
     {},
     R"(wait 14
key Down 2
key Enter
wait 1
type 50
key Enter
type 60
key Enter
type 4
key Enter
wait 2
mouse -30 0
wait 1
mouse 2 0 1
wait 1
mouse 0 0 0
mouse 0 0 2
mouse 0 0 0
mouse 0 0 1
wait 2
mouse 0 0 0
wait 0.5
)",
     "Второй игрок"},
    // The records screen waits for a key without reading the timer: six seconds of polling
    // with nothing to write but the lines that keep the gaps short.
    {"the records screen watched for a while",
     {"--battle", "1"},
     "wait 14\nkey Escape\nwait 2\nkey Down 3\nkey Enter\nwait 6\n",
     "П о ч е т н ы е"},
    // A key in the very first turn, before the game first reads the timer: the host's time
    // noted for it is where the game's first reading starts from.
    {"a key before the game first reads the timer",
     {},
     "key Space\nwait 3\nkey Down 3\nkey Enter\nwait 1\n",
     "П о ч е т н ы е"},
};

// The lines of a journal's events: the turns since the line before, and the rest.
struct EventLine {
    long long gap;
    std::string rest;
};

std::vector<EventLine> eventLines(const std::string& journal) {
    std::vector<EventLine> out;
    std::istringstream in(journal);
    for (std::string line; std::getline(in, line);) {
        const auto space = line.find(' ');
        if (line.empty() || line.find_first_not_of("0123456789") != space) continue;
        out.push_back({std::stoll(line.substr(0, space)), line.substr(space)});
    }
    return out;
}

// The journal as the recorder of version 1 wrote it: without checks and without the `p 0`
// lines that only keep the gaps short.
std::string versionOne(const std::string& journal) {
    std::string head = journal.substr(0, journal.find("\n") + 1);
    EXPECT_EQ(head, "korvalidy journal 2\n");
    std::istringstream in(journal.substr(head.size()));
    std::string out = "korvalidy journal 1\n";
    long long carried = 0;
    for (std::string line; std::getline(in, line);) {
        const auto space = line.find(' ');
        if (space == std::string::npos || line.find_first_not_of("0123456789") != space) {
            out += line + "\n";
            continue;
        }
        const std::string rest = line.substr(space);
        carried += std::stoll(line.substr(0, space));
        if (rest.starts_with(" c ") || rest == " p 0") continue;
        out += std::to_string(carried) + rest + "\n";
        carried = 0;
    }
    return out;
}

const std::vector<std::string> kChangeable = {
    "setup.ini", "topscore.rec", "0", "1", "2", "3", "4", "5", "6", "7", "8", "9"};

std::string setupIni(int stars, int slowdown) {
    return utf8ToCp866("Максимальное кол-во звезд:  " + std::to_string(stars) +
                       "\r\nЗадержка:  " + std::to_string(slowdown) + "\r\n");
}

class HeadlessReplay : public ::testing::Test {
  protected:
    // Records `session` in `recorded_` and returns the journal's path.
    fs::path record(const Session& session) {
        recorded_.write("setup.ini", setupIni(600, 1));
        std::vector<std::string> options = session.options;
        options.insert(options.end(), {"--record", "journal.txt", "--last-shot", "last.png"});
        const GameRun run = recorded_.run(session.script, options);
        EXPECT_EQ(run.status, 0) << run.err;
        return recorded_.path() / "journal.txt";
    }
    GameRun replay(const fs::path& journal) {
        return replayed_.runProgram({"--headless", "--dir", ".", "--replay", journal.string(),
                                     "--last-text", "last.txt", "--last-shot", "last.png"});
    }

    GameDir recorded_;
    GameDir replayed_;
};

class EverySession : public HeadlessReplay, public ::testing::WithParamInterface<Session> {};

TEST_P(EverySession, EndsOnTheSameScreenWithTheSameFiles) {
    const fs::path journal = record(GetParam());
    // The replay's directory starts out different; the journal's head sets it right.
    replayed_.write("setup.ini", "junk");
    replayed_.write("7", "a slot the recorded session did not have");
    const GameRun run = replay(journal);
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.lastText, recorded_.read("last.txt"));
    EXPECT_NE(run.lastText.find(GetParam().lastWords), std::string::npos) << run.lastText;
    EXPECT_EQ(replayed_.read("last.png"), recorded_.read("last.png"));
    for (const std::string& name : kChangeable) {
        SCOPED_TRACE(name);
        ASSERT_EQ(replayed_.exists(name), recorded_.exists(name));
        EXPECT_EQ(replayed_.read(name), recorded_.read(name));
    }
    // Checks along the way and at the end; never a stretch a replay could spin on.
    const std::string text = readFile(journal);
    const std::vector<EventLine> lines = eventLines(text);
    ASSERT_GE(lines.size(), 2u);
    EXPECT_TRUE(lines[lines.size() - 2].rest.starts_with(" c ")) << lines[lines.size() - 2].rest;
    for (const EventLine& line : lines) EXPECT_LE(line.gap, kQuietTurns) << line.rest;
    // A journal of the version before, without checks, still replays.
    replayed_.write("old.txt", versionOne(text));
    const GameRun old = replay(replayed_.path() / "old.txt");
    ASSERT_EQ(old.status, 0) << old.err;
    EXPECT_EQ(old.lastText, recorded_.read("last.txt"));
    EXPECT_EQ(replayed_.read("last.png"), recorded_.read("last.png"));
}

INSTANTIATE_TEST_SUITE_P(, EverySession, ::testing::ValuesIn(kSessions), PrintedCaseName());

// The temporary directory goes when the replay ends; --keep-dir keeps it and names it.
TEST_F(HeadlessReplay, WithoutADirectoryLeavesTheCurrentOneAlone) {
    const fs::path journal = record(kSessions[1]);
    EXPECT_NE(recorded_.read("setup.ini").find(" 300 "), std::string::npos);
    replayed_.write("setup.ini", "mine");
    fs::create_directory(replayed_.path() / "tmp");
    const std::string tmpdir = "TMPDIR=" + shellQuoted((replayed_.path() / "tmp").string());
    for (const bool keep : {false, true}) {
        SCOPED_TRACE(keep ? "kept" : "removed");
        std::vector<std::string> args = {"--headless", "--replay", journal.string(), "--last-text",
                                         "last.txt"};
        if (keep) args.push_back("--keep-dir");
        const GameRun run = replayed_.runProgram(args, tmpdir);
        ASSERT_EQ(run.status, 0) << run.err;
        EXPECT_EQ(run.lastText, recorded_.read("last.txt"));
        EXPECT_EQ(replayed_.read("setup.ini"), "mine");
        EXPECT_FALSE(replayed_.exists("topscore.rec"));
        const auto at = run.err.find("kept in ");
        ASSERT_EQ(at != std::string::npos, keep) << run.err;
        const std::vector<fs::directory_entry> left(
            fs::directory_iterator(replayed_.path() / "tmp"), fs::directory_iterator{});
        ASSERT_EQ(left.size(), keep ? 1u : 0u);
        if (!keep) continue;
        std::string dir = run.err.substr(at + 8);
        dir = dir.substr(0, dir.find('\n'));
        EXPECT_EQ(fs::path(dir), left[0].path());
        EXPECT_EQ(readFile(fs::path(dir) / "setup.ini"), recorded_.read("setup.ini"));
    }
}

// In a window the replay keeps the recorded pace (a short session, without frame pacing, so
// the banner takes no time) and ends on the same screen; the window's own input is ignored.
// A journal cut short ends there as it does headless.
TEST_F(HeadlessReplay, InAWindowEndsOnTheSameScreen) {
    recorded_.write("setup.ini", setupIni(750, 0));
    const GameRun recording =
        recorded_.run("wait 2.5\ndown Right\ndown Ctrl\nwait 0.5\n",
                      {"--battle", "2", "--record", "journal.txt", "--last-shot", "last.png"});
    ASSERT_EQ(recording.status, 0) << recording.err;
    const std::string whole = recorded_.read("journal.txt");
    const std::size_t middle = whole.find('\n', whole.size() / 2) + 2;
    recorded_.write("cut.txt", whole.substr(0, middle));
    struct Case {
        const char* journal;
        int status;
    };
    for (const Case& c : {Case{"journal.txt", 0}, Case{"cut.txt", 3}}) {
        SCOPED_TRACE(c.journal);
        const std::string journal = (recorded_.path() / c.journal).string();
        const GameRun run =
            replayed_.runProgram({"--dir", ".", "--replay", journal, "--last-shot", "window.png"},
                                 "SDL_VIDEODRIVER=offscreen");
        ASSERT_EQ(run.status, c.status) << run.err;
        const GameRun headless = replay(journal);
        ASSERT_EQ(headless.status, c.status) << headless.err;
        EXPECT_EQ(replayed_.read("window.png"), replayed_.read("last.png"));
        if (c.status == 0) {
            EXPECT_EQ(replayed_.read("last.png"), recorded_.read("last.png"));
        }
    }
}

TEST_F(HeadlessReplay, OptionsThatDoNotGoWithAReplayAreRefused) {
    replayed_.write("journal.txt", "korvalidy journal 1\n");
    for (const std::vector<std::string>& extra :
         std::vector<std::vector<std::string>>{{"--script", "s.txt"},
                                               {"--battle", "2"},
                                               {"--record", "again.txt"},
                                               {"--clock", "100"},
                                               {"--keep-dir", "--dir", "."}}) {
        std::vector<std::string> args = {"--headless", "--replay", "journal.txt"};
        args.insert(args.end(), extra.begin(), extra.end());
        SCOPED_TRACE(extra[0]);
        const GameRun run = replayed_.runProgram(args);
        EXPECT_EQ(run.status, 2);
        EXPECT_NE(run.err.find("--replay"), std::string::npos) << run.err;
    }
    const GameRun kept = replayed_.run("", {"--keep-dir"});
    EXPECT_EQ(kept.status, 2);
    EXPECT_NE(kept.err.find("--keep-dir keeps the temporary directory of a --replay"),
              std::string::npos)
        << kept.err;
    const GameRun run = replayed_.run("", {"--record", "no/such/dir/journal.txt"});
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.err.find("--record: cannot write no/such/dir/journal.txt"), std::string::npos)
        << run.err;
}

// A journal that does not fit the game ends the replay with a message instead of showing a
// session that never was.
TEST_F(HeadlessReplay, AJournalThatDoesNotFitIsAFatalError) {
    const std::string journal = readFile(record(kSessions[1]));
    // A timer step on the records screen, which waits for a key without reading the timer.
    const auto lastLine = journal.rfind('\n', journal.size() - 2) + 1;
    ASSERT_TRUE(journal.ends_with(" q\n"));
    const std::string stepAtTheEnd = journal.substr(0, lastLine) +
                                     journal.substr(lastLine, journal.size() - lastLine - 3) +
                                     " t 1\n0 q\n";
    // The session's end recorded as the game's own: the replayed game goes on polling.
    const std::string endedByItself = journal.substr(0, journal.size() - 2) + "e\n";
    // The first check of the session made to say something else.
    std::string otherCheck = journal;
    const auto check = otherCheck.find(" c ") + 3;
    otherCheck[check] = otherCheck[check] == '0' ? '1' : '0';
    // A duel started as battle 2.
    std::string otherBattle = readFile(record(kSessions[2]));
    const auto battle = otherBattle.find("\nbattle 0\n");
    ASSERT_NE(battle, std::string::npos);
    otherBattle.replace(battle, 10, "\nbattle 2\n");
    struct Case {
        const char* what;
        std::string text;
        std::string message;
    };
    const std::vector<Case> cases = {
        {"not a journal", "wait 3\n", "journal.txt:1: not a journal"},
        {"another version", "korvalidy journal 3\n", "journal.txt:1: journal version 3"},
        {"a bad event", "korvalidy journal 1\n1 t 786240\n3 z\n", "journal.txt:3: unknown event"},
        {"a bad mouse", "korvalidy journal 1\n1 m 1 700 0\n", "journal.txt:2:"},
        {"bad hex", "korvalidy journal 1\nfile setup.ini 4x\n", "journal.txt:2:"},
        {"a step the game does not read", stepAtTheEnd,
         "the game did not read the timer where the recorded session did"},
        {"an empty journal", "", "journal.txt: empty, not a journal"},
        {"a gap to spin on", "korvalidy journal 2\n2147483647 t 1\n",
         "journal.txt:2: 2147483647 turns after the line before"},
        {"a session that went on", endedByItself,
         "the game went on where the recorded session ended"},
        {"another check", otherCheck,
         "the game shows other screens or files than the recorded session did"},
        {"another battle", otherBattle, "replay: at turn "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        replayed_.write("journal.txt", c.text);
        const GameRun run = replay(replayed_.path() / "journal.txt");
        EXPECT_EQ(run.status, 1);
        EXPECT_NE(run.err.find(c.message), std::string::npos) << run.err;
        EXPECT_TRUE(run.err.starts_with("korvalidy: replay: ")) << run.err;
    }
    const GameRun missing = replay(replayed_.path() / "missing.txt");
    EXPECT_EQ(missing.status, 1);
    EXPECT_TRUE(missing.err.starts_with("korvalidy: replay: cannot read the journal "))
        << missing.err;
}

// A game that stops on an error of its own where the recorded one went on has departed too:
// here the replay's directory holds damaged ship pictures, which it reads before the content.
TEST_F(HeadlessReplay, AGameThatStopsWhereTheRecordedOneWentOnDeparted) {
    const fs::path journal = record(kSessions[0]);
    for (const auto& entry : fs::directory_iterator(replayed_.path()))
        if (entry.path().extension() == ".shp") fs::resize_file(entry.path(), 100);
    const GameRun run = replay(journal);
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.err.find("korvalidy: replay: at turn "), std::string::npos) << run.err;
    EXPECT_NE(run.err.find("the game stopped where the recorded session went on"),
              std::string::npos)
        << run.err;
}

// A recording cut short (a full disk, a crash) replays up to its last whole line, says where
// it was cut, and ends with the status of an incomplete journal.
TEST_F(HeadlessReplay, AJournalCutShortReplaysUpToItsLastWholeLine) {
    const std::string journal = readFile(record(kSessions[1]));
    const auto lineEnd = [&](int n) {  // the position after the n-th line end
        std::size_t at = 0;
        for (int i = 0; i < n; ++i) at = journal.find('\n', at) + 1;
        return at;
    };
    struct Case {
        const char* what;
        std::size_t size;
        std::string message;
    };
    const std::size_t middle = lineEnd(200);
    const std::vector<Case> cases = {
        {"at a line end", middle, "journal.txt: cut off after line 200, before the session's end"},
        {"after a line's first digit", middle + 1,
         "journal.txt:201: cut off in the middle of the line"},
        {"before a line's end", lineEnd(201) - 1,
         "journal.txt:201: cut off in the middle of the line"},
        {"in a file of the head", lineEnd(3) + 20,
         "journal.txt:4: cut off in the middle of the line"},
        {"before the last line's end", journal.size() - 1, "cut off in the middle of the line"},
    };
    std::string atTheLineEnd;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        replayed_.write("journal.txt", journal.substr(0, c.size));
        const GameRun run = replay(replayed_.path() / "journal.txt");
        EXPECT_EQ(run.status, 3) << run.err;
        EXPECT_TRUE(run.err.starts_with("korvalidy: replay: ")) << run.err;
        EXPECT_NE(run.err.find(c.message + "; replaying up to there"), std::string::npos)
            << run.err;
        EXPECT_NE(run.lastText, "");
        // A part of a line replays nothing more than the lines before it.
        if (c.size == middle) atTheLineEnd = run.lastText;
        if (c.size == middle + 1) {
            EXPECT_EQ(run.lastText, atTheLineEnd);
        }
    }
}

// A journal that cannot be written (a full disk) is reported at once and ends the recording,
// not the game, which writes its files as it would have; the status tells that the journal
// is incomplete, and what did reach the disk replays.
TEST_F(HeadlessReplay, ARecordingThatCannotBeWrittenStopsButTheGameGoesOn) {
    struct Case {
        const char* what;
        std::string journal;
        std::string shell;    // put in front of the program
        std::size_t written;  // bytes of the journal that reach the file
        std::string error;
    };
    // The shell's file size limit counts blocks of 512 bytes; the signal a write past it would
    // raise is ignored, so the write fails as on a full disk.
    const std::vector<Case> cases = {
        {"a full device", "/dev/full", "", 0, std::strerror(ENOSPC)},
        {"a file size limit", "journal.txt", "trap '' XFSZ; ulimit -f 2;", 1024,
         std::strerror(EFBIG)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.journal == "/dev/full" && !fs::exists("/dev/full")) {
            std::cout << "skipped: no /dev/full here\n";
            continue;
        }
        GameDir dir;
        dir.write("setup.ini", setupIni(600, 1));
        dir.write("script.txt", kSessions[1].script);
        const GameRun run = dir.runProgram(
            {"--headless", "--script", "script.txt", "--battle", "1", "--record", c.journal},
            c.shell);
        EXPECT_EQ(run.status, 3) << run.err;
        EXPECT_NE(run.err.find("korvalidy: --record: cannot write the journal " + c.journal + ": " +
                               c.error + "; the recording stops here, the game goes on"),
                  std::string::npos)
            << run.err;
        // The settings the session typed in after the cut.
        EXPECT_NE(dir.read("setup.ini").find(" 300 "), std::string::npos);
        if (c.written == 0) continue;
        const std::string journal = dir.read(c.journal);
        EXPECT_EQ(journal.size(), c.written);
        replayed_.write("journal.txt", journal);
        const GameRun replay = this->replay(replayed_.path() / "journal.txt");
        EXPECT_EQ(replay.status, 3) << replay.err;
        EXPECT_NE(replay.err.find("cut off"), std::string::npos) << replay.err;
    }
}

}  // namespace
}  // namespace korv::test
