// The journal reader on its own: journals cut at any byte, turn gaps that would make a replay
// spin, the versions it reads, the check lines; and the check itself, which must change with
// anything a departed replay could show and be the same number on every host.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "hosts/journal/journal.h"
#include "hosts/journal/journal_check.h"
#include "platform/fatal_error.h"

namespace korv::test {
namespace {

// A journal with every kind of line, written by the journal's own formatter.
std::string sampleJournal() {
    // Only the version, battle number and files are set here; the formatter supplies whatever else
    // the head needs.
    Journal head;
    head.gameVersion = "1.11";
    head.battle = 3;
    // The three files cover the three states a head must carry: bytes that are not plain text,
    // including a line end inside the content; a file that is absent (nullopt); and a file that is
    // there but empty. The last two must stay distinct.
    head.files = {{"setup.ini", std::string("\x8c\xa0\r\n", 4)},
                  {"topscore.rec", std::nullopt},
                  {"4", std::string()}};
    std::string text = formatJournalHead(head);
    // Turns may repeat but never go down, because each line holds the distance from the line
    // before. The values include a negative one and a check with its top bit set, and the list
    // closes with 'q', without which the journal would read as cut.
    const std::vector<JournalEvent> events = {{1, 't', 786240},
                                              {56, 't', 12},
                                              {56, 'c', 0, 0, 0, 0xfedcba9876543210ULL},
                                              {900, 'p', 0},
                                              {910, 'k', 0x8d},
                                              {910, 'x', 72},
                                              {911, 's', 29},
                                              {950, 'm', 3, 639, 479},
                                              {1200, 'p', -786000},
                                              {1300, 'c', 0, 0, 0, 7},
                                              {1300, 'q'}};
    std::int64_t turn = 0;
    for (const JournalEvent& e : events) {
        // The formatter needs the previous event's turn to write the gap: 910 after 900 gives 10,
        // and the second event of turn 910 gives 0.
        text += formatJournalEvent(e, turn);
        turn = e.turn;
    }
    return text;
}

// Returns the reader's message, or an empty string when the text was read. Only FatalError is
// caught, so any other exception still fails the test.
std::string failure(std::string_view text) {
    try {
        parseJournal(text, "j");
    } catch (const FatalError& e) {
        return e.what();
    }
    return "";
}

bool sameEvents(const std::vector<JournalEvent>& a, const std::vector<JournalEvent>& b) {
    // Sizes are compared first so that indexing b below stays in range.
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (a[i].turn != b[i].turn || a[i].kind != b[i].kind || a[i].value != b[i].value ||
            a[i].x != b[i].x || a[i].y != b[i].y || a[i].hash != b[i].hash)
            return false;
    return true;
}

TEST(JournalReading, AJournalCutAtAnyByteKeepsItsWholeLines) {
    const std::string whole = sampleJournal();
    const Journal all = parseJournal(whole, "j");
    ASSERT_FALSE(all.cut);
    ASSERT_EQ(all.events.size(), 11u);
    EXPECT_EQ(all.files.size(), 3u);
    EXPECT_EQ(failure(""), "replay: j: empty, not a journal");
    // Counts the first line with its line end, so a cut of exactly this size already has one whole
    // line and goes on to the comparison below.
    const std::size_t firstLine = whole.find('\n') + 1;
    // Starts at 1 because empty text has a message of its own, and stops short of the full size
    // because the whole journal is not cut.
    for (std::size_t size = 1; size < whole.size(); ++size) {
        SCOPED_TRACE("cut after " + std::to_string(size) + " bytes");
        const std::string_view cut = std::string_view(whole).substr(0, size);
        if (size < firstLine) {
            EXPECT_EQ(failure(cut), "replay: j:1: cut off in its first line, nothing to replay");
            continue;
        }
        // What the reader must keep: the lines up to the last line end.
        const std::string_view kept = cut.substr(0, cut.rfind('\n') + 1);
        // Adding a quit line turns the kept lines into a complete journal, so the reader itself
        // supplies the expected result, even where the cut falls inside the head.
        const Journal expected = parseJournal(std::string(kept) + "0 q\n", "j");
        const Journal read = parseJournal(cut, "j");
        // Must be an ASSERT: the message is dereferenced below.
        ASSERT_TRUE(read.cut);
        std::vector<JournalEvent> events = expected.events;
        // Drops the quit line added above, which the cut journal never had.
        events.pop_back();
        EXPECT_TRUE(sameEvents(read.events, events));
        EXPECT_EQ(read.files.size(), expected.files.size());
        EXPECT_EQ(read.battle, expected.battle);
        const auto lines = std::count(kept.begin(), kept.end(), '\n');
        EXPECT_EQ(
            *read.cut,
            kept.size() == size
                ? "j: cut off after line " + std::to_string(lines) + ", before the session's end"
                : "j:" + std::to_string(lines + 1) + ": cut off in the middle of the line");
    }
}

TEST(JournalReading, RefusesWhatItCannotReplay) {
    struct Case {
        const char* what;
        std::string text;
        std::string message;  // empty: read
    };
    const std::string head = "korvalidy journal 2\ngame 1.11\nbattle 0\n";
    const std::vector<Case> cases = {
        {"the longest gap", head + "1000000 t 5\n0 q\n", ""},
        {"a gap one longer", head + "1000001 t 5\n0 q\n",
         "replay: j:4: 1000001 turns after the line before: a game never goes more than 1000000 "
         "without one"},
        {"the gap that spun", head + "2147483647 k 41\n", "replay: j:4: 2147483647 turns"},
        {"a gap past any number", head + "99999999999999999999 t 1\n", "replay: j:4: '99999"},
        {"a negative gap", head + "-1 t 1\n", "replay: j:4: '-1' is not a number"},
        {"version 1", "korvalidy journal 1\ngame 1.11\nbattle 0\n1 t 5\n0 e\n", ""},
        {"line ends that went by mail twice",
         "korvalidy journal 2\r\r\ngame 1.11\r\r\nbattle 0\r\n1 t 5\r\r\n0 q\r\n", ""},
        {"version 3", "korvalidy journal 3\n",
         "replay: j:1: journal version 3, this program "
         "reads versions 1 to 2"},
        {"version 0", "korvalidy journal 0\n", "replay: j:1: journal version 0"},
        {"a short check", head + "1 c 12\n", "replay: j:4: '12' is not a check of 16 hex digits"},
        {"a long check", head + "1 c 0123456789abcdef0\n", "replay: j:4: '0123456789abcdef0'"},
        {"a check that is no number", head + "1 c 0123456789abcdeg\n", "replay: j:4: '0123"},
        {"a check without its number", head + "1 c\n", "replay: j:4: event 'c' wants 1 values"},
        // What it quotes reaches a terminal: its control bytes are shown, not obeyed, and a
        // long word is cut.
        {"an unknown line that clears the screen", head + "\x1b[2J\n",
         "replay: j:4: unknown line '\\x1b[2J'"},
        {"an event of a control byte", head + "1 \x07\n", "replay: j:4: unknown event '\\x07'"},
        {"a number of a colour escape", head + "1 t \x1b[31m\n",
         "replay: j:4: '\\x1b[31m' is not a number"},
        {"a long unknown line", head + std::string(60'000, 'u') + "\n",
         "replay: j:4: unknown line '" + std::string(80, 'u') + "…'"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string message = failure(c.text);
        if (c.message.empty())
            EXPECT_EQ(message, "");
        else
            EXPECT_EQ(message.substr(0, c.message.size()), c.message) << message;
    }
}

// A live session's stream is held to what its recorder writes; a file of the same text keeps
// the looser bounds of old journals.
TEST(JournalReading, ALiveStreamIsHeldToWhatTheRecorderWrites) {
    struct Case {
        const char* what;
        std::string text;
        std::string live;  // the live reader's message; empty: read
    };
    const std::string head = "korvalidy journal 2\ngame 1.11\nbattle 0\n";
    const std::vector<Case> cases = {
        {"the recorder's longest gap", head + "1000 p 0\n0 q\n", ""},
        {"a gap one longer", head + "1000 p 0\n1001 p 0\n",
         "replay: j:5: 1001 turns after the line before: a game never goes more than 1000 "
         "without one"},
        {"the head's files", head + "file setup.ini 41\nnofile 3\nfile 9\n1 t 5\n0 q\n", ""},
        {"a file line after the events", head + "1 t 5\nfile setup.ini 41\n",
         "replay: j:5: a file line after the events began"},
        {"a file the game does not change", head + "nofile \x1b[2Jtd.dat\n",
         "replay: j:4: a file line for '\\x1b[2Jtd.dat', none of the game's changeable files"},
        {"a file twice", head + "file 3 41\nfile 3 42\n", "replay: j:5: a second file line for 3"},
        {"a line beyond the longest live line", head + "file 3 " + std::string(1 << 20, '4'),
         "replay: j:4: a line longer than 1048576 bytes"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::string live;
        try {
            JournalReader reader("j", kLiveJournalLimits);
            reader.feed(c.text);
        } catch (const FatalError& e) {
            live = e.what();
        }
        EXPECT_EQ(live, c.live);
        JournalReader file("j");
        EXPECT_NO_THROW(file.feed(c.text));
    }
}

TEST(JournalReading, ChecksKeepAllTheirBits) {
    // No bits, the lowest, the highest and all of them: lost leading zeros or a signed conversion
    // would show here.
    for (const std::uint64_t hash : {0ULL, 1ULL, 0x8000000000000000ULL, ~0ULL}) {
        const std::string line = formatJournalEvent({5, 'c', 0, 0, 0, hash}, 0);
        // "5 c " is 4 characters, then 16 digits and the line end: 21, even for a check of 0.
        EXPECT_EQ(line.size(), 21u) << line;
        const Journal j = parseJournal("korvalidy journal 2\n" + line + "0 q\n", "j");
        ASSERT_EQ(j.events.size(), 2u);
        EXPECT_EQ(j.events[0].hash, hash) << line;
    }
}

// Every part of what a replay could get wrong moves the check; and the check of a known
// screen and files is a known number, whatever the host.
TEST(JournalCheck, ChangesWithTheScreenAndEveryChangeableFile) {
    // Builds a new screen for each use, so one case's change cannot leak into the next.
    const auto fresh = [] {
        auto fb = std::make_unique<Framebuffer>();
        fb->palette[1] = {63, 0, 21};
        return fb;
    };
    const std::vector<ChangeableFile> files = {{"setup.ini", "abc"}, {"0", std::nullopt}};
    const auto base = fresh();
    const std::uint64_t check = sessionCheck(*base, files);
    // FNV-1a 64 over the pixels, the colour table and each file's name and bytes, each after
    // its length in 8 bytes, least significant first (1 more for a file that is there).
    EXPECT_EQ(check, 0xb603c9b55ea1afccULL);

    struct Case {
        const char* what;
        // Null leaves the screen as it was; the files are always the full list to hash.
        void (*screen)(Framebuffer&);
        std::vector<ChangeableFile> files;
    };
    // The last case has the same content bytes in the same order as the base, "abc" against "ab"
    // and "c", so only the lengths and the names' places tell them apart. An absent file counts as
    // length 0 and an empty one as 1, which separates gone from emptied.
    const std::vector<Case> cases = {
        {"a pixel", [](Framebuffer& fb) { fb.at(639, 479) = 1; }, files},
        {"a colour", [](Framebuffer& fb) { fb.palette[255].blue = 1; }, files},
        {"a byte of a file", nullptr, {{"setup.ini", "abd"}, {"0", std::nullopt}}},
        {"a longer file", nullptr, {{"setup.ini", "abcd"}, {"0", std::nullopt}}},
        {"a file emptied", nullptr, {{"setup.ini", ""}, {"0", std::nullopt}}},
        {"a file gone", nullptr, {{"setup.ini", std::nullopt}, {"0", std::nullopt}}},
        {"a file made empty", nullptr, {{"setup.ini", "abc"}, {"0", ""}}},
        {"bytes moved to the next file", nullptr, {{"setup.ini", "ab"}, {"0", "c"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const auto fb = fresh();
        if (c.screen) c.screen(*fb);
        // Each case is compared with the base check only, not with the other cases.
        EXPECT_NE(sessionCheck(*fb, c.files), check);
    }
}

}  // namespace
}  // namespace korv::test
