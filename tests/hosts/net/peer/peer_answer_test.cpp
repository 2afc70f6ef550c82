// A peer's keys drive nothing but the player's answer to the rematch question: while the
// replayed game asks the top player, the player's first 1 or 2 goes to the host, and the
// peer's line says that the answer is theirs.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "hosts/net/peer/peer_backend.h"
#include "hosts/net/peer/session_peer.h"
#include "support/call_log_backend.h"
#include "support/host_view_parts.h"
#include "support/scripted_link.h"

namespace korv {
namespace {

// The peer's window: on its next turn the player types `typed`.
class TypingDisplay : public test::CallLogBackend {
  public:
    std::string typed;
    void turn(HostView& view, bool) override {
        for (char c : typed) view.keyboard.type(c);
        typed.clear();
    }
};

class PeerAnswer : public ::testing::Test, protected test::HostViewParts {
  protected:
    void join(NetRole role) {
        std::string error;
        peer_ = std::make_unique<SessionPeer>(
            *parsePeerAddress("127.0.0.1", error), role, SessionPeer::Identity{"test", 1},
            [](const std::string&) {},
            std::make_unique<test::ScriptedLink>(
                test::ScriptedLink::welcome(role), LinkToHost::Event::None,
                [this](std::string_view bytes) { keepAnswer(bytes); }));
        layer_ = std::make_unique<PeerBackend>(display_, *peer_);
    }
    // The answer keys the peer sends, kept; the rest it sends is not looked at here.
    void keepAnswer(std::string_view bytes) {
        const DecodedMessage decoded = decodeMessage(bytes);
        if (const auto* a = decoded.message ? std::get_if<AnswerKey>(&*decoded.message) : nullptr)
            sent_.push_back(*a);
    }
    // One turn in which the player types `keys`; what the peer's line then says.
    std::string type(const std::string& keys) {
        display_.typed = keys;
        layer_->turn(view_, false);
        return display_.said;
    }

    std::vector<AnswerKey> sent_;
    TypingDisplay display_;
    std::unique_ptr<SessionPeer> peer_;
    std::unique_ptr<PeerBackend> layer_;
};

const std::string kPrompt =
    "ваш ответ: 1 — ещё бой, 2 — в меню (your answer: 1 — another fight, 2 — the menu)";

TEST_F(PeerAnswer, ThePlayersFirstAnswerToEachQuestionGoesToTheHost) {
    join(NetRole::Player);
    // Typed before the question, kept nowhere to answer it later.
    EXPECT_EQ(type("1"), peer_->status());
    layer_->setTopPlayerAsked(true);
    const std::string asked = type("");
    EXPECT_NE(asked.find(kPrompt), std::string::npos) << asked;
    // Keys that answer nothing, then the answer, then one too many.
    type("x3\r");
    EXPECT_TRUE(sent_.empty());
    const std::string answered = type("21");
    EXPECT_EQ(answered.find(kPrompt), std::string::npos) << answered;
    EXPECT_NE(answered.find("ответ 2 отправлен (answer 2 sent)"), std::string::npos) << answered;
    layer_->setTopPlayerAsked(false);
    EXPECT_EQ(type("1"), peer_->status());
    // The next question, as the host counts them too.
    layer_->setTopPlayerAsked(true);
    type("1");
    ASSERT_EQ(sent_.size(), 2u);
    EXPECT_EQ(sent_[0].question, 1);
    EXPECT_EQ(sent_[0].key, '2');
    EXPECT_EQ(sent_[1].question, 2);
    EXPECT_EQ(sent_[1].key, '1');
}

TEST_F(PeerAnswer, AWatcherIsAskedNothing) {
    join(NetRole::Watcher);
    layer_->setTopPlayerAsked(true);
    EXPECT_EQ(type("1"), peer_->status());
    EXPECT_TRUE(sent_.empty());
}

}  // namespace
}  // namespace korv
