// How a run says it ended, beside the game's last screen: in the window's title and on the
// page, Russian first with stderr's English after it (docs/ARCHITECTURE.md), never the English
// alone. A peer is played to the end of a session of a host the test makes up.

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/host_choice.h"
#include "app/options.h"
#include "app/run.h"
#include "hosts/net/protocol/net_messages.h"
#include "support/russian_first.h"
#include "support/scratch_directory.h"
#include "support/scripted_link.h"

namespace korv::test {
namespace {

namespace fs = std::filesystem;

// A window that shows nothing: what it would put in its title after the game's end.
class TitleOnly final : public Backend {
  public:
    explicit TitleOnly(std::optional<std::string>& title) : title_(title) {}
    double secondsSinceMidnight() override { return 43200; }
    void turn(HostView&, bool) override {}
    void showFatalError(HostView&, std::string_view message) override { title_ = message; }
    void sleepFor(std::chrono::nanoseconds) override {}

  private:
    std::optional<std::string>& title_;
};

// A host that lets a watcher in with a journal of a few quiet turns and then ends the session
// (`ends`) or is gone.
std::unique_ptr<LinkToHost> shortSession(bool ends) {
    using test::ScriptedLink;
    std::string journal = "korvalidy journal 2\ngame 1.0\nbattle 0\n";
    for (int i = 0; i < 20; ++i) journal += "1 p 0\n";
    auto steps = ScriptedLink::welcome(NetRole::Watcher, journal.size());
    steps.push_back(ScriptedLink::message(JournalText{journal}));
    steps.push_back(ends ? ScriptedLink::message(SessionEnd{}) : ScriptedLink::closed());
    return std::make_unique<ScriptedLink>(std::move(steps));
}

struct Ended {
    int status = -1;
    std::optional<std::string> title;  // what the window's title says, after the name
    std::optional<std::string> page;   // what the run tells a page
};

Ended watchToTheEnd(bool hostEnds, bool inPage) {
    const fs::path dir = makeScratchDirectory("korv_end_words");
    Ended ended;
    HostChoice choice{
        .makeDisplay = [&](const Options&,
                           const fs::path&) { return std::make_unique<TitleOnly>(ended.title); },
        .contentDirectory = [](const Options&) { return fs::path(KORVALIDY_GAME_DIR); },
        .workingDirectory = [&](const Options&, ReplayDirectory&) { return dir; },
        .linkToHost = [&](const NetAddress&, const char*) { return shortSession(hostEnds); },
        .hostSession = {},
        .page = std::nullopt,
        .joinByCode = {},
        .listSessions = {},
    };
    if (inPage) {
        choice.page.emplace();
        choice.page->journalFile = dir / "journal" / "session.journal";
        choice.page->reportEnd = [&](int, std::string_view message) { ended.page = message; };
    }
    std::vector<std::string> args = {"korvalidy", "--watch", "127.0.0.1:9"};
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    ended.status = run(parseOptions(static_cast<int>(argv.size()), argv.data(), inPage), choice);
    fs::remove_all(dir);
    return ended;
}

TEST(EndWords, APeersTitleAndPageSayTheEndInRussianFirst) {
    struct Case {
        const char* what;
        bool hostEnds;
        int status;
        const char* english;  // what stderr says, which the Russian comes before
    };
    const Case cases[] = {
        {"the host ended the session", true, 0, "the host ended the session"},
        {"the link was lost", false, 1, "the connection to the host at 127.0.0.1:9 was lost"},
    };
    for (const Case& c : cases) {
        for (const bool inPage : {false, true}) {
            SCOPED_TRACE(std::string(c.what) + (inPage ? ", a page" : ", a window"));
            const Ended ended = watchToTheEnd(c.hostEnds, inPage);
            EXPECT_EQ(ended.status, c.status);
            ASSERT_TRUE(ended.title.has_value());
            EXPECT_TRUE(russianFirst(*ended.title)) << *ended.title;
            EXPECT_NE(ended.title->find(c.english), std::string::npos) << *ended.title;
            if (!inPage) continue;
            // The page puts its own Russian before an error ("Игра остановлена из-за ошибки"),
            // but takes the host's end as the run says it.
            ASSERT_TRUE(ended.page.has_value());
            EXPECT_NE(ended.page->find(c.english), std::string::npos) << *ended.page;
            if (c.hostEnds) {
                EXPECT_TRUE(russianFirst(*ended.page)) << *ended.page;
            }
        }
    }
}

}  // namespace
}  // namespace korv::test
