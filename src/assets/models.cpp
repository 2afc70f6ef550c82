/*
 * Turns the picture files into sprites one slot at a time, using the visible loading screen as the
 * work surface. For each slot the loader draws the file, then the capture step cuts it out, erases
 * it and updates the progress display. Both steps find their table row through game.loadingSlot,
 * which moves on only after the capture, so they must run in that order. The beam sprites follow
 * once the last slot is done.
 */
#include "assets/models.h"

#include <string>

#include "assets/model_slots.h"
#include "assets/pcx_loader.h"
#include "platform/cp866.h"
#include "platform/fatal_error.h"

namespace korv {

namespace {

// Cuts the rectangle into its buffer and puts it back with exclusive-or, which leaves the
// picture's place black for the next one.
void captureAndWipe(Game& game, const Capture& capture) {
    SpriteBuffer& sprite = game.sprites.*capture.buffer;
    const Rect& r = capture.rect;
    game.screen.capture(sprite, r.x1, r.y1, r.x2, r.y2);
    game.screen.put(sprite, r.x1, r.y1);
}

// Rows 311-339 lie one pixel inside the bar's outline at 310 and 340, so the fill leaves the
// outline intact.
void drawProgressSegment(Game& game, const ModelSlot& slot) {
    game.screen.filledBox(slot.segmentStart, 311, slot.segmentEnd, 339, 9);
}

void printCounter(Game& game) {
    game.screen.printText(std::to_string(game.loadingSlot + 1) + " \\ 9");
}

std::string failureReason(std::int16_t code) {
    switch (code) {
        case kPcxEmpty:
            return "the file is missing or empty";
        case kPcxNotEncoded:
            return "it is not a run-length encoded PCX picture";
        case kPcxWrongVersion:
            return "it is not a PCX picture of version 5";
        case kPcxNot256Colour:
            return "it is not a 256-colour picture in one plane";
        case kPcxNoPalette:
            return "the file is too short to hold a palette";
    }
    return "result " + std::to_string(code);
}

void makeBeamSprites(Game& game) {
    for (const BeamSprite& beam : kBeamSprites) {
        const Rect& r = beam.rect;
        game.screen.line(r.x1, r.y1, r.x2, r.y2, beam.colour);
        game.screen.capture(game.sprites.*beam.buffer, r.x1, r.y1, r.x2, r.y2);
    }
}

}  // namespace

std::int16_t loadModel(Game& game) {
    // at() throws std::out_of_range once loadingSlot has reached 9.
    const ModelSlot& slot = kModelSlots.at(game.loadingSlot);
    return loadPcx(game.screen, slot.x, slot.y, slot.file);
}

void captureModel(Game& game) {
    const ModelSlot& slot = kModelSlots.at(game.loadingSlot);
    game.screen.locate(19, 47);
    // The sheet's own capture entry has a null buffer and must never reach captureAndWipe.
    if (game.loadingSlot == kSheetSlot) {
        for (const Capture& capture : kSheetCaptures) captureAndWipe(game, capture);
        printCounter(game);
        drawProgressSegment(game, slot);
    } else {
        captureAndWipe(game, slot.capture);
        drawProgressSegment(game, slot);
        printCounter(game);
    }
    ++game.loadingSlot;
}

void loadModels(Game& game) {
    // Starts from the current slot, so with loadingSlot already at 9 only the beams are made.
    while (game.loadingSlot < kModelCount) {
        const std::int16_t result = loadModel(game);
        if (result != kPcxDrawn) {
            const std::string_view file = kModelSlots[game.loadingSlot].file;
            // The cursor stands at row 20, column 1, below the counter.
            game.screen.printText(std::string("Ошибка открытия файла PCX "_cp) + std::string(file));
            throw FatalError("cannot load the ship picture " + std::string(file) + ": " +
                             failureReason(result));
        }
        captureModel(game);
    }
    makeBeamSprites(game);
}

}  // namespace korv
