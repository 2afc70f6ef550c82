#pragma once

// A player for whole runs in one process (campaigns, practice battles, duels): it types the
// keys of the menus, the HQ, the shop and the text pages once the screen shows what it waits
// for, hands the controls to the autopilot while a battle runs and steers the mouse ship in a
// duel. A step types keys, flies a battle or fights a duel:
//
//     CampaignPlayer player(game);
//     player.keysOn(8, 33, "Н а ч а т ь"_cp, {kEnterKey});   // the title menu
//     player.fly();                                           // until "Уничтожен!" or defeat
//
// Once the steps are used up it runs `onIdle` (which may add steps), and quits the run when
// that adds none.

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "battle/autopilot.h"
#include "hosts/headless/headless_backend.h"
#include "platform/cp866.h"
#include "platform/fatal_error.h"
#include "shell/shell_fixture.h"
#include "state/game.h"

namespace korv::test {

class CampaignPlayer : public InputSource {
  public:
    explicit CampaignPlayer(const Game& game) : game_(game), pilot_(game) {}

    // Keys typed once the screen has shown `text` (CP866) at row and column for a while and
    // has taken every key before them.
    void keysOn(int row, int column, std::string_view text, std::vector<Key> keys) {
        steps_.push_back({Step::Keys, row, column, std::string(text), std::move(keys), {}, {}});
    }
    // The same, with the keys chosen by `choose` when the screen is ready; it may add steps
    // with `insertNext`, which come right after this one.
    void chooseOn(int row, int column, std::string_view text,
                  std::function<std::vector<Key>()> choose) {
        steps_.push_back({Step::Keys, row, column, std::string(text), {}, std::move(choose), {}});
    }
    // Keeps the text grid under `name` once the screen shows `text`.
    void snapshotOn(int row, int column, std::string_view text, std::string name) {
        steps_.push_back({Step::Keys, row, column, std::string(text), {}, {}, std::move(name)});
    }
    void insertNext(int row, int column, std::string_view text, std::vector<Key> keys,
                    std::function<std::vector<Key>()> choose = {}) {
        steps_.insert(
            steps_.begin() + static_cast<long>(next_) + 1,
            {Step::Keys, row, column, std::string(text), std::move(keys), std::move(choose), {}});
    }
    // A line of text and Enter, typed once the screen shows `text` at row and column.
    void lineOn(int row, int column, std::string_view text, std::string_view line) {
        std::vector<Key> keys;
        for (char c : line) keys.push_back(Key(1, c));
        keys.push_back(kEnterKey);
        keysOn(row, column, text, std::move(keys));
    }
    // The autopilot flies until the enemy is destroyed ("Уничтожен!" on row 6, or a page
    // with "ENTER!" after the last battle) or the player's ship is (row 3 reads 0 hull).
    void fly() { steps_.push_back({Step::Fly, 0, 0, {}, {}, {}, {}}); }
    // A duel fight: the mouse ship on top flies over the other and fires until the result
    // screen asks for a rematch ("1 - Конечно!" on row 4); the keyboard ship stays idle.
    void fightDuel() { steps_.push_back({Step::Duel, 0, 0, {}, {}, {}, {}}); }

    void deliver(double, HostView& view) override {
        deepest_ = std::min(deepest_, stackPosition());
        ++turns_;
        // A step that waits this long waits for a screen that never comes: end the run and
        // keep the screen it stopped on for the test's message.
        if (turns_ > kStuckTurns) {
            stuckOn = KeySteps::dump(view.text);
            throw QuitRequest();
        }
        if (next_ == steps_.size() && onIdle) {
            // Done steps go, so a long run holds no more than one campaign's worth of them.
            steps_.clear();
            next_ = 0;
            onIdle();
        }
        if (next_ == steps_.size()) throw QuitRequest();
        Step& step = steps_[next_];
        if (step.kind == Step::Fly) return flyStep(view);
        if (step.kind == Step::Duel) return duelStep(view);
        if (turns_ < KeySteps::kSettleTurns || view.keyboard.keyWaiting()) return;
        if (!KeySteps::shows(view.text, {step.row, step.column, step.text})) {
            shownTurns_ = 0;
            return;
        }
        if (++shownTurns_ < KeySteps::kSettleTurns) return;
        if (!step.snapshot.empty()) snapshots[step.snapshot] = KeySteps::dump(view.text);
        const std::vector<Key> keys = step.choose ? step.choose() : step.keys;
        for (const Key& key : keys) {
            if (key.size() == 2) {
                view.keyboard.typeExtended(static_cast<std::uint8_t>(key[1]));
            } else {
                view.keyboard.type(key[0]);
            }
        }
        advance();
    }

    // Called when the steps are used up; may add more.
    std::function<void()> onIdle;
    // The lowest stack address seen in a turn since the last reset: the deepest the screens
    // have nested. A screen loop that hands over instead of calling keeps it steady.
    std::uintptr_t deepest() const { return deepest_; }
    void resetDeepest() { deepest_ = ~std::uintptr_t{0}; }
    // Steps taken since the steps were last used up.
    std::size_t stepsDone() const { return next_; }
    std::map<std::string, TextDump> snapshots;
    // The screen a stuck step waited on; empty when none got stuck.
    TextDump stuckOn;
    static constexpr int kStuckTurns = 3'000'000;

  private:
    struct Step {
        enum Kind { Keys, Fly, Duel } kind;
        int row, column;
        std::string text;
        std::vector<Key> keys;
        std::function<std::vector<Key>()> choose;
        std::string snapshot;
    };

    static std::uintptr_t stackPosition() {
        return reinterpret_cast<std::uintptr_t>(__builtin_frame_address(0));
    }

    void flyStep(HostView& view) {
        static constexpr std::string_view kDestroyed = "Уничтожен!"_cp;
        static constexpr std::string_view kNoHull = "  0 /"_cp;
        const bool page = KeySteps::shows(view.text, {29, 36, "ENTER!"});
        // The page before the battle may still stand while its Enter waits to be read.
        if (!flying_) {
            flying_ = !page && !view.keyboard.keyWaiting();
            if (!flying_) return;
        }
        // The last battle's victory goes straight on to a page of its own.
        if (KeySteps::shows(view.text, {6, 3, std::string(kDestroyed)}) ||
            KeySteps::shows(view.text, {3, 3, std::string(kNoHull)}) || page) {
            flying_ = false;
            // Let go of the controls, or the next battle starts with them held.
            pilot_.letGo(view.keyboard);
            return advance();
        }
        pilot_.deliver(0, view);
    }

    void duelStep(HostView& view) {
        // The result screen of the fight before may still stand while its key waits.
        if (!flying_) {
            flying_ = KeySteps::shows(view.text, {2, 2, std::string("Первый игрок:"_cp)});
            if (!flying_) return;
        }
        if (KeySteps::shows(view.text, {4, 3, std::string("1 - Конечно!"_cp)})) {
            flying_ = false;
            view.mouse.setButtons(0);
            return advance();
        }
        // Over the other ship and firing. The ship steps when the pointer moves; a pointer
        // held at the screen's edge is thrown back across it, which costs a step the other way.
        const BattleState& b = game_.battle;
        const int toGo = b.playerX - b.enemyX;
        const int x = view.mouse.read().x;
        if (toGo < -4) view.mouse.moveBy(x < 10 ? 600 : -5, 0);
        if (toGo > 4) view.mouse.moveBy(x > 629 ? -600 : 5, 0);
        view.mouse.setButtons(1);
    }

    void advance() {
        ++next_;
        turns_ = 0;
        shownTurns_ = 0;
    }

    const Game& game_;
    Autopilot pilot_;
    std::vector<Step> steps_;
    std::size_t next_ = 0;
    int turns_ = 0;
    int shownTurns_ = 0;
    bool flying_ = false;
    std::uintptr_t deepest_ = ~std::uintptr_t{0};
};

}  // namespace korv::test
