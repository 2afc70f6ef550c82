#include "hosts/net/peer/peer_lobby.h"

namespace korv {

void PeerLobby::present(const SessionOverlay& overlay) {
    display_.showSessionOverlay(overlay);
    display_.turn(view_, false);
}

void PeerLobby::show(const PeerStage& stage) {
    present(peerOverlay(stage));
}

void PeerLobby::showFailure(const std::string& message) {
    display_.showSessionOverlay(peerEndOverlay(PeerEnd::JoinFailed, message));
    display_.showFatalError(view_, message);
}

}  // namespace korv
