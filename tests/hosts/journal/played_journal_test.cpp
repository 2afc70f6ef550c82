// A campaign played through the real screens, recorded in this process as a window or a page
// records it: the first battle won by the autopilot, the campaign saved in a slot and loaded
// again. The program replays the journal in a process of its own (--headless --replay) to the
// same last screen and files. With KORVALIDY_KEEP_JOURNALS=DIR the journal, its last text rows
// and its last picture stay in DIR as campaign.journal, campaign.txt and campaign.png, where
// the browser test takes them to replay in a page.

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "app/run_game.h"
#include "hosts/headless/headless_backend.h"
#include "hosts/journal/journal.h"
#include "hosts/journal/recording_backend.h"
#include "hosts/shared/screen_dumps.h"
#include "platform/cp866.h"
#include "platform/files.h"
#include "platform/screen_services.h"
#include "screens.h"
#include "state/game.h"
#include "support/campaign_player.h"

namespace korv::test {
namespace {

namespace fs = std::filesystem;

constexpr std::string_view kNewGame = "Н а ч а т ь   и г р у"_cp;
constexpr std::string_view kIntro = "ENTER - Далее"_cp;
constexpr std::string_view kHqMenu = "1 - Выполнять задание..."_cp;
constexpr std::string_view kEnterPrompt = "ENTER!";
constexpr std::string_view kDestroyed = "Уничтожен!"_cp;
constexpr std::string_view kSavePrompt = "Выберите слот для сохранения: (0-9) "_cp;
constexpr std::string_view kSaved = "Игра сохранена успешно..."_cp;
constexpr std::string_view kLoadPrompt = "В ы б е р и т е   с л о т   ( 0 - 9 )"_cp;
const Key kEscapeKey = "\x1b";

// The steps of the session: new game, the first battle won, saved in slot 3, the title menu,
// slot 3 loaded, and the HQ once more.
void playCampaign(CampaignPlayer& player) {
    player.keysOn(8, 33, kNewGame, {kEnterKey});
    player.keysOn(29, 16, kIntro, {kSpaceKey});
    player.keysOn(17, 28, kHqMenu, {"1"});
    player.keysOn(29, 36, kEnterPrompt, {kEnterKey});  // the briefing
    player.fly();
    player.snapshotOn(6, 3, kDestroyed, "won");
    player.keysOn(6, 3, kDestroyed, {kEnterKey});
    player.keysOn(29, 36, kEnterPrompt, {kEnterKey});  // "frombattle1"
    player.keysOn(17, 28, kHqMenu, {"0"});
    player.keysOn(27, 20, kSavePrompt, {"3"});
    player.keysOn(27, 27, kSaved, {kEscapeKey});
    player.keysOn(8, 33, kNewGame, {kDownKey, kEnterKey});
    player.keysOn(27, 24, kLoadPrompt, {"3"});
    player.snapshotOn(17, 28, kHqMenu, "loaded");
}

TEST(PlayedJournal, ACampaignWonSavedAndLoadedReplaysInAProcessOfItsOwn) {
    GameDir recorded;
    recorded.write("setup.ini", utf8ToCp866("Максимальное кол-во звезд:  750\r\nЗадержка:  0\r\n"));
    const fs::path dir = recorded.path();
    std::FILE* file = std::fopen((dir / "campaign.journal").c_str(), "wb");
    ASSERT_NE(file, nullptr);
    Journal head;
    head.gameVersion = "test";
    head.files = readChangeableFiles(FileChannels(dir));
    HeadlessBackend headless;
    {
        RecordingBackend recorder(
            headless,
            {file, "campaign.journal", dir, [](const std::string& m) { ADD_FAILURE() << m; }},
            head);
        ScreenServices services(recorder, dir);
        Game game(services);
        CampaignPlayer player(game);
        playCampaign(player);
        headless.setInput(&player);
        try {
            runGame(game);
        } catch (const QuitRequest&) {
        }
        ASSERT_TRUE(player.stuckOn.empty()) << "stuck at step " << player.stepsDone();
        ASSERT_EQ(player.snapshots.count("won"), 1u);
        ASSERT_EQ(player.snapshots.count("loaded"), 1u);
        ASSERT_TRUE(recorded.exists("3"));
        saveTextDump(services.textGrid(), dir / "campaign.txt");
        saveScreenshot(services.framebuffer(), dir / "campaign.png");
        EXPECT_TRUE(recorder.complete());
    }
    std::fclose(file);

    GameDir replayed;
    const GameRun run = replayed.runProgram({"--headless", "--dir", ".", "--replay",
                                             (dir / "campaign.journal").string(), "--last-text",
                                             "last.txt", "--last-shot", "last.png"});
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.lastText, recorded.read("campaign.txt"));
    EXPECT_EQ(replayed.read("last.png"), recorded.read("campaign.png"));
    for (const std::string& name : changeableFileNames()) {
        SCOPED_TRACE(name);
        EXPECT_EQ(replayed.exists(name), recorded.exists(name));
        EXPECT_EQ(replayed.read(name), recorded.read(name));
    }

    if (const char* keep = std::getenv("KORVALIDY_KEEP_JOURNALS")) {
        for (const char* name : {"campaign.journal", "campaign.txt", "campaign.png"})
            fs::copy_file(dir / name, fs::path(keep) / name, fs::copy_options::overwrite_existing);
    }
}

}  // namespace
}  // namespace korv::test
