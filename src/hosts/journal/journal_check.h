#pragma once

#include <cstdint>
#include <filesystem>
#include <vector>

#include "hosts/journal/journal.h"
#include "platform/framebuffer.h"

namespace korv {

// A journal's check: one number for the screen (pixels and colour table) and the changeable
// files, which a replay that took the recorded path finds the same at the same moment. It is
// FNV-1a over bytes in a fixed order, so every host and build computes the same number.
std::uint64_t sessionCheck(const Framebuffer& screen, const std::vector<ChangeableFile>& files);

// The same for the changeable files in `directory` as they are now.
std::uint64_t sessionCheck(const Framebuffer& screen, const std::filesystem::path& directory);

// The game's timer steps between two checks: five seconds of game time, so a replay that
// departed is caught close to where it did. A check takes about half a millisecond (most of
// it the screen's 300 KB, one byte at a time). A headless replay runs a few thousand times
// faster than the game and feels it: a battle's replay takes nearly twice the time, still
// some 3000 times faster than it was played; a window spends it once in 90 frames.
inline constexpr std::int64_t kCheckSteps = 91;

}  // namespace korv
