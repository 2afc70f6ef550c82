#pragma once

#include "hosts/net/peer/peer_overlay.h"
#include "platform/backend.h"
#include "platform/framebuffer.h"
#include "platform/keyboard.h"
#include "platform/mouse.h"
#include "platform/text_grid.h"

namespace korv {

// What a peer's display shows before the game's own screens are worth showing: while it
// connects, while the host lets it in and it catches up, and when the join failed. A blank
// screen with the stage over it, and a display turn each time, so that a window answers and
// can be closed meanwhile. What is typed here goes nowhere.
class PeerLobby {
  public:
    explicit PeerLobby(Backend& display) : display_(display) {}
    PeerLobby(const PeerLobby&) = delete;
    PeerLobby& operator=(const PeerLobby&) = delete;

    void show(const PeerStage& stage);
    // The join failed with `message` (UTF-8): the display keeps it on view as it keeps a fatal
    // error (a window until a key).
    void showFailure(const std::string& message);

  private:
    void present(const SessionOverlay& overlay);

    Backend& display_;
    Framebuffer screen_;
    TextGrid text_{screen_};
    Keyboard keys_;
    Mouse mouse_;
    HostView view_{screen_, text_, keys_, mouse_};
};

}  // namespace korv
