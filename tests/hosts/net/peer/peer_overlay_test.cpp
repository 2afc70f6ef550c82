// What a peer's display says over the picture at each stage of its session: the address while
// it connects, the progress while it catches up, nothing while the host is heard, the seconds
// once the host has been silent for one, and each end with its reason.

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "hosts/net/peer/peer_overlay.h"

namespace korv {
namespace {

using namespace std::chrono_literals;
using Kind = PeerStage::Kind;
using Tone = SessionOverlay::Tone;

std::string joined(const SessionOverlay& o) {
    std::string text;
    for (const std::string& line : o.lines) text += line + "\n";
    return text;
}

TEST(PeerOverlay, EachStageSaysWhereTheSessionStands) {
    const std::string host = "192.0.2.7:31866";
    struct Case {
        const char* what;
        SessionOverlay overlay;
        std::vector<std::string> says;  // empty: nothing over the picture
        Tone tone;
    };
    const Case cases[] = {
        {"connecting", peerOverlay({Kind::Connecting, host}), {"connecting", host}, Tone::Calm},
        {"catching up",
         peerOverlay({Kind::CatchingUp, host, 42}),
         {"catching up", "42 %"},
         Tone::Calm},
        {"following a host just heard",
         peerOverlay({Kind::Following, host, 100, 999ms}),
         {},
         Tone::Calm},
        {"a second of silence",
         peerOverlay({Kind::Following, host, 100, 1s}),
         {"waiting for the host", "1 s", host},
         Tone::Calm},
        {"silent for 3.7 s",
         peerOverlay({Kind::Following, host, 100, 3700ms}),
         {"waiting for the host", "nothing heard for 3 s"},
         Tone::Calm},
        {"the host ended",
         peerEndOverlay(PeerEnd::HostEnded, "the host ended the session"),
         {"the host ended the session"},
         Tone::Calm},
        {"the link lost",
         peerEndOverlay(PeerEnd::LinkLost, "the connection ... was lost"),
         {"the connection was lost", "the connection ... was lost"},
         Tone::Trouble},
        {"refused",
         peerEndOverlay(PeerEnd::JoinFailed, "the host refused this peer: full"),
         {"could not join", "the host refused this peer: full"},
         Tone::Trouble},
        {"stopped",
         peerEndOverlay(PeerEnd::Stopped, "out of step with the host at turn 9"),
         {"stopped", "out of step with the host at turn 9"},
         Tone::Trouble},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(c.overlay.shown(), !c.says.empty()) << joined(c.overlay);
        for (const std::string& part : c.says)
            EXPECT_NE(joined(c.overlay).find(part), std::string::npos)
                << "no \"" << part << "\" in\n"
                << joined(c.overlay);
        if (c.overlay.shown()) {
            EXPECT_EQ(c.overlay.tone, c.tone);
        }
    }
}

}  // namespace
}  // namespace korv
