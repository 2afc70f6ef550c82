/*
 * Exercises the screen services through their public calls, from resetting the mode to telling the
 * backend when it may rest. Where a service waits, the test schedules the keys beforehand; the
 * virtual clock moves on while the service polls, so a pause of 30 seconds costs no real time. The
 * checks then look at the returned value, the text left on the grid and the virtual time that went
 * by. Tests that need another starting time, or want to watch the backend, build a backend and
 * services of their own.
 */
#include <cmath>

#include "platform/cp866.h"
#include "services_fixture.h"

namespace korv {
namespace {

using test::ServicesTest;

// Pixels, a palette entry, the text colour and the cursor are all disturbed first, so a reset that
// skips one of them shows up.
TEST_F(ServicesTest, SetModeBlanksTheScreenWithTheStandardColours) {
    s().filledBox(0, 0, 639, 479, 5);
    s().setPalette(3, 1, 2, 3);
    s().setTextColour(4);
    s().locate(10, 10);
    s().setMode();
    for (const auto p : s().framebuffer().pixels) ASSERT_EQ(p, 0);
    EXPECT_EQ(s().textColour(), 15);
    EXPECT_EQ(s().textGrid().row(), 1);
    EXPECT_EQ(s().textGrid().column(), 1);
    const auto& pal = s().framebuffer().palette;
    EXPECT_EQ(pal[0], (PaletteEntry{0, 0, 0}));
    EXPECT_EQ(pal[3], (PaletteEntry{0, 42, 42}));
    // Colour 6 is brown, not dark yellow: its green is 21, half of the red 42. Components run from
    // 0 to 63, as on VGA.
    EXPECT_EQ(pal[6], (PaletteEntry{42, 21, 0}));
    EXPECT_EQ(pal[9], (PaletteEntry{21, 21, 63}));
    EXPECT_EQ(pal[15], (PaletteEntry{63, 63, 63}));
}

// The second argument ends the line. The two numbers print as " 5 " and "-5 ", and row() cuts the
// last blank.
TEST_F(ServicesTest, PrintNumberUsesThePrintForm) {
    s().printNumber(5, false);
    s().printNumber(-5, true);
    EXPECT_EQ(row(1), " 5 -5");
    EXPECT_EQ(s().textGrid().row(), 2);
}

TEST_F(ServicesTest, TimerStepsInEighteenPointTwoTicksASecond) {
    const float t0 = s().timer();
    // The virtual day starts at noon. The tolerance is just over one tick, 1 / 18.2 = 0.055
    // seconds.
    EXPECT_NEAR(t0, 12 * 3600.0, 0.06);
    // The value is always a whole number of ticks and only ever moves a tick at a time.
    float last = t0;
    int changes = 0;
    for (int i = 0; i < 2000; ++i) {  // two virtual seconds
        const float t = s().timer();
        const double ticks = t * 18.2;
        // Near 43200 a float moves in steps of 1/256 second, so rounding alone can put the product
        // 0.036 off a whole tick.
        EXPECT_NEAR(ticks, std::round(ticks), 0.05);
        if (t != last) {
            EXPECT_NEAR(t - last, 1 / 18.2, 0.01);
            ++changes;
        }
        last = t;
    }
    // Two seconds hold 2 * 18.2 = 36.4 ticks, so 36 or 37 changes are seen, depending on where in
    // a tick the loop starts.
    EXPECT_GE(changes, 36);
    EXPECT_LE(changes, 37);
}

TEST(ServicesTimer, TimerStartsAgainAtMidnight) {
    HeadlessBackend backend(86400.0 - 0.5);
    ScreenServices s(backend, std::filesystem::temp_directory_path());
    EXPECT_GT(s.timer(), 86399.0f);
    // 600 calls at a millisecond each pass the half second left before midnight.
    for (int i = 0; i < 600; ++i) s.timer();
    EXPECT_LT(s.timer(), 1.0f);
}

TEST_F(ServicesTest, PauseEndsAfterItsTimeOrEarlierAtAKeyThatStaysUnread) {
    s().pause(2);
    EXPECT_NEAR(input.elapsed(), 2.0, 0.06);

    // The moment counts from the start of the test, not of the pause. The first pause ended near
    // 2.0, so this one is cut short after about half a second.
    input.typeAt(2.5, "x");
    s().pause(5);
    EXPECT_NEAR(input.elapsed(), 2.5, 0.01);
    EXPECT_EQ(s().readKey(), "x");
}

// Zero stands for no time limit, not for a pause of no length.
TEST_F(ServicesTest, PauseZeroWaitsForAKey) {
    input.typeAt(30, "\r");
    s().pause(0);
    EXPECT_NEAR(input.elapsed(), 30, 0.01);
    EXPECT_EQ(s().readKey(), "\r");
}

// The pause should end at 86402, a reading timer() doesn't reach because it restarts at midnight,
// so a plain comparison with the end time would wait forever. The backend's now() keeps counting
// past midnight, which makes the subtraction below work.
TEST_F(ServicesTest, PauseRunsThroughMidnight) {
    HeadlessBackend late(86400.0 - 1.0);
    ScreenServices services(late, dir);
    services.pause(3);
    EXPECT_NEAR(late.now() - (86400.0 - 1.0), 3.0, 0.06);
}

TEST_F(ServicesTest, LineInputEchoesAndErases) {
    s().locate(5, 1);
    input.typeAt(0.1, "Ивx\bан\r"_cp);
    const std::string name = s().inputLine("Имя: "_cp, false);
    EXPECT_EQ(name, "Иван"_cp);
    EXPECT_EQ(row(5), "Имя: Иван"_cp);
    EXPECT_EQ(s().textGrid().row(), 6);
    EXPECT_EQ(s().textGrid().column(), 1);
}

TEST_F(ServicesTest, LineInputAddsTheQuestionMarkOnlyWhenAsked) {
    input.typeAt(0.1, "7\r");
    input.typeAt(0.2, "8\r");
    s().inputLine("A", true);
    s().inputLine("B", false);
    EXPECT_EQ(row(1), "A? 7");
    EXPECT_EQ(row(2), "B8");
}

// The two backspaces come before any text, and the prompt must survive them.
TEST_F(ServicesTest, LineInputIgnoresExtendedKeysAndBackspaceOnAnEmptyLine) {
    input.at(0.1, [](HostView& v) { v.keyboard.typeExtended(scan::kLeft); });
    input.typeAt(0.2, "\b\bok\r");
    EXPECT_EQ(s().inputLine("> ", false), "ok");
    EXPECT_EQ(row(1), "> ok");
}

// 40000 is a number but doesn't fit 16 bits, so it is refused just like "abc". Each refusal prints
// its message on a row of its own and then the prompt again. The 32-bit form accepts the same
// 40000.
TEST_F(ServicesTest, NumericInputAsksAgainUntilItGetsANumberOfItsType) {
    input.typeAt(0.1, "abc\r");
    input.typeAt(0.2, "40000\r");
    input.typeAt(0.3, "-250\r");
    EXPECT_EQ(s().inputInt16("Corpus", true), -250);
    EXPECT_EQ(row(1), "Corpus? abc");
    EXPECT_EQ(row(2), "Redo from start");
    EXPECT_EQ(row(3), "Corpus? 40000");
    EXPECT_EQ(row(4), "Redo from start");
    EXPECT_EQ(row(5), "Corpus? -250");

    input.typeAt(0.4, "40000\r");
    EXPECT_EQ(s().inputInt32("N: ", false), 40000);
}

TEST_F(ServicesTest, ExtendedKeysReadAsNulAndScanCode) {
    // The length is given because the text starts with a NUL and would otherwise count as empty.
    input.at(0.1, [](HostView& v) { v.keyboard.press(scan::kUp, std::string_view("\0H", 2)); });
    std::string key;
    // readKey() returns an empty string while no key is there; calling it again is what moves the
    // clock to the key's moment.
    while ((key = s().readKey()).empty()) {
    }
    EXPECT_EQ(key, std::string("\0H", 2));
    EXPECT_EQ(s().scanCode(), scan::kUp);
}

TEST_F(ServicesTest, RandomSourceIsUniformAndRepeatsForASeed) {
    s().seedRandom(1234.5f);
    std::vector<float> first;
    for (int i = 0; i < 100; ++i) first.push_back(s().rnd());
    int counts[10] = {};
    for (int i = 0; i < 20000; ++i) {
        const float r = s().rnd();
        ASSERT_GE(r, 0.0f);
        ASSERT_LT(r, 1.0f);
        ++counts[s().random(10)];
    }
    // Ten equal bins of 20000 draws expect 2000 each with a standard deviation of about 42, so 200
    // is a wide margin. The seed is fixed, so the counts don't vary from run to run.
    for (const int c : counts) EXPECT_NEAR(c, 2000, 200);
    s().seedRandom(1234.5f);
    for (const float r : first) EXPECT_EQ(s().rnd(), r);
    s().seedRandom(1234.6f);
    EXPECT_NE(s().rnd(), first[0]);
}

TEST_F(ServicesTest, MouseIsClampedToTheScreen) {
    s().mouseReset();
    EXPECT_EQ(s().mouseRead().x, 320);
    EXPECT_EQ(s().mouseRead().y, 240);
    s().mouse().moveBy(-1000, 5000);
    s().mouse().setButtons(3);
    MouseState m = s().mouseRead();
    EXPECT_EQ(m.x, 0);
    EXPECT_EQ(m.y, 479);
    EXPECT_EQ(m.buttons, 3);
    // The overshoot is not remembered: had x stayed at 320 - 1000 = -680, a move by 10 would still
    // read 0.
    s().mouse().moveBy(10, -1);  // back from the edge at once
    m = s().mouseRead();
    EXPECT_EQ(m.x, 10);
    EXPECT_EQ(m.y, 478);
    s().mouseReset();
    EXPECT_EQ(s().mouseRead().buttons, 0);
}

// The backend may sleep only when the game has drawn nothing and nothing was typed for a
// couple of turns.
TEST(ServicesPoll, IdleOnlyWhileNothingHappens) {
    struct Recorder : Backend {
        std::vector<bool> idle;
        double secondsSinceMidnight() override { return 0; }
        void turn(HostView&, bool i) override { idle.push_back(i); }
    } backend;
    ScreenServices s(backend, std::filesystem::temp_directory_path());
    s.pixel(1, 1, 1);
    s.poll();
    s.poll();
    s.poll();
    s.poll();
    s.keyboard().type('a');
    s.poll();
    s.poll();
    s.poll();
    // The poll that follows an activity and the one after it are busy. The pixel keeps polls 1 and
    // 2 busy, 3 and 4 are idle, the key makes 5 and 6 busy, and 7 is idle again.
    EXPECT_EQ(backend.idle, (std::vector<bool>{false, false, true, true, false, false, true}));
}

}  // namespace
}  // namespace korv
