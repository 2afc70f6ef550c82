// What a peer sends reaches the host's game and is answered while the game waits, not a frame
// later: the player's motion is the game's at its next read, a ping is answered before the
// timer's next step, and the host times the player's round trip itself, for a page too.
// Frames are counted on a window of the test's own, whose clock moves on by its turns.

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <future>
#include <memory>
#include <optional>
#include <regex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "hosts/net/host/host_backend.h"
#include "hosts/net/host/session_host.h"
#include "hosts/net/protocol/content_hash.h"
#include "hosts/net/raw_peer.h"
#include "hosts/net/raw_websocket.h"
#include "platform/timer_clock.h"
#include "support/host_view_parts.h"

namespace korv {
namespace {

using namespace std::chrono_literals;

// A window's idle sleeps without the wall clock: an idle turn sleeps until the timer's next
// step, or as long as the layer above limits it to; a busy turn takes a tenth of a
// millisecond. A display that never sleeps (a headless run's) takes a millisecond a turn.
class ClockedWindow : public Backend {
  public:
    explicit ClockedWindow(bool sleeps) : sleeps_(sleeps) {}

    // `action` runs in the window's `n`th turn from now (1: the next), as it sleeps.
    void inTurn(int n, std::function<void()> action) {
        countdown_ = n;
        action_ = std::move(action);
    }
    double step() const { return timerStep(clock_); }

    double secondsSinceMidnight() override { return clock_; }
    void turn(HostView&, bool idle) override {
        if (countdown_ > 0 && --countdown_ == 0) std::exchange(action_, {})();
        if (!idle || !sleeps_) {
            clock_ += sleeps_ ? 0.0001 : 0.001;
        } else if (limit_ && *limit_ < 50ms) {
            clock_ += std::chrono::duration<double>(*limit_).count();
        } else {
            clock_ = (step() + 1) / kTimerStepsPerSecond + kPastTheStep;
        }
    }
    bool limitIdleSleep(std::chrono::microseconds longest) override {
        limit_ = longest;
        return sleeps_;
    }

  private:
    bool sleeps_;
    std::optional<std::chrono::microseconds> limit_;
    int countdown_ = 0;
    std::function<void()> action_;
    double clock_ = 12 * 3600.0 + 0.0001;  // just after a step began
};

// A hosted game's layers, without the game: the test gives the host its turns as the game's
// polls would.
class HostedGame : public test::HostViewParts {
  public:
    explicit HostedGame(bool windowSleeps, bool web = false)
        : window(windowSleeps),
          host(
              *parseListenAddress("127.0.0.1:0", error_),
              SessionHost::Identity{KORVALIDY_VERSION, contentHash(KORVALIDY_GAME_DIR)},
              [this](const std::string& line) { said_.push_back(line); },
              web ? SessionHost::WebListen{std::uint16_t{0}, {}} : SessionHost::WebListen{}),
          layer(window, host) {}

    // Runs `peerSide`, which blocks as a peer on a machine of its own would, on a thread of
    // its own while the host has busy turns; its result.
    template <typename F>
    auto whileServed(F peerSide) {
        auto done = std::async(std::launch::async, peerSide);
        while (done.wait_for(1ms) != std::future_status::ready) layer.turn(view_, false);
        return done.get();
    }
    std::unique_ptr<test::RawPeer> joinedPlayer() {
        const std::uint16_t port = enetPort();
        auto peer = whileServed([port] {
            auto p = std::make_unique<test::RawPeer>(port);
            p->send(test::ownHello(NetRole::Player));
            EXPECT_TRUE(p->welcomed());
            return p;
        });
        for (int i = 0; i < 1000 && !host.playerJoined(); ++i) layer.turn(view_, false);
        EXPECT_TRUE(host.playerJoined());
        return peer;
    }
    // The ports the host names as it starts: its own, and its WebSocket one.
    std::uint16_t enetPort() const { return portSaidAfter("hosting a session on 127.0.0.1:"); }
    std::uint16_t webPort() const {
        return portSaidAfter("page peers join over WebSocket at 127.0.0.1:");
    }

  private:
    std::uint16_t portSaidAfter(const std::string& words) const {
        for (const std::string& line : said_)
            if (line.rfind(words, 0) == 0)
                return static_cast<std::uint16_t>(std::stoi(line.substr(words.size())));
        ADD_FAILURE() << "the host did not say \"" << words << "\"";
        return 0;
    }

    std::string error_;
    std::vector<std::string> said_;

  public:
    ClockedWindow window;
    SessionHost host;
    HostBackend layer;
};

struct Arrival {
    const char* what;
    bool windowSleeps;
    int windowTurn;  // of the game's idle turn, in which the message arrives
};

const Arrival kArrivals[] = {
    {"in the third short sleep of a window's idle turn", true, 3},
    {"in the first of a window's idle turn", true, 1},
    {"during a headless display's idle turn", false, 1},
};

// The duel reads the mouse once a frame, in a poll where the game only waits: motion that
// arrives while it waits there is seen by that very read, as the host's own mouse would be.
TEST(HostLatency, ThePlayersMotionReachesTheGamesNextRead) {
    for (const Arrival& a : kArrivals) {
        SCOPED_TRACE(a.what);
        HostedGame game(a.windowSleeps);
        auto player = game.joinedPlayer();
        const int before = game.view_.mouse.read().x;
        const double step = game.window.step();
        game.window.inTurn(a.windowTurn, [&] {
            player->send(MouseInput{5, 0, 0});
            std::this_thread::sleep_for(2ms);  // the sleep in which it arrives
        });
        game.layer.turn(game.view_, true);
        EXPECT_EQ(game.view_.mouse.read().x, before + 5) << "the game's read missed it";
        EXPECT_EQ(game.window.step(), step) << "the read came at the next frame";
    }
}

// A ping that comes while the game waits is answered in the same wait, before the timer's next
// step begins the next frame: the round trip the peer shows is the network's.
TEST(HostLatency, APingIsAnsweredBeforeTheNextFrame) {
    for (const Arrival& a : kArrivals) {
        SCOPED_TRACE(a.what);
        HostedGame game(a.windowSleeps);
        auto player = game.joinedPlayer();
        const double step = game.window.step();
        std::optional<double> answeredIn;  // the step in which the pong reached the peer
        const auto listen = [&] {
            for (const NetMessage& m : player->receive(200ms))
                if (const auto* pong = std::get_if<Pong>(&m); pong && pong->stamp == 4242)
                    answeredIn = game.window.step();
        };
        game.window.inTurn(a.windowTurn, [&] {
            player->send(Ping{4242});
            std::this_thread::sleep_for(2ms);
            game.window.inTurn(1, listen);
        });
        game.layer.turn(game.view_, true);
        // A display that never sleeps had no more turns in it.
        if (!answeredIn) listen();
        EXPECT_TRUE(answeredIn) << "no pong within the turn";
        EXPECT_EQ(answeredIn.value_or(-1), step) << "answered in the next frame";
    }
}

// The title's round trip to the player is the host's own measurement, for a page player as
// for a window's: none until the player answers the host's ping, then the time it took.
TEST(HostLatency, TheHostTimesThePlayersRoundTripPageOrWindow) {
    const auto measured = [](HostedGame& game) {
        for (int i = 0; i < 1000 && game.host.status().find("игрок … мс") != std::string::npos; ++i)
            game.layer.turn(game.view_, false);
        return std::regex_search(game.host.status(), std::regex("игрок [0-9]+ мс"));
    };
    const auto pingIn = [](const std::string& bytes) -> std::optional<std::uint32_t> {
        const DecodedMessage m = decodeMessage(bytes);
        const auto* ping = m.message ? std::get_if<Ping>(&*m.message) : nullptr;
        if (!ping) return std::nullopt;
        return ping->stamp;
    };
    {
        SCOPED_TRACE("a window's player");
        HostedGame game(true);
        auto player = game.joinedPlayer();
        EXPECT_NE(game.host.status().find("игрок … мс"), std::string::npos) << game.host.status();
        const std::optional<std::uint32_t> stamp = game.whileServed([&] {
            // The host asks once a second.
            for (int i = 0; i < 100; ++i)
                for (const NetMessage& m : player->receive(50ms))
                    if (const auto s = pingIn(encodeMessage(m))) return s;
            return std::optional<std::uint32_t>();
        });
        ASSERT_TRUE(stamp) << "the host did not ask";
        player->send(Pong{*stamp});
        EXPECT_TRUE(measured(game)) << game.host.status();
    }
    {
        SCOPED_TRACE("a page's player");
        HostedGame game(true, true);
        test::RawWebSocket page(game.webPort());
        const std::optional<std::uint32_t> stamp = game.whileServed([&] {
            if (page.handshake("/", "").find(" 101 ") == std::string::npos)
                return std::optional<std::uint32_t>();
            page.sendFrame(encodeMessage(test::ownHello(NetRole::Player)));
            for (int i = 0; i < 200; ++i) {
                const auto frame = page.readFrame();
                if (!frame) break;
                if (const auto s = pingIn(*frame)) return s;
            }
            return std::optional<std::uint32_t>();
        });
        ASSERT_TRUE(stamp) << "the host did not ask";
        page.sendFrame(encodeMessage(Pong{*stamp}));
        EXPECT_TRUE(measured(game)) << game.host.status();
    }
}

}  // namespace
}  // namespace korv
