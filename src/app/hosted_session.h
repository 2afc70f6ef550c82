// The host's side of an online session as the session stack holds it, whatever listens for
// the peers: the stack needs only the layer it puts below the recorder and the way the
// journal goes out.

#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "platform/backend.h"

namespace korv {

// Who this program is to the other side of a session: a peer with another version or other
// content is refused.
struct SessionIdentity {
    std::string gameVersion;
    std::uint64_t content = 0;
};

class HostedSession {
  public:
    virtual ~HostedSession() = default;
    // The layer between the recorder and the display: it serves the peers on each turn and
    // hands the game the joined player's mouse.
    virtual Backend& layer() = 0;
    // The journal's next lines, for every peer.
    virtual void append(std::string_view text) = 0;
    // Every line of the journal's turns up to `turn` is written (see JournalWhole).
    virtual void markWhole(std::int64_t turn) = 0;
    // The session is over: the peers hear it after the journal's last lines.
    virtual void end() = 0;
    // How the journal marks the game's present turn for a peer that comes (SessionHost).
    virtual void setJoinMark(std::function<void()> /*mark*/) {}
};

}  // namespace korv
