#include "assets/models.h"
#include "platform/cp866.h"

namespace korv {

void drawLoadingScreen(Game& game) {
    ScreenServices& screen = game.screen;
    screen.setTextColour(15);
    screen.locate(8, 24);
    screen.printText("Идет загрузка. Пожалуйста подождите..."_cp);
    // The counter "n \ 9" is printed right behind this label, at column 47.
    screen.locate(19, 28);
    screen.printText("Моделей загружено: "_cp);
    // The frame each picture is drawn inside, three outlines deep.
    screen.box(199, 129, 441, 281, 8);
    screen.box(200, 130, 440, 280, 11);
    screen.box(201, 131, 439, 279, 7);
    // The progress bar's outline; the segments fill x 171-469 inside it.
    screen.box(170, 310, 470, 340, 10);
}

}  // namespace korv
