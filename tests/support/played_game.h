#pragma once

// The whole program's screens played by the campaign harness in a scratch directory with the
// game's content, without frame pacing: the battles run as fast as the virtual clock allows.

#include <string>
#include <string_view>

#include "platform/cp866.h"
#include "shell/shell_fixture.h"
#include "support/campaign_player.h"

namespace korv::test {

// Screen texts the played runs look for.
inline constexpr std::string_view kNewGameEntry = "Н а ч а т ь   и г р у"_cp;
inline constexpr std::string_view kDestroyedLine = "Уничтожен!"_cp;
inline constexpr std::string_view kRecordsTitle = "П о ч е т н ы е"_cp;

class PlayedGameTest : public ShellTest {
  protected:
    PlayedGameTest() : player_(game_) {
        copyGameContent();
        writeFile("setup.ini", "Максимальное кол-во звезд:  750\r\nЗадержка:  0\r\n"_cp);
        backend_.setInput(&player_);
    }

    // After a run: the harness found every screen it waited for.
    void expectNotStuck() {
        std::string screen;
        for (const std::string& row : player_.stuckOn) screen += cp866ToUtf8(row) + "\n";
        EXPECT_TRUE(screen.empty()) << "stuck at step " << player_.stepsDone() << " on\n" << screen;
    }

    CampaignPlayer player_;
};

}  // namespace korv::test
