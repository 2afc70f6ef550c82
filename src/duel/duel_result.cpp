#include <optional>
#include <string>

#include "battle/battle.h"
#include "common/backdrops.h"
#include "duel/duel_screens.h"
#include "platform/cp866.h"

namespace korv {
namespace {

// The player who is behind is offered the rematch.
std::string_view rematchQuestion(const Game& game) {
    if (game.secondPlayerWins < game.firstPlayerWins) return "Верхний игрок, хотите отыграться?"_cp;
    if (game.secondPlayerWins > game.firstPlayerWins) return "Нижний игрок, хотите отыграться?"_cp;
    return "Может еще битву?"_cp;
}

// The question is the top player's (the mouse's) when they are behind, and everyone's on a
// draw.
bool asksTopPlayer(const Game& game) {
    return game.secondPlayerWins <= game.firstPlayerWins;
}

// The services know that the top player is asked for as long as the screen waits for the
// answer, however it ends.
class TopPlayerAsked {
  public:
    explicit TopPlayerAsked(ScreenServices& s) : s_(s) { s_.setTopPlayerAsked(true); }
    ~TopPlayerAsked() { s_.setTopPlayerAsked(false); }
    TopPlayerAsked(const TopPlayerAsked&) = delete;
    TopPlayerAsked& operator=(const TopPlayerAsked&) = delete;

  private:
    ScreenServices& s_;
};

}  // namespace

Screen showDuelResult(Game& game) {
    ScreenServices& s = game.screen;
    s.clearScreen();
    drawFramedScreen(game);
    s.locate(2, 3);
    s.printText("Счет:"_cp, false);
    s.printNumber(game.firstPlayerWins, false);
    s.printText("/", false);
    s.printNumber(game.secondPlayerWins, false);
    s.printText(". (Справа - верхний игрок)"_cp);
    s.locate(3, 3);
    s.printText(rematchQuestion(game));
    s.locate(4, 3);
    s.printText("1 - Конечно!"_cp);
    s.locate(5, 3);
    s.printText("2 - Да-ну..."_cp);
    std::optional<TopPlayerAsked> asked;
    if (asksTopPlayer(game)) asked.emplace(s);
    for (;;) {
        const std::string key = s.readKey();
        // A rematch keeps the hulls, the speed and the score; only the flight state is reset.
        if (key == "1") {
            resetBattle(game);
            return Screen::Duel;
        }
        if (key == "2") {
            resetBattle(game);
            return Screen::MainMenu;
        }
    }
}

}  // namespace korv
