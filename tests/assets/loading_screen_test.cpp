// The loading screen as a player sees it at start-up, with all pictures and with one missing.

#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>

#include "assets/model_slots.h"
#include "assets/models.h"
#include "assets_fixture.h"
#include "platform/cp866.h"
#include "platform/fatal_error.h"

namespace korv::test {
namespace {

class LoadingScreenTest : public AssetsTest {
  protected:
    std::string textAt(int row, int column, std::size_t count) const {
        std::string s;
        for (std::size_t i = 0; i < count; ++i)
            s += services_.textGrid().cell(row, column + static_cast<int>(i));
        return s;
    }
    // Runs the loading screen; the error message when a picture fails.
    std::string load() {
        drawLoadingScreen(game_);
        try {
            loadModels(game_);
        } catch (const FatalError& e) {
            return e.what();
        }
        return {};
    }
};

TEST_F(LoadingScreenTest, AllNinePicturesLoad) {
    copyPictures();
    ASSERT_EQ(load(), "");
    EXPECT_EQ(game_.loadingSlot, 9);
    EXPECT_EQ(textAt(8, 24, 38), "Идет загрузка. Пожалуйста подождите..."_cp);
    EXPECT_EQ(textAt(19, 28, 24), "Моделей загружено: 9 \\ 9"_cp);
    // The bar is filled from 171 to 469 without a gap, inside its outline.
    for (int x = 171; x <= 469; ++x)
        for (int y = 311; y <= 339; ++y) ASSERT_EQ(pixel(x, y), 9) << x << "," << y;
    EXPECT_EQ(pixel(170, 325), 10);
    EXPECT_EQ(pixel(470, 325), 10);
    // The beams stand at the screen edges and are what the beam sprites hold.
    for (int y = 50; y <= 100; ++y) {
        EXPECT_EQ(pixel(0, y), 15);
        EXPECT_EQ(pixel(639, y), 10);
    }
    EXPECT_EQ(pixel(0, 49) + pixel(0, 101) + pixel(639, 49) + pixel(639, 101), 0);
    EXPECT_EQ(game_.sprites.laserSprite.height(), 51);
    EXPECT_EQ(game_.sprites.laserSprite.at(0, 0), 15);
    EXPECT_EQ(game_.sprites.enemyLaserSprite.at(0, 50), 10);
    // Every picture was wiped off again: the frame is black inside its outlines.
    for (int y = 132; y <= 278; ++y)
        for (int x = 202; x <= 438; ++x) ASSERT_EQ(pixel(x, y), 0) << x << "," << y;
    EXPECT_EQ(pixel(199, 200), 8);
    EXPECT_EQ(pixel(200, 200), 11);
    EXPECT_EQ(pixel(201, 200), 7);
}

// Each buffer holds its rectangle as the picture drew it, and the ship pictures are not
// blank.
TEST_F(LoadingScreenTest, BuffersHoldTheirRectangles) {
    copyPictures();
    ASSERT_EQ(load(), "");
    for (const ModelSlot& slot : kModelSlots) {
        if (!slot.capture.buffer) continue;
        const SpriteBuffer& s = game_.sprites.*slot.capture.buffer;
        EXPECT_EQ(s.width(), slot.capture.rect.width()) << slot.file;
        EXPECT_EQ(s.height(), slot.capture.rect.height()) << slot.file;
    }
    for (const Capture& c : kSheetCaptures) {
        const SpriteBuffer& s = game_.sprites.*c.buffer;
        EXPECT_EQ(s.width(), c.rect.width());
        EXPECT_EQ(s.height(), c.rect.height());
    }
    // A put over black shows the picture: the player's ship has its nose on top.
    const SpriteBuffer& ship = game_.sprites.playerShip;
    services_.clearScreen();
    services_.put(ship, 100, 100);
    EXPECT_NE(pixel(100 + 21, 100), 0);
}

TEST_F(LoadingScreenTest, AMissingPictureStopsTheLoadWithItsMessage) {
    copyPictures();
    std::filesystem::remove(path("gorvin.shp"));
    const std::string error = load();
    EXPECT_NE(error.find("gorvin.shp"), std::string::npos) << error;
    EXPECT_EQ(game_.loadingSlot, 5);
    EXPECT_EQ(textAt(19, 28, 24), "Моделей загружено: 5 \\ 9"_cp);
    EXPECT_EQ(textAt(20, 1, 36), "Ошибка открытия файла PCX gorvin.shp"_cp);
    EXPECT_FALSE(exists("gorvin.shp"));
    // The bar stops after the fifth segment; no later picture was loaded.
    EXPECT_EQ(pixel(325, 320), 9);
    EXPECT_EQ(pixel(326, 320), 0);
    EXPECT_EQ(game_.sprites.enemyShip4.width(), 0);
}

// The program itself: start-up shows the message and ends with a failure status and a
// message naming the file.
TEST_F(LoadingScreenTest, TheProgramEndsWhenAPictureIsMissing) {
    copyPictures();
    std::filesystem::remove(path("gorvin.shp"));
    // Long enough for the banner and the loading screen, which ends the run first.
    std::ofstream(path("wait.txt")) << "wait 30\n";
    const std::string command = std::string(KORVALIDY_BINARY) + " --script " +
                                path("wait.txt").string() + " --dir " + dir_.string() +
                                " --last-text " + path("last.txt").string() + " 2>" +
                                path("stderr.txt").string();
    const int status = std::system(command.c_str());
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_NE(WEXITSTATUS(status), 0);
    const auto read = [&](std::string_view name) {
        std::ifstream in(path(name));
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    };
    EXPECT_NE(read("stderr.txt").find("gorvin.shp"), std::string::npos) << read("stderr.txt");
    const std::string text = read("last.txt");
    EXPECT_NE(text.find("Моделей загружено: 5 \\ 9"), std::string::npos) << text;
    EXPECT_NE(text.find("\nОшибка открытия файла PCX gorvin.shp"), std::string::npos) << text;
}

}  // namespace
}  // namespace korv::test
