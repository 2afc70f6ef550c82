#pragma once

#include <stdexcept>
#include <string>

namespace korv {

// A failure the game does not handle on screen (a missing file, a read past the end).
// main() turns it into a message on stderr and a non-zero exit status.
class FatalError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

// Thrown when the host asks the program to stop (window closed, script `quit`):
// the run ends cleanly with exit status 0.
class QuitRequest : public std::exception {
  public:
    const char* what() const noexcept override { return "quit requested"; }
};

}  // namespace korv
