#pragma once

#include <array>
#include <string_view>

#include "state/game.h"

namespace korv {

// The block-letter rows of the banner, CP866, three text rows each.
const std::array<std::string_view, 3>& signatureRows();
const std::array<std::string_view, 3>& presentsRows();

// The signature and PRESENTS stepped through colours 1-15, left white for two seconds
// (a key ends the wait early and stays unread), then a cleared screen.
void showBanner(Game& game);

}  // namespace korv
