// A host under attack from every side for a minute while a player and a watcher fight a whole
// duel with it: the three end on the same screen, nobody falls out of step, the host's game
// keeps its pace, and its memory and descriptors stay flat. The figures are printed for the
// record of what the host bore.

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <iostream>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "hosts/journal/journal.h"
#include "hosts/net/attackers.h"
#include "hosts/net/protocol/transports/websocket_peer_transport.h"
#include "hosts/net/session_fixture.h"
#include "platform/timer_rate.h"
#include "support/heap_in_use.h"

namespace korv::test {
namespace {

// The host's descriptors: the common default limit, whose cap on the web port's connections
// the idle flood goes well beyond.
constexpr rlim_t kDescriptorLimit = 1024;
// The attacks, from some 1.5 s into the fight on, when the game's own start-up (its content,
// the duel's ships) is behind it: what the host grows by from then on is what the strangers
// made it hold.
constexpr auto kFightUnderWay = 6s;
constexpr auto kAttackTime = 60s;
// What the host may grow by under the attacks: the mends bound what strangers hold to some
// 5 MiB at most (64 ENet slots of 64 KiB waiting data, 128 web connections with a head of
// 4 KiB and libwebsockets' own, a minute of journal for the watchers that never take it), and
// the allocator keeps some of what it has freed. Without ENet's bound the messages held back
// alone take twice this within seconds.
constexpr long kMostGrowthKiB = 8 * 1024;
// Descriptors beyond those held before the attacks and the web port's cap, each for a moment:
// a connection the web port has accepted and closes at once for being past its cap, and a
// file the game reads now and then (a journal check).
constexpr int kMomentary = 2;

// The host's script: the duel (hulls 10 below, 999 on top) some 4.5 s after its start, its
// bottom ship firing straight up all along; the result 7 s after the player's first shot.
std::string hostScript() {
    return kToTheMenu + duelSetUp(10, 999) + "down Ctrl\nwait 72\ntext result.txt\nwait 2.5\n";
}

// The player's: the top ship flies from bound to bound for a minute, out of the bottom ship's
// line of fire but for its crossings, and at 69 s, some 3 s after the attacks, its laser
// destroys the bottom ship from the left bound.
std::string playerScript() {
    std::string script = "wait 5\nmouse -10 0\nwait 4\n";
    for (int leg = 0; leg < 7; ++leg) script += "mouse 10 0\nwait 4\nmouse -10 0\nwait 4\n";
    return script + "wait 4\nmouse 0 0 1\nwait 60\n";
}

// What /proc says of the host, sample by sample.
struct Gauge {
    long firstKiB = 0, lastKiB = 0, mostKiB = 0;
    int mostDescriptors = 0;
    int samples = 0;

    void sample(const ProgramProcess& host) {
        lastKiB = host.residentKiB();
        if (samples++ == 0) firstKiB = lastKiB;
        mostKiB = std::max(mostKiB, lastKiB);
        mostDescriptors = std::max(mostDescriptors, host.openDescriptors());
    }
};

// What the host's journal says of its pace in the fight. A fight reads the timer on every
// turn, so each step it saw lies one after the one before unless the host was held up for
// more than a step; it begins with the player's first move and ends where the game went
// kQuietTurns turns without a new step (the result's menu waits for a key).
struct Pace {
    double from = 0, to = 0;      // in seconds of the host's clock since its start
    std::int64_t mostAtOnce = 0;  // the most steps the timer moved on by between two lines
    // The longest a step's turns were held up: a turn lasts 1 ms, and the one after a late one
    // catches up at once, so a step has fewer turns by as many milliseconds as the host lost
    // in it. Counted between two reads of the game's (`t` lines) alone: a `p` line, which a
    // peer's coming marks at once, does not say when the game saw its step.
    double mostHeldUpMs = 0;
};

Pace fightPace(const Journal& journal) {
    Pace pace;
    std::int64_t step = 0, lastTurn = 0;
    std::optional<std::int64_t> startStep;
    char lastKind = 0;
    bool fighting = false;
    const auto seconds = [&] {
        return static_cast<double>(step - *startStep) / kTimerStepsPerSecond;
    };
    for (const JournalEvent& e : journal.events) {
        if (e.kind == 'm' && !fighting && startStep) {
            fighting = true;
            pace.from = seconds();
        }
        if (e.kind != 't' && e.kind != 'p') continue;
        if (fighting && e.turn - lastTurn >= kQuietTurns) break;
        step += e.value;  // the first counts from midnight
        if (!startStep) startStep = step;
        if (fighting) {
            pace.mostAtOnce = std::max(pace.mostAtOnce, e.value);
            const double stepMs = 1000.0 * static_cast<double>(e.value) / kTimerStepsPerSecond;
            if (e.kind == 't' && lastKind == 't')
                pace.mostHeldUpMs =
                    std::max(pace.mostHeldUpMs, stepMs - static_cast<double>(e.turn - lastTurn));
        }
        lastTurn = e.turn;
        lastKind = e.kind;
    }
    if (fighting) pace.to = seconds();
    return pace;
}

std::vector<Attack> everyKind(std::uint16_t port, std::uint16_t webPort, std::size_t cap) {
    return {halfOpenHandshakes(port),
            unfinishedFragments(port),
            messagesHeldBack(port),
            tooLongMessages(port),
            messageFloods(port),
            refusedHellos(port),
            idleWebConnections(webPort, static_cast<int>(cap) + 72),
            badWebSockets(webPort),
            plainHttpRequests(webPort)};
}

TEST(AttackSoak, ADuelUnderAttackOfEveryKindEndsInStepWithFlatMemoryAndDescriptors) {
    GameDir hostDir, playerDir, watcherDir;
    hostDir.write("host.txt", hostScript());
    playerDir.write("player.txt", playerScript());
    const auto started = std::chrono::steady_clock::now();
    ProgramProcess host(
        hostDir,
        {"--headless", "--script", "host.txt", "--host", "127.0.0.1:0", "--web-port", "0",
         "--record", "journal.txt", "--last-text", "last.txt", "--last-shot", "last.png"},
        "host", kDescriptorLimit);
    const std::uint16_t port = host.hostedPort();
    const std::uint16_t webPort = host.webPort();
    ASSERT_NE(port, 0);
    ASSERT_NE(webPort, 0);
    ProgramProcess watcher(watcherDir, peerArguments("--watch", port), "watcher");
    ProgramProcess player(playerDir, peerArguments("--join", port, "player.txt"), "player");
    ASSERT_TRUE(host.waitForErr("a watcher joined from", 10s));
    ASSERT_TRUE(host.waitForErr("the player joined from", 10s));
    std::this_thread::sleep_until(started + kFightUnderWay);

    // The host is sampled every quarter second while the attacks go on.
    const std::size_t cap = webConnectionCap(kDescriptorLimit);
    const int before = host.openDescriptors();
    Gauge gauge;
    const auto sinceStart = [&] {
        return std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    };
    // In seconds since the host's start, which its journal's clock counts too: a headless
    // host of a session keeps to the real clock from its first turn.
    std::pair<double, double> attacked;
    gauge.sample(host);
    {
        Attackers attackers(everyKind(port, webPort, cap));
        attacked.first = sinceStart();
        for (const auto until = started + kFightUnderWay + kAttackTime;
             std::chrono::steady_clock::now() < until; std::this_thread::sleep_for(250ms))
            gauge.sample(host);
        attackers.stop();
        attacked.second = sinceStart();
        std::cout << "attacks for " << kAttackTime.count() << " s:\n" << attackers.counts();
    }

    ASSERT_EQ(host.finish(60s), 0) << host.err();
    for (auto* peer : {&player, &watcher}) {
        EXPECT_EQ(peer->finish(20s), 0) << peer->err();
        EXPECT_NE(peer->err().find("korvalidy: the host ended the session\n"), std::string::npos)
            << peer->err();
    }
    EXPECT_EQ(countOf(host.err(), "the player joined from"), 1) << host.err();

    // The bottom ship was destroyed, and every machine saw it so.
    const std::string result = hostDir.read("result.txt");
    EXPECT_TRUE(row(result, 2).starts_with("  Счет: 0 / 1 . (Справа - верхний игрок)  ")) << result;
    EXPECT_EQ(hostDir.read("last.txt"), result);
    for (const GameDir* peer : {&playerDir, &watcherDir}) {
        EXPECT_EQ(peer->read("last.txt"), result);
        EXPECT_EQ(peer->read("last.png"), hostDir.read("last.png"));
    }

    const Pace pace = fightPace(loadJournal(hostDir.path() / "journal.txt"));
    std::cout << "host: resident " << gauge.firstKiB << " KiB as the attacks began, "
              << gauge.lastKiB << " KiB at their end, at most " << gauge.mostKiB << " KiB ("
              << gauge.mostKiB - gauge.firstKiB << " KiB more)\n"
              << "host: descriptors " << before << " before the attacks, at most "
              << gauge.mostDescriptors << " (the web port's cap " << cap << ", the limit "
              << kDescriptorLimit << "); " << gauge.samples << " samples\n"
              << "host: the fight from " << pace.from << " s to " << pace.to
              << " s, the attacks from " << attacked.first << " s to " << attacked.second
              << " s: at most " << pace.mostAtOnce << " timer steps between two lines, a step's "
              << "turns held up " << pace.mostHeldUpMs << " ms at most (a step lasts "
              << 1000 / kTimerStepsPerSecond << " ms)\n";

    // Under AddressSanitizer the resident figure is the sanitizer's (its shadow and the freed
    // memory it holds back), not the program's: not checked there.
#ifndef KORV_ASAN_HEAP
    EXPECT_LE(gauge.mostKiB - gauge.firstKiB, kMostGrowthKiB);
#endif
    EXPECT_LE(gauge.mostDescriptors, before + static_cast<int>(cap) + kMomentary);
    // The fight lasted through the attacks, and the game saw every step of it.
    EXPECT_LT(pace.from, attacked.first);
    EXPECT_GT(pace.to, attacked.second);
    EXPECT_EQ(pace.mostAtOnce, 1);
}

}  // namespace
}  // namespace korv::test
