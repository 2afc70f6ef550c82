// The host's layer types the joined player's answer into the game's keyboard as a press of
// the host's own key would (the character, and the digit key's make code on the latch), and
// never beside a key the host typed in the same turn, which answers first.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "hosts/net/host/host_backend.h"
#include "hosts/net/host/session_host.h"
#include "support/call_log_backend.h"
#include "support/host_view_parts.h"

namespace korv {
namespace {

// The host's window: on its next turn the host types `typed`.
class TypingWindow : public test::CallLogBackend {
  public:
    std::string typed;
    void turn(HostView& view, bool) override {
        for (char c : typed) view.keyboard.type(c);
        typed.clear();
    }
};

struct Case {
    const char* what;
    bool asked;
    std::string hostTyped;          // in the turn the answer is there
    std::vector<std::string> keys;  // what the game reads after that turn and the next
    std::uint8_t latch;             // the latch after that turn
};

class HostAnswer : public ::testing::Test, protected test::HostViewParts {};

TEST_F(HostAnswer, ThePlayersAnswerIsTypedAsTheHostsKeyWouldBe) {
    const Case cases[] = {
        {"the player's answer", true, "", {"2"}, 3},
        // The host's key closes the question; the player's answer is dropped with it.
        {"the host's own key in the same turn", true, "1", {"1"}, 0},
        {"no question", false, "", {}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::string error;
        SessionHost session(*parseListenAddress("127.0.0.1:0", error),
                            SessionHost::Identity{"test", 1}, [](const std::string&) {});
        TypingWindow window;
        HostBackend layer(window, session);
        Keyboard keys;
        HostView view{fb_, text_, keys, mouse_};
        if (c.asked) layer.setTopPlayerAsked(true);
        session.answers().offer("peer", AnswerKey{1, '2'});
        window.typed = c.hostTyped;
        layer.turn(view, false);
        EXPECT_EQ(keys.scanCode(), c.latch);
        std::vector<std::string> read;
        for (std::string k = keys.readKey(); !k.empty(); k = keys.readKey()) read.push_back(k);
        if (!read.empty()) layer.setTopPlayerAsked(false);  // the game took its answer
        layer.turn(view, false);
        for (std::string k = keys.readKey(); !k.empty(); k = keys.readKey()) read.push_back(k);
        EXPECT_EQ(read, c.keys);
    }
}

}  // namespace
}  // namespace korv
