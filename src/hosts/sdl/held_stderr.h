#pragma once

namespace korv {

// Holds back what the process writes to its standard error while it lives. The libraries
// below SDL print lines of their own as SDL tries one video driver after another (Wayland's
// "XDG_RUNTIME_DIR is invalid or not set", a display that is not there): when no window
// opens they would only bury the program's own message, which says what to do. So what was
// held is passed on when the scope ends normally and dropped when it ends by an exception.
class HeldStderr {
  public:
    HeldStderr();
    ~HeldStderr();
    HeldStderr(const HeldStderr&) = delete;
    HeldStderr& operator=(const HeldStderr&) = delete;

  private:
    int saved_ = -1;  // the real standard error
    int held_ = -1;   // where it goes meanwhile
    int exceptions_ = 0;
};

}  // namespace korv
