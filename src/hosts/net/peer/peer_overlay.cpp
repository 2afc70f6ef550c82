#include "hosts/net/peer/peer_overlay.h"

namespace korv {

// The surroundings speak Russian with English after it, as the page's own lines do; a message
// from stderr keeps its words.
SessionOverlay peerOverlay(const PeerStage& stage) {
    using Kind = PeerStage::Kind;
    switch (stage.kind) {
        case Kind::Connecting:
            return {SessionOverlay::Tone::Calm,
                    {"Подключение к ведущему (connecting to the host)", stage.address}};
        case Kind::CatchingUp:
            return {SessionOverlay::Tone::Calm,
                    {"Догоняем игру ведущего (catching up with the host)",
                     std::to_string(stage.percent) + " %"}};
        case Kind::Following:
            break;
    }
    if (stage.silence < kHostWaitShown) return {};
    const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(stage.silence).count();
    return {SessionOverlay::Tone::Calm,
            {"Ждём ведущего (waiting for the host)",
             "Не слышно " + std::to_string(seconds) + " с (nothing heard for " +
                 std::to_string(seconds) + " s): " + stage.address}};
}

SessionOverlay peerEndOverlay(PeerEnd end, std::string_view message) {
    const auto trouble = [&](const char* heading) {
        return SessionOverlay{SessionOverlay::Tone::Trouble, {heading, std::string(message)}};
    };
    switch (end) {
        case PeerEnd::HostEnded:
            return {SessionOverlay::Tone::Calm,
                    {"Ведущий закончил игру (the host ended the session)"}};
        case PeerEnd::JoinFailed:
            return trouble("Не удалось подключиться (could not join)");
        case PeerEnd::LinkLost:
            return trouble("Связь с ведущим потеряна (the connection was lost)");
        case PeerEnd::Stopped:
            break;
    }
    return trouble("Игра по сети остановлена (the online session stopped)");
}

}  // namespace korv
