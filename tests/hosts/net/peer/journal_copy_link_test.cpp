// A page peer's journal is the host's as it arrived: kept in whole lines, passed on untouched,
// none for a peer that got no journal, and bounded so that no host fills the page's memory.

#include "hosts/net/peer/journal_copy_link.h"

#include <gtest/gtest.h>

#include <deque>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "hosts/net/protocol/net_messages.h"
#include "support/scratch_directory.h"

namespace korv::test {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// A host that sends these messages, one a take, and then nothing.
class ScriptedLink : public LinkToHost {
  public:
    explicit ScriptedLink(std::deque<std::string> messages) : messages_(std::move(messages)) {}
    Event take(std::chrono::milliseconds, std::string& message) override {
        if (messages_.empty()) return Event::None;
        message = std::move(messages_.front());
        messages_.pop_front();
        return Event::Message;
    }
    void send(std::string_view) override {}
    void leave(const Departure&) override {}

  private:
    std::deque<std::string> messages_;
};

std::string contents(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

class JournalCopy : public ::testing::Test {
  protected:
    JournalCopy() : dir_(makeScratchDirectory("korv_copy")), file_(dir_ / "journal" / "peer") {}
    ~JournalCopy() override { fs::remove_all(dir_); }

    JournalCopyLink copying(std::deque<std::string> messages) {
        return JournalCopyLink(std::make_unique<ScriptedLink>(std::move(messages)), file_,
                               [this](const std::string& line) { said_.push_back(line); });
    }

    fs::path dir_;
    fs::path file_;
    std::vector<std::string> said_;
};

TEST_F(JournalCopy, KeepsTheJournalInWholeLinesAndPassesEveryMessageOn) {
    const std::vector<std::string> sent = {
        encodeMessage(Welcome{NetRole::Watcher, 40}),
        encodeMessage(JournalText{"korvalidy journal 2\ngame 1.1"}),
        encodeMessage(SessionCount{2, true}),
        encodeMessage(JournalText{"1\nbattle 0\n1 p 0\n1 "}),
        encodeMessage(JournalText{"p"}),
        encodeMessage(JournalText{" 0\n"}),
    };
    // What the file holds after each message.
    const std::vector<std::string> kept = {
        "",
        "korvalidy journal 2\n",
        "korvalidy journal 2\n",
        "korvalidy journal 2\ngame 1.11\nbattle 0\n1 p 0\n",
        "korvalidy journal 2\ngame 1.11\nbattle 0\n1 p 0\n",
        "korvalidy journal 2\ngame 1.11\nbattle 0\n1 p 0\n1 p 0\n",
    };
    JournalCopyLink link = copying({sent.begin(), sent.end()});
    for (std::size_t i = 0; i < sent.size(); ++i) {
        std::string message;
        ASSERT_EQ(link.take(0ms, message), LinkToHost::Event::Message);
        EXPECT_EQ(message, sent[i]) << i;
        EXPECT_EQ(contents(file_), kept[i]) << i;
    }
    EXPECT_TRUE(said_.empty());
}

TEST_F(JournalCopy, PassesThePathOn) {
    class RelayedPath final : public LinkToHost {
      public:
        Event take(std::chrono::milliseconds, std::string&) override { return Event::None; }
        void send(std::string_view) override {}
        void leave(const Departure&) override {}
        std::string_view path() const override { return "relayed"; }
    };
    JournalCopyLink link(std::make_unique<RelayedPath>(), file_, [](const std::string&) {});
    EXPECT_EQ(link.path(), "relayed");
}

TEST_F(JournalCopy, APeerGivenNoJournalKeepsNoFile) {
    JournalCopyLink link =
        copying({encodeMessage(Refusal{"a player is already joined"}), encodeMessage(Pong{7})});
    std::string message;
    while (link.take(0ms, message) == LinkToHost::Event::Message) {
    }
    EXPECT_FALSE(fs::exists(file_));
}

TEST_F(JournalCopy, StopsAtItsBoundAtALinesEndAndSaysSoOnce) {
    const std::string line = "1 p 0\n";
    std::string piece;
    while (piece.size() + line.size() <= kLongestJournalPiece) piece += line;
    std::deque<std::string> messages;
    for (std::size_t sent = 0; sent <= JournalCopyLink::kMostKept + 2 * piece.size();
         sent += piece.size())
        messages.push_back(encodeMessage(JournalText{piece}));
    const std::size_t count = messages.size();
    JournalCopyLink link = copying(std::move(messages));
    std::string message;
    for (std::size_t i = 0; i < count; ++i)
        ASSERT_EQ(link.take(0ms, message), LinkToHost::Event::Message);
    const auto size = fs::file_size(file_);
    EXPECT_LE(size, JournalCopyLink::kMostKept);
    EXPECT_GT(size, JournalCopyLink::kMostKept - piece.size());
    EXPECT_EQ(size % line.size(), 0u);
    EXPECT_EQ(said_, (std::vector<std::string>{
                         "the page keeps the host's journal only up to 64 MB: its journal ends "
                         "there"}));
}

}  // namespace
}  // namespace korv::test
