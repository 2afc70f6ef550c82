// Which layers the options put between the game and its host: a recording (to --record's
// file, to a page's own, to a hosted session's peers), a replay, and a hosted session below
// the recorder. Fakes stand in for the display and the session's host, and say which of them
// a turn of the stack's top passes through.

#include "app/session_stack.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/host_choice.h"
#include "app/options.h"
#include "app/run_game.h"
#include "hosts/journal/journal.h"
#include "hosts/journal/recording_backend.h"
#include "hosts/net/protocol/net_messages.h"
#include "platform/fatal_error.h"
#include "support/host_view_parts.h"
#include "support/scratch_directory.h"
#include "support/scripted_link.h"

namespace korv::test {
namespace {

namespace fs = std::filesystem;

using Trace = std::vector<std::string>;

class FakeDisplay final : public Backend {
  public:
    explicit FakeDisplay(Trace& trace) : trace_(trace) {}
    double secondsSinceMidnight() override { return 43200; }
    void turn(HostView&, bool) override { trace_.push_back("display"); }

  private:
    Trace& trace_;
};

// A hosted session whose layer passes each turn on and whose peers are a string.
class FakeSession final : public HostedSession, public Backend {
  public:
    FakeSession(Trace& trace, Backend& below) : trace_(trace), below_(below) {}
    Backend& layer() override { return *this; }
    void append(std::string_view text) override { sent += text; }
    void markWhole(std::int64_t) override {}
    void end() override { ended = true; }
    double secondsSinceMidnight() override { return below_.secondsSinceMidnight(); }
    void turn(HostView& view, bool idle) override {
        trace_.push_back("session");
        below_.turn(view, idle);
    }
    std::string sent;
    bool ended = false;

  private:
    Trace& trace_;
    Backend& below_;
};

// A host that lets a watcher in with the journal's head and a turn, sent in two pieces that
// cut a line, and then says nothing.
constexpr std::string_view kSentJournal = "korvalidy journal 2\ngame 1.0\nbattle 0\n1 p 0\n";
std::unique_ptr<LinkToHost> journalSendingLink() {
    using test::ScriptedLink;
    const std::string journal(kSentJournal);
    auto steps = ScriptedLink::welcome(NetRole::Watcher, journal.size());
    steps.push_back(ScriptedLink::message(JournalText{journal.substr(0, 30)}));
    steps.push_back(ScriptedLink::message(JournalText{journal.substr(30)}));
    return std::make_unique<ScriptedLink>(std::move(steps));
}

Options optionsOf(std::vector<std::string> args, bool inPage) {
    args.insert(args.begin(), "korvalidy");
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    return parseOptions(static_cast<int>(argv.size()), argv.data(), inPage);
}

class SessionStackTest : public ::testing::Test {
  protected:
    SessionStackTest() : dir_(makeScratchDirectory("korv_stack")) {}
    ~SessionStackTest() override { fs::remove_all(dir_); }

    // A host whose session (when the build has one) is the fake.
    HostChoice choice(bool canHost, bool inPage) {
        HostChoice c;
        if (canHost)
            c.hostSession = [this](const Options&, const SessionIdentity&, auto,
                                   Backend& below) -> std::unique_ptr<HostedSession> {
                auto s = std::make_unique<FakeSession>(trace_, below);
                session_ = s.get();
                return s;
            };
        if (inPage) {
            c.page.emplace();
            c.page->journalFile = dir_ / "journal" / "session.journal";
        }
        return c;
    }

    // A journal of a session that went straight into `battle`.
    fs::path recordedJournal(int battle) {
        const fs::path file = dir_ / "recorded.journal";
        const Options o =
            optionsOf({"--record", file.string(), "--battle", std::to_string(battle)}, false);
        const HostChoice c = choice(false, false);
        SessionStack stack(o, KORVALIDY_GAME_DIR, c);
        stack.build(std::make_unique<FakeDisplay>(trace_), dir_);
        return file;
    }

    fs::path dir_;
    Trace trace_;
    FakeSession* session_ = nullptr;
};

TEST_F(SessionStackTest, TheOptionsChooseTheLayers) {
    struct Case {
        const char* what;
        std::vector<std::string> args;  // "JOURNAL" stands for a recorded journal's path
        bool inPage;
        bool records;
        bool hosts;
        const char* journalFile;  // where the journal goes, below the scratch directory
        Trace turn;               // what one turn of the stack's top passes through
    };
    const Case cases[] = {
        {"a game of its own", {}, false, false, false, nullptr, {"display"}},
        {"--record", {"--record", "out.journal"}, false, true, false, "out.journal", {"display"}},
        {"--host", {"--host", "0"}, false, true, true, nullptr, {"session", "display"}},
        {"--host with --record",
         {"--host", "0", "--record", "out.journal"},
         false,
         true,
         true,
         "out.journal",
         {"session", "display"}},
        {"a page", {}, true, true, false, "journal/session.journal", {"display"}},
        {"a page's replay", {"--replay", "JOURNAL"}, true, false, false, nullptr, {}},
        {"--replay", {"--replay", "JOURNAL"}, false, false, false, nullptr, {}},
    };
    const fs::path journal = recordedJournal(3);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<std::string> args = c.args;
        for (std::string& a : args)
            if (a == "JOURNAL")
                a = journal.string();
            else if (a == "out.journal")
                a = (dir_ / a).string();
        fs::remove_all(dir_ / "out.journal");
        fs::remove_all(dir_ / "journal");
        trace_.clear();
        session_ = nullptr;
        const Options o = optionsOf(args, c.inPage);
        const HostChoice host = choice(true, c.inPage);
        SessionStack stack(o, KORVALIDY_GAME_DIR, host);
        Backend& top = stack.build(std::make_unique<FakeDisplay>(trace_), dir_);

        EXPECT_EQ(stack.recorder() != nullptr, c.records);
        if (c.records) {
            EXPECT_EQ(&top, stack.recorder());
        }
        EXPECT_EQ(stack.played() != nullptr, o.replay.has_value());
        // A replay starts the battle its journal did, whatever the options say.
        if (o.replay) {
            EXPECT_EQ(stack.battle(), 3);
        }
        ASSERT_EQ(session_ != nullptr, c.hosts);
        // The recorder writes the journal's head at once: to its file and to the peers.
        const std::string head = "korvalidy journal ";
        if (c.hosts) {
            EXPECT_TRUE(session_->sent.starts_with(head));
        }
        for (const std::string file : {"out.journal", "journal/session.journal"}) {
            const bool wanted = c.journalFile && file == c.journalFile;
            EXPECT_EQ(fs::exists(dir_ / file), wanted) << file;
            if (wanted) {
                EXPECT_TRUE(readFile(dir_ / file).starts_with(head)) << file;
            }
        }

        trace_.clear();
        HostViewParts parts;
        if (!o.replay) top.turn(parts.view_, false);
        EXPECT_EQ(trace_, c.turn);
        if (c.hosts) {
            stack.finishRecording(parts.fb_);
            EXPECT_TRUE(session_->ended);
        }
    }
}

// A page keeps what the host sent, in whole lines; a window keeps nothing of a session it
// did not record.
TEST_F(SessionStackTest, APagePeersJournalIsTheHostsAsItCame) {
    for (const bool inPage : {true, false}) {
        SCOPED_TRACE(inPage ? "a page" : "a window");
        fs::remove_all(dir_ / "journal");
        const Options o = optionsOf({"--watch", "127.0.0.1:9"}, inPage);
        HostChoice c = choice(false, inPage);
        c.linkToHost = [](const NetAddress&, const char*) { return journalSendingLink(); };
        SessionStack stack(o, KORVALIDY_GAME_DIR, c);
        stack.join(nullptr);
        const fs::path kept = dir_ / "journal" / "session.journal";
        EXPECT_EQ(fs::exists(kept), inPage);
        if (inPage) {
            EXPECT_EQ(readFile(kept), kSentJournal);
        }
    }
}

TEST_F(SessionStackTest, AProgramThatCannotHostRefusesToPretend) {
    const Options o = optionsOf({"--host", "0"}, false);
    const HostChoice host = choice(false, false);
    SessionStack stack(o, KORVALIDY_GAME_DIR, host);
    EXPECT_THROW(stack.build(std::make_unique<FakeDisplay>(trace_), dir_), FatalError);
}

}  // namespace
}  // namespace korv::test
