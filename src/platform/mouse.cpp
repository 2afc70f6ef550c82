#include "platform/mouse.h"

#include <algorithm>

#include "platform/framebuffer.h"

namespace korv {

void Mouse::reset() {
    state_ = {0, kScreenWidth / 2, kScreenHeight / 2};
}

void Mouse::moveBy(int dx, int dy) {
    // Like a driver, motion pushes the pointer against the edges and no further; moving back
    // starts from the edge at once.
    state_.x =
        static_cast<int>(std::clamp<long>(static_cast<long>(state_.x) + dx, 0, kScreenWidth - 1));
    state_.y =
        static_cast<int>(std::clamp<long>(static_cast<long>(state_.y) + dy, 0, kScreenHeight - 1));
}

}  // namespace korv
