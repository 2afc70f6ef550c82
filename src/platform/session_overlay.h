#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace korv {

// What an online session has to say over the game's picture (connecting, catching up, waiting
// for the host, the end and why), for a host that shows a picture to draw over the one it
// presents: never into the game's framebuffer, so that the journal's checks and the game's own
// screens stay as they are. No lines: nothing over the picture.
struct SessionOverlay {
    // Trouble is an end the player did not ask for: a refusal, a lost link, an error.
    enum class Tone : std::uint8_t { Calm, Trouble };
    Tone tone = Tone::Calm;
    std::vector<std::string> lines;  // UTF-8; the first is the heading

    bool shown() const { return !lines.empty(); }
    bool operator==(const SessionOverlay&) const = default;
};

}  // namespace korv
