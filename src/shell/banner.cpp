#include "shell/banner.h"

#include "common/frame_pacing.h"
#include "platform/cp866.h"

namespace korv {

const std::array<std::string_view, 3>& signatureRows() {
    // MORVELANT: letters of five cells (four for E and L), one blank column between them.
    static constexpr std::array<std::string_view, 3> rows = {
        "█▄ ▄█ ▄▀▀▀▄ █▀▀▀▄ █   █ █▀▀▀ █    ▄▀▀▀▄ █▄  █ ▀▀█▀▀"_cp,
        "█ ▀ █ █   █ █▄▄▄▀ ▀▄ ▄▀ █▀▀  █    █▄▄▄█ █ ▀▄█   █  "_cp,
        "█   █ ▀▄▄▄▀ █  ▀▄  ▀▄▀  █▄▄▄ █▄▄▄ █   █ █   █   █  "_cp,
    };
    return rows;
}

const std::array<std::string_view, 3>& presentsRows() {
    static constexpr std::array<std::string_view, 3> rows = {
        "█▀▀▀▄ █▀▀▄ █▀▀▀ █▀▀▀ █▀▀▀ █▄  █ ▀▀█▀▀ █▀▀▀  "_cp,
        "█▄▄▀  █▄▀  █▀▀   ▀▀█ █▀▀  █ ▀▄█   █    ▀▀█  "_cp,
        "█     █ ▀▄ █▄▄▄ ▄▄▄▀ █▄▄▄ █   █   █   ▄▄▄▀    "_cp,
    };
    return rows;
}

namespace {

void printRows(ScreenServices& s, const std::array<std::string_view, 3>& rows, int row,
               int column) {
    for (std::string_view text : rows) {
        s.locate(row++, column);
        s.printText(text);
    }
}

}  // namespace

void showBanner(Game& game) {
    ScreenServices& s = game.screen;
    // Each pass prints every row again over the last, so the banner brightens step by step
    // and ends white; three frames per step make the fade last about a second with pacing.
    for (int colour = 1; colour <= 15; ++colour) {
        s.setTextColour(colour);
        printRows(s, signatureRows(), 7, 16);
        printRows(s, presentsRows(), 22, 20);
        for (int i = 0; i < 3; ++i) waitFrame(game);
    }
    s.setTextColour(15);
    s.pause(2);
    s.clearScreen();
}

}  // namespace korv
