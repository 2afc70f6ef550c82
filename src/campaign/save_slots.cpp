// The save dialog over the HQ and the load dialog over the title screen.
#include <optional>
#include <string>
#include <string_view>

#include "campaign/campaign_screens.h"
#include "campaign/slot_format.h"
#include "platform/cp866.h"

namespace korv {
namespace {

constexpr char kEscape = 27;

constexpr std::string_view kSavePrompt = "Выберите слот для сохранения: (0-9) "_cp;
// Both 46 characters, so either covers the prompt whole and stays until the HQ is redrawn.
constexpr std::string_view kSaved = "       Игра сохранена успешно...              "_cp;
constexpr std::string_view kNotSaved = "       Ошибка записи: игра не сохранена       "_cp;
constexpr std::string_view kLoadPrompt = "В ы б е р и т е   с л о т   ( 0 - 9 )"_cp;
constexpr std::string_view kEmptySlot = "Этот слот пуст"_cp;

void blanksAt(ScreenServices& s, int row, int column, std::size_t count) {
    s.printAt(row, column, std::string(count, ' '));
}

// Reads keys until a digit or Escape: the slot's file name (the digit alone), or nothing for
// Escape. Every other key is read and dropped.
std::optional<std::string> chooseSlot(ScreenServices& s) {
    for (;;) {
        const std::string key = s.readKey();
        if (key.size() != 1) continue;
        if (key[0] == kEscape) return std::nullopt;
        if (key[0] >= '0' && key[0] <= '9') return key;
    }
}

}  // namespace

void saveToSlot(Game& game) {
    ScreenServices& s = game.screen;
    s.printAt(27, 20, kSavePrompt);
    const std::optional<std::string> slot = chooseSlot(s);
    if (!slot) {
        blanksAt(s, 27, 20, 35);
        return;
    }
    // Mend: the slot is replaced as a whole or not at all: a failed save (a full disk, a
    // write-protected directory) leaves the game saved there before, says so, and the campaign
    // goes on instead of ending (test: FailedSave.KeepsTheOldSlotAndTellsThePlayer).
    const bool saved = !game.screen.files().rewriteFile(*slot, slotText(game.pilot));
    s.printAt(27, 20, saved ? kSaved : kNotSaved);
}

bool loadFromSlot(Game& game) {
    ScreenServices& s = game.screen;
    for (;;) {
        s.printAt(27, 24, kLoadPrompt);
        const std::optional<std::string> slot = chooseSlot(s);
        if (!slot) {
            blanksAt(s, 27, 24, 37);
            blanksAt(s, 26, 34, 14);
            return false;
        }
        if (const std::optional<PilotRecord> pilot = readSlot(s.files(), *slot)) {
            game.pilot = *pilot;
            game.loadedFromSlot = 1;
            return true;
        }
        s.printAt(26, 34, kEmptySlot);
        // Kept: the key that ends the wait stays unread: a digit tries that slot at once
        // (test: SlotDialogTest.DigitAfterAnEmptySlotTriesThatSlot).
        s.pause(0);
        blanksAt(s, 26, 34, 14);
    }
}

}  // namespace korv
