#include "common/backdrops.h"
#include "common/high_scores.h"
#include "common/text_blocks.h"
#include "platform/cp866.h"
#include "shell/shell_screens.h"

namespace korv {
namespace {

// Lists entries from row 5 until the first empty name; the first is listed even when empty.
void listScores(Game& game) {
    ScreenServices& s = game.screen;
    std::size_t i = 0;
    do {
        s.locate(static_cast<int>(i) + 5, 31);
        s.printText(game.scoreNames[i], false);
        s.printZone();  // column 43, the next zone behind the 11-character name field
        s.printNumber(game.scoreValues[i], true);
        ++i;
    } while (!game.scoreNames[i].empty());
}

}  // namespace

Screen showHighScores(Game& game) {
    ScreenServices& s = game.screen;
    s.clearScreen();
    drawStarField(game);
    s.box(10, 17, 630, 470, 8);
    s.box(11, 18, 629, 469, 9);
    s.locate(1, 23);
    s.printText("П о ч е т н ы е   п р о х о д и м ц ы:"_cp);
    s.locate(3, 18);
    s.printText("А   Т Ы   п о б и л   в с е   р е к о р д ы ?"_cp);
    ensureScoreFile(s.files());
    readScores(game);
    listScores(game);
    waitForEnter(game);
    s.clearScreen();
    return Screen::MainMenu;
}

}  // namespace korv
