#pragma once

#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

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

// Thrown when the player starts another online session from the window's online panel: the
// run ends as on a quit, and the program starts anew with these options (already checked as
// the command line's would be).
class SessionChange : public QuitRequest {
  public:
    explicit SessionChange(std::vector<std::string> arguments) : arguments_(std::move(arguments)) {}
    const char* what() const noexcept override { return "another session requested"; }
    const std::vector<std::string>& arguments() const { return arguments_; }

  private:
    std::vector<std::string> arguments_;
};

}  // namespace korv
