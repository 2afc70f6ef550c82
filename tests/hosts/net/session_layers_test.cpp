// The four layers that sit on a window (a journal's recorder and replay, an online session's
// host and peer) pass on every call they do not change; the few they keep from the window are
// kept on purpose.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "hosts/journal/recording_backend.h"
#include "hosts/journal/replay_backend.h"
#include "hosts/net/host/host_backend.h"
#include "hosts/net/host/session_host.h"
#include "hosts/net/peer/peer_backend.h"
#include "hosts/net/peer/session_peer.h"
#include "support/call_log_backend.h"
#include "support/host_view_parts.h"
#include "support/scripted_link.h"

namespace korv {
namespace {

// One layer over a CallLogBackend, with what it needs around it.
struct Layer {
    test::CallLogBackend below;
    Journal journal;
    std::unique_ptr<SessionHost> host;
    std::unique_ptr<SessionPeer> peer;
    std::unique_ptr<Backend> layer;
};

using MakeLayer = std::function<void(Layer&)>;

void recorder(Layer& l) {
    RecordingBackend::Output out{nullptr, "", std::filesystem::current_path(),
                                 [](const std::string&) {}};
    l.layer = std::make_unique<RecordingBackend>(l.below, std::move(out), l.journal);
}

void replay(Layer& l) {
    l.layer = std::make_unique<ReplayBackend>(l.journal, &l.below, std::filesystem::current_path());
}

void hostLayer(Layer& l) {
    std::string error;
    l.host =
        std::make_unique<SessionHost>(*parseListenAddress("127.0.0.1:0", error),
                                      SessionHost::Identity{"test", 1}, [](const std::string&) {});
    l.layer = std::make_unique<HostBackend>(l.below, *l.host);
}

MakeLayer peerLayer(NetRole role) {
    return [role](Layer& l) {
        std::string error;
        l.peer = std::make_unique<SessionPeer>(
            *parsePeerAddress("127.0.0.1", error), role, SessionPeer::Identity{"test", 1},
            [](const std::string&) {},
            std::make_unique<test::ScriptedLink>(test::ScriptedLink::welcome(role)));
        l.layer = std::make_unique<PeerBackend>(l.below, *l.peer);
    };
}

struct Case {
    const char* what;
    MakeLayer make;
    std::vector<std::string> passed;  // the calls that reach the window
    std::vector<std::string> kept;    // the calls that do not
};

class SessionLayers : public ::testing::Test, protected test::HostViewParts {};

TEST_F(SessionLayers, PassOnEveryCallTheyDoNotChange) {
    // Each layer's own turn, and a replay's clock (the journal's), are their own work,
    // covered by the journal's and the session's tests.
    const Case cases[] = {
        {"a recorder",
         recorder,
         {"clock", "capture", "asked", "watch", "status", "note", "overlay", "fatal", "limit",
          "sleep"},
         {}},
        {"a replay",
         replay,
         {"capture", "asked", "watch", "status", "note", "overlay", "fatal", "limit", "sleep"},
         {}},
        // The window's status is the session's own, rewritten on every few turns.
        {"an online host",
         hostLayer,
         {"clock", "capture", "asked", "watch", "note", "invitation", "overlay", "fatal", "limit",
          "sleep"},
         {"status"}},
        {"an online player",
         peerLayer(NetRole::Player),
         {"clock", "capture", "asked", "watch", "note", "invitation", "overlay", "fatal", "limit",
          "sleep"},
         {"status"}},
        // A watcher steers nothing: its pointer stays free.
        {"an online watcher",
         peerLayer(NetRole::Watcher),
         {"clock", "asked", "watch", "note", "invitation", "overlay", "fatal", "limit", "sleep"},
         {"status", "capture"}},
    };
    for (const Case& c : cases) {
        for (const test::BackendCall& call : test::kBackendCalls) {
            const auto in = [&](const std::vector<std::string>& names) {
                return std::find(names.begin(), names.end(), call.name) != names.end();
            };
            if (!in(c.passed) && !in(c.kept)) continue;
            SCOPED_TRACE(std::string(c.what) + ", " + call.name);
            Layer l;
            c.make(l);
            l.below.calls.clear();  // what a layer asks of its window as it is made is its own
            call.make(*l.layer, view_);
            const std::vector<std::string> reached =
                in(c.passed) ? std::vector<std::string>{call.name} : std::vector<std::string>{};
            EXPECT_EQ(l.below.calls, reached);
        }
    }
}

TEST_F(SessionLayers, AnOnlineLayerShowsItsSessionsStatusOnItsTurn) {
    const Case cases[] = {
        {"an online host", hostLayer, {}, {}},
        {"an online watcher", peerLayer(NetRole::Watcher), {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Layer l;
        c.make(l);
        l.below.calls.clear();
        l.layer->turn(view_, false);
        // A peer's first turn also says what stands over the picture: nothing, while the host
        // is heard, over whatever the join left there.
        const std::vector<std::string> peerCalls = {"overlay", "turn", "status"};
        // A host's says where peers join too, which the router may have changed meanwhile.
        const std::vector<std::string> hostCalls = {"turn", "invitation", "status"};
        EXPECT_EQ(l.below.calls, l.peer ? peerCalls : hostCalls);
        EXPECT_EQ(l.below.said, l.host ? l.host->status() : l.peer->status());
    }
}

}  // namespace
}  // namespace korv
