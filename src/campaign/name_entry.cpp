#include "campaign/name_entry.h"

#include "platform/cp866.h"

namespace korv {

void enterPlayerName(Game& game) {
    constexpr std::string_view kPrompt = "Введите ваше имя: (<10 символов) "_cp;
    // The line input ends on the next line, so a repeated prompt stands below the answer.
    do {
        game.playerName = game.screen.inputLine(kPrompt, false);
    } while (game.playerName.size() > kLongestPlayerName);
}

}  // namespace korv
