#pragma once

#include <chrono>
#include <string>
#include <string_view>

#include "platform/session_overlay.h"

namespace korv {

// Where a peer's session stands, as the peer's layers know it, for what its display says over
// the picture.
struct PeerStage {
    enum class Kind { Connecting, CatchingUp, Following };
    Kind kind = Kind::Connecting;
    std::string address;  // the host's, as describe() names it
    int percent = 0;      // catching up: how far, 0-100
    // Following: how long nothing has come from the host (a live host answers within a
    // round trip of the peer's keep-alive).
    std::chrono::milliseconds silence{0};
};

// How a peer's session ended: the host ended it, the host could not be joined (no answer, a
// refusal), the link to the host was lost, or something else stopped it (the host dropped the
// peer, the game left the host's path).
enum class PeerEnd { HostEnded, JoinFailed, LinkLost, Stopped };

// A host silent for this long is shown waited for.
inline constexpr std::chrono::seconds kHostWaitShown{1};

// What the display says at `stage`: nothing while the game follows a host it hears.
SessionOverlay peerOverlay(const PeerStage& stage);
// What it says at the end; `message` is the one stderr has (UTF-8), nothing for the host's end.
SessionOverlay peerEndOverlay(PeerEnd end, std::string_view message);

}  // namespace korv
