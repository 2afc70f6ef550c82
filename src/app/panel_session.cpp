#include "app/panel_session.h"

#include <algorithm>

#include "platform/fatal_error.h"

namespace korv {

std::vector<std::string> panelSessionArguments(const Options& now,
                                               const std::vector<std::string>& panel) {
    std::vector<std::string> a;
    const auto peer = std::any_of(panel.begin(), panel.end(), [](const std::string& s) {
        return s == "--join" || s == "--watch";
    });
    if (now.dir && !peer) a.insert(a.end(), {"--dir", now.dir->string()});
    if (now.fullscreen) a.push_back("--fullscreen");
    if (now.scale != 0) a.insert(a.end(), {"--scale", std::to_string(now.scale)});
    if (now.mouseSpeed != Options{}.mouseSpeed)
        a.insert(a.end(), {"--mouse-speed", std::to_string(now.mouseSpeed)});
    if (now.padSpeed != Options{}.padSpeed)
        a.insert(a.end(), {"--pad-speed", std::to_string(now.padSpeed)});
    if (!now.focusHold) a.push_back("--no-focus-hold");
    // A player who asked no router to forward asks none for the next session either.
    if (now.noPortMapping && !peer) a.push_back("--no-port-mapping");
    if (now.lastText) a.insert(a.end(), {"--last-text", now.lastText->string()});
    if (now.lastShot) a.insert(a.end(), {"--last-shot", now.lastShot->string()});
    a.push_back("--online");
    a.insert(a.end(), panel.begin(), panel.end());
    return a;
}

std::optional<std::string> panelSessionRefusal(
    const Options& now, const std::vector<std::string>& panel,
    const std::function<void(const Options&)>& startCheck) {
    try {
        const Options next = parseArguments(panelSessionArguments(now, panel), false);
        if (startCheck) startCheck(next);
        return std::nullopt;
    } catch (const BadOptions& e) {
        return e.message;
    } catch (const FatalError& e) {
        return e.what();
    } catch (const EarlyExit&) {
        return "the panel asked for --help or --version";
    }
}

}  // namespace korv
