// A peer reads the host's journal as the network cuts it: in pieces that end anywhere, a line
// end or a "\r\n" split between two of them. Whatever the cuts, it must read what the whole
// text reads, the same journal or the same error at the same line.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "app/run_game.h"
#include "hosts/journal/journal.h"
#include "platform/cp866.h"
#include "platform/fatal_error.h"

namespace korv::test {
namespace {

bool sameEvent(const JournalEvent& a, const JournalEvent& b) {
    return a.turn == b.turn && a.kind == b.kind && a.value == b.value && a.x == b.x && a.y == b.y &&
           a.hash == b.hash;
}

void expectSame(const Journal& a, const Journal& b) {
    EXPECT_EQ(a.gameVersion, b.gameVersion);
    EXPECT_EQ(a.battle, b.battle);
    ASSERT_EQ(a.files.size(), b.files.size());
    for (std::size_t i = 0; i < a.files.size(); ++i) {
        EXPECT_EQ(a.files[i].name, b.files[i].name);
        EXPECT_EQ(a.files[i].bytes, b.files[i].bytes);
    }
    ASSERT_EQ(a.events.size(), b.events.size());
    for (std::size_t i = 0; i < a.events.size(); ++i)
        ASSERT_TRUE(sameEvent(a.events[i], b.events[i])) << "event " << i;
    EXPECT_EQ(a.cut, b.cut);
}

// Reads `text` in pieces of `size` bytes; after each the events read are the whole text's
// first ones. The journal, or the FatalError's message.
std::string readInPieces(const std::string& text, std::size_t size, const Journal* whole,
                         Journal& read) {
    JournalReader reader("j");
    try {
        for (std::size_t at = 0; at < text.size(); at += size) {
            reader.feed(std::string_view(text).substr(at, size));
            const auto& events = reader.journal().events;
            if (whole && !events.empty()) {
                EXPECT_LE(events.size(), whole->events.size());
                EXPECT_TRUE(sameEvent(events.back(), whole->events[events.size() - 1]));
            }
        }
        read = reader.finish();
    } catch (const FatalError& e) {
        return e.what();
    }
    return {};
}

// A real session's journal: a slot and the settings in its head, keys, the mouse, checks.
std::string recordedJournal() {
    GameDir dir;
    dir.write("setup.ini", utf8ToCp866("Максимальное кол-во звезд:  100\r\nЗадержка:  1\r\n"));
    dir.write("3", "a slot\r\n");
    const GameRun run = dir.run(
        "key Space\nwait 3\nkey Down 2\nkey Enter\nwait 0.5\ntype 40\nkey Enter\ntype 40\n"
        "key Enter\ntype 8\nkey Enter\nwait 1\nmouse -10 0 1\nwait 1\nmouse 3 0 0\nwait 1\n",
        {"--record", "journal.txt"});
    EXPECT_EQ(run.status, 0) << run.err;
    return dir.read("journal.txt");
}

TEST(JournalPieces, AnyCutsReadAsTheWholeText) {
    const std::string text = recordedJournal();
    ASSERT_GT(text.size(), 1000u);
    const std::string withCrLf = [&] {
        std::string s;
        for (char c : text) s += c == '\n' ? std::string("\r\n") : std::string(1, c);
        return s;
    }();
    struct Case {
        const char* what;
        std::string text;
    };
    const Case cases[] = {
        {"the whole session", text},
        {"a session that went by mail", withCrLf},
        {"cut in its last line", text.substr(0, text.size() - 3)},
        {"cut after a whole line", text.substr(0, text.rfind('\n', text.size() - 2) + 1)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const Journal whole = parseJournal(c.text, "j");
        ASSERT_GT(whole.events.size(), 100u);
        for (std::size_t size = 1; size <= c.text.size(); ++size) {
            SCOPED_TRACE(size);
            Journal read;
            ASSERT_EQ(readInPieces(c.text, size, &whole, read), "");
            expectSame(read, whole);
            if (HasFatalFailure()) return;
        }
    }
}

TEST(JournalPieces, AnyCutsFailAtTheSameLine) {
    const std::string text = recordedJournal();
    const std::size_t middle = text.find('\n', text.size() / 2) + 1;
    const std::string cases[] = {
        text.substr(0, middle) + "12 t\n" + text.substr(middle),   // a line missing a value
        text.substr(0, middle) + "3 z 1\n" + text.substr(middle),  // an unknown event
        "korvalidy journal 9\n" + text.substr(text.find('\n') + 1),
    };
    for (const std::string& bad : cases) {
        std::string whole;
        try {
            parseJournal(bad, "j");
        } catch (const FatalError& e) {
            whole = e.what();
        }
        ASSERT_FALSE(whole.empty());
        SCOPED_TRACE(whole);
        for (std::size_t size : {std::size_t{1}, std::size_t{2}, std::size_t{7}, std::size_t{64},
                                 std::size_t{4096}, bad.size()}) {
            Journal ignored;
            EXPECT_EQ(readInPieces(bad, size, nullptr, ignored), whole) << size;
        }
    }
}

}  // namespace
}  // namespace korv::test
