#pragma once

// A game on the headless backend in a scratch directory of its own, fed by a list of key
// steps. Each step is typed once the game has taken the keys before it and has polled for a
// while, so keys arrive the way a player's would: while the screen waits for them.

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "hosts/headless/headless_backend.h"
#include "platform/cp866.h"
#include "platform/fatal_error.h"
#include "platform/keyboard.h"
#include "platform/screen_services.h"
#include "state/game.h"
#include "state/screen.h"
#include "support/scratch_directory.h"

namespace korv::test {

// One key as the typed-key buffer holds it: a character, or NUL + scan code.
using Key = std::string;
inline Key extended(std::uint8_t scanCode) {
    return Key{'\0', static_cast<char>(scanCode)};
}
inline const Key kEnterKey = "\r";
inline const Key kSpaceKey = " ";
inline const Key kDownKey = extended(scan::kDown);
inline const Key kUpKey = extended(scan::kUp);

// The 30 text rows as the shadow grid holds them (CP866), for checks by row and column.
using TextDump = std::vector<std::string>;

struct KeyStep {
    std::vector<Key> keys;
    std::string snapshot;  // when set, the text grid is kept under this name before typing
    double at = -1;        // when set, the step waits for this many seconds of the run instead
    // When set, the step also waits until the grid shows `text` (CP866) at row and column.
    struct Shown {
        int row = 0, column = 0;
        std::string text;
    };
    std::optional<Shown> when;
};

class KeySteps : public InputSource {
  public:
    // Turns the game must have polled since the last step before the next is typed.
    static constexpr int kSettleTurns = 50;

    void add(std::vector<Key> keys, std::string snapshot = {}) {
        steps_.push_back({std::move(keys), std::move(snapshot), -1, std::nullopt});
    }
    // One key per character and Enter behind them: what a line input wants.
    void addLine(std::string_view cp866, std::string snapshot = {}) {
        std::vector<Key> keys;
        for (char c : cp866) keys.push_back(Key(1, c));
        keys.push_back(kEnterKey);
        add(std::move(keys), std::move(snapshot));
    }
    void addSnapshot(std::string name) { add({}, std::move(name)); }
    void addSnapshotAt(double seconds, std::string name) {
        steps_.push_back({{}, std::move(name), seconds, std::nullopt});
    }
    // Keys typed once the run has lasted `seconds`, whatever the screen is doing.
    void addAt(double seconds, std::vector<Key> keys) {
        steps_.push_back({std::move(keys), {}, seconds, std::nullopt});
    }
    // Keys for a screen that shows `text` at row and column once it is ready.
    void addOn(int row, int column, std::string_view text, std::vector<Key> keys,
               std::string snapshot = {}) {
        steps_.push_back({std::move(keys), std::move(snapshot), -1,
                          KeyStep::Shown{row, column, std::string(text)}});
    }

    // Turns without a step left after which the run is ended with a QuitRequest.
    int quitTurns = 5000;
    // Turns a step may wait for its screen (an hour of the virtual clock, far beyond any
    // screen's own wait) before the run is ended with a QuitRequest: a screen that never
    // comes fails its test instead of hanging it.
    static constexpr int kStuckTurns = 3'600'000;

    void deliver(double now, HostView& view) override {
        if (!started_) start_ = now, started_ = true;
        ++turns_;
        if (next_ == steps_.size()) {
            if (turns_ >= quitTurns) throw QuitRequest();
            return;
        }
        if (turns_ > kStuckTurns) {
            stuckOn = dump(view.text);
            throw QuitRequest();
        }
        const KeyStep& step = steps_[next_];
        if (step.at >= 0 ? now - start_ < step.at
                         : turns_ < kSettleTurns || view.keyboard.keyWaiting())
            return;
        // A screen takes the keys once it has shown its text for a while: the menu, for one,
        // drops the first key that arrives while it is still clearing stale Enters.
        shownTurns_ = step.when && !shows(view.text, *step.when) ? 0 : shownTurns_ + 1;
        if (shownTurns_ < kSettleTurns) return;
        ++next_;
        shownTurns_ = 0;
        if (!step.snapshot.empty()) snapshots[step.snapshot] = dump(view.text);
        for (const Key& key : step.keys) {
            if (key.size() == 2) {
                view.keyboard.typeExtended(static_cast<std::uint8_t>(key[1]));
            } else {
                view.keyboard.type(key[0]);
            }
        }
        turns_ = 0;
    }

    static TextDump dump(const TextGrid& text) {
        TextDump rows;
        for (int r = 1; r <= kTextRows; ++r) {
            std::string row;
            for (int c = 1; c <= kTextColumns; ++c) row += text.cell(r, c);
            rows.push_back(row);
        }
        return rows;
    }

    static bool shows(const TextGrid& text, const KeyStep::Shown& shown) {
        for (std::size_t i = 0; i < shown.text.size(); ++i)
            if (text.cell(shown.row, shown.column + static_cast<int>(i)) != shown.text[i])
                return false;
        return true;
    }

    bool finished() const { return next_ == steps_.size(); }
    std::map<std::string, TextDump> snapshots;
    // The screen a step waited on in vain (see kStuckTurns); empty when none did.
    TextDump stuckOn;
    std::size_t stepsDone() const { return next_; }

  private:
    std::vector<KeyStep> steps_;
    std::size_t next_ = 0;
    int turns_ = 0;
    int shownTurns_ = 0;
    bool started_ = false;
    double start_ = 0;
};

// `count` characters of a dump from 1-based row and column.
inline std::string textAt(const TextDump& dump, int row, int column, std::size_t count) {
    return dump.at(row - 1).substr(column - 1, count);
}

class ShellTest : public ::testing::Test {
  protected:
    ShellTest()
        : dir_(makeScratchDirectory("korv_shell")), services_(backend_, dir_), game_(services_) {
        backend_.setInput(&keys_);
        services_.setMode();
    }
    ~ShellTest() override {
        std::error_code ignored;
        std::filesystem::remove_all(dir_, ignored);
    }
    void TearDown() override {
        std::string screen;
        for (const std::string& row : keys_.stuckOn) screen += cp866ToUtf8(row) + "\n";
        EXPECT_TRUE(screen.empty())
            << "key step " << keys_.stepsDone() << " waited in vain for its screen on\n"
            << screen;
    }

    // Runs one screen; nothing when the keys ran out before it handed over.
    template <typename ScreenFunction>
    std::optional<Screen> run(ScreenFunction screen) {
        try {
            return screen(game_);
        } catch (const QuitRequest&) {
            return std::nullopt;
        }
    }

    std::filesystem::path path(std::string_view name) const { return dir_ / name; }
    void writeFile(std::string_view name, std::string_view bytes) const {
        std::ofstream(path(name), std::ios::binary) << bytes;
    }
    std::string readFile(std::string_view name) const {
        std::ifstream in(path(name), std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }
    TextDump text() const { return KeySteps::dump(services_.textGrid()); }
    std::string textAt(int row, int column, std::size_t count) const {
        return test::textAt(text(), row, column, count);
    }
    static std::string textAt(const TextDump& dump, int row, int column, std::size_t count) {
        return test::textAt(dump, row, column, count);
    }

    // The built game's content (td.dat, the pictures) copied into the scratch directory.
    void copyGameContent() const { test::copyGameContent(dir_); }

    std::filesystem::path dir_;
    HeadlessBackend backend_;
    KeySteps keys_;
    ScreenServices services_;
    Game game_;
};

}  // namespace korv::test
