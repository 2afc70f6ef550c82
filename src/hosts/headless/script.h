#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "hosts/headless/headless_backend.h"
#include "hosts/headless/key_names.h"
#include "platform/timer_clock.h"

namespace korv {

// One line of a headless script.
struct ScriptCommand {
    enum class Kind { Wait, Key, Down, Up, Type, Mouse, Shot, Text, Quit };
    Kind kind = Kind::Quit;
    int line = 0;
    double seconds = 0;  // wait
    KeyStroke key;       // key, down, up
    int count = 1;       // key
    std::string text;    // type: CP866 characters; shot, text: the file name as written
    int dx = 0, dy = 0;  // mouse
    int buttons = 0;     // mouse
};

// The longest `wait` a script may ask for: a day of the virtual clock.
inline constexpr double kLongestWait = kSecondsPerDay;

// Reads a script: `wait SECONDS` (0 to kLongestWait), `key NAME [COUNT]`, `down NAME`,
// `up NAME`, `type TEXT`, `mouse DX DY [BUTTONS]`, `shot FILE.png`, `text FILE`, `quit`; blank
// lines and lines starting with `#` are skipped. A bad line throws a FatalError "NAME:LINE: what is
// wrong".
std::vector<ScriptCommand> parseScript(std::string_view source, const std::string& scriptName);
// The same from a file; a file that cannot be read (missing, a directory, no permission) is
// a FatalError naming it.
std::vector<ScriptCommand> loadScript(const std::filesystem::path& file);

// Plays a script into a headless run. Every key event, typed character and mouse move takes
// a turn of its own, so the game polls in between; shots and text dumps take none. When the
// script is used up (and its last wait has passed) the next turn ends the run with a
// QuitRequest.
class ScriptInput : public InputSource {
  public:
    ScriptInput(std::vector<ScriptCommand> commands, std::filesystem::path workingDirectory,
                std::string scriptName);
    void deliver(double now, HostView& view) override;

  private:
    // Runs the current command's next step; true when the turn is used up.
    bool step(double now, HostView& view);
    void finishCommand();
    void writeFile(const ScriptCommand& command, HostView& view) const;

    std::vector<ScriptCommand> commands_;
    std::filesystem::path dir_;
    std::string scriptName_;
    std::size_t index_ = 0;
    int substep_ = 0;  // presses and releases done in a `key`, characters done in a `type`
    double readyAt_ = -1;
};

}  // namespace korv
