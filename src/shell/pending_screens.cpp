// Shell screens not built yet. Each definition leaves this file when its screen is built.

#include "shell/screen_loop.h"
#include "shell/shell_screens.h"

namespace korv {

Screen startUp(Game&) {
    return screenNotBuilt(Screen::Startup);
}
Screen enterMainMenu(Game&) {
    return screenNotBuilt(Screen::MainMenu);
}
Screen playIntro(Game&) {
    return screenNotBuilt(Screen::Intro);
}
Screen showHighScores(Game&) {
    return screenNotBuilt(Screen::HighScores);
}
Screen runSettings(Game&) {
    return screenNotBuilt(Screen::Settings);
}
Screen showHelp(Game&) {
    return screenNotBuilt(Screen::Help);
}

}  // namespace korv
