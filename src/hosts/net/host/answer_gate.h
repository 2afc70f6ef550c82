#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <utility>

#include "hosts/net/protocol/net_messages.h"

namespace korv {

// The joined player's answer to the duel's rematch question, the one key a peer may type
// into the host's game: let in only while the host's game asks the top player, only for the
// question asked now, and only once for it. Anything else would let a remote peer type into
// the host's menus. An answer that does not fit is ignored, not refused: a player whose
// answer crosses the host's own on the wire has done nothing wrong. The host's stderr hears
// of the first such one only, so that a peer cannot fill it.
class AnswerGate {
  public:
    explicit AnswerGate(std::function<void(const std::string&)> say) : say_(std::move(say)) {}

    // The game asks the top player (once more since the session began) / no longer.
    void ask();
    void stopAsking();
    // An answer from the player at `peer`, kept for the game when it answers the open
    // question.
    void offer(const std::string& peer, const AnswerKey& answer);
    // The kept answer, once.
    std::optional<char> take();

  private:
    void ignore(const std::string& peer, const std::string& why);

    std::function<void(const std::string&)> say_;
    std::uint16_t asked_ = 0;  // the questions so far, counted as the peers count them
    bool open_ = false;
    bool answered_ = false;  // the open question's answer was kept
    std::optional<char> answer_;
    bool saidIgnored_ = false;
};

}  // namespace korv
