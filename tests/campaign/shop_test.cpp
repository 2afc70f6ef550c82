#include <string>
#include <vector>

#include "campaign/campaign_fixture.h"
#include "campaign/campaign_screens.h"
#include "platform/cp866.h"
#include "platform/number_text.h"
#include "support/case_names.h"

namespace korv::test {
namespace {

class ShopTest : public CampaignTest {
  protected:
    ShopTest() {
        newShip();
        game_.shopVisited = 1;  // past the welcome page unless a test wants it
    }
    std::string repairLine(const TextDump& dump) const { return textAt(dump, 23, 24, 40); }
};

const std::string kRepairWords = std::string("7 - Отремонтировать корабль за"_cp);

// --- Purchases ------------------------------------------------------------------------------

struct PurchaseCase {
    const char* what;
    PilotRecord before;
    Key key;
    // Empty for a key that must do nothing; otherwise the page and the record after it.
    std::string page = {};
    PilotRecord after = {};
    friend void PrintTo(const PurchaseCase& c, std::ostream* os) { *os << c.what; }
};

class Purchases : public ShopTest, public ::testing::WithParamInterface<PurchaseCase> {};

TEST_P(Purchases, FirstRuleThatHoldsIsCarriedOut) {
    const PurchaseCase& c = GetParam();
    PilotRecord& p = game_.pilot;
    p = c.before;
    steps_.add({}, "before");
    if (c.page.empty()) {
        steps_.add({c.key});
        EXPECT_EQ(run(runShop), std::nullopt);
        EXPECT_EQ(fieldsOf(p), fieldsOf(c.before));
        EXPECT_EQ(services_.framebuffer().pixels, frame("before").pixels)
            << "a refused key shows nothing";
        return;
    }
    steps_.add({c.key});
    steps_.add({kEnterKey}, "page");
    steps_.add({}, "after");
    EXPECT_EQ(run(runShop), std::nullopt);
    EXPECT_EQ(fieldsOf(p), fieldsOf(c.after));
    EXPECT_EQ(pageOf(shot("page")), "page " + c.page);
    EXPECT_EQ(textAt(shot("page"), 29, 36, 6), "ENTER!");
    EXPECT_FALSE(dividerDrawn(frame("page")));
    // The shop again, its strip showing what is left.
    const TextDump& after = shot("after");
    EXPECT_EQ(pageOf(after), "page magaz text2");
    const std::string money = formatNumber(c.after.money);
    EXPECT_EQ(textAt(after, 29, 5, money.size()), money);
}

// Cases at the edges of every rule, in the order of the price list. Fields left out are 0.
const PurchaseCase kPurchaseCases[] = {
    {"laser_989_credits", {.money = 989, .freeSpace = 40}, "1"},
    {"laser_capacity_39", {.money = 990, .freeSpace = 39}, "1"},
    {"laser_with_exactly_990_and_40",
     {.money = 990, .freeSpace = 40},
     "1",
     "magaz laserbue",
     {.hasSecondLaser = 1}},
    {"laser_owned", {.money = 9000, .freeSpace = 90, .hasSecondLaser = 1}, "1"},
    // The cannon's shells are set, not added: shells held without it are lost.
    {"cannon",
     {.money = 1500, .freeSpace = 55, .fragShells = 9},
     "2",
     "magaz oskolbue",
     {.money = 50, .hasFragCannon = 1, .fragShells = 5}},
    {"cannon_capacity_54", {.money = 9000, .freeSpace = 54}, "2"},
    {"shells",
     {.money = 300, .hasFragCannon = 1, .fragShells = 2},
     "2",
     "magaz oskolboez",
     {.hasFragCannon = 1, .fragShells = 7}},
    {"shells_299_credits", {.money = 299, .hasFragCannon = 1}, "2"},
    // A flag no purchase writes matches neither the buy nor the refill rule of its key.
    {"cannon_flag_2", {.money = 9000, .freeSpace = 900, .hasFragCannon = 2}, "2"},
    {"launcher",
     {.money = 3750, .freeSpace = 60, .rockets = 1},
     "3",
     "magaz rocketbue",
     {.freeSpace = 5, .hasRocketLauncher = 1, .rockets = 3}},
    {"launcher_3749_credits", {.money = 3749, .freeSpace = 55}, "3"},
    {"rockets",
     {.money = 900, .hasRocketLauncher = 1, .rockets = 1},
     "3",
     "magaz rocketboez",
     {.hasRocketLauncher = 1, .rockets = 6}},
    {"launcher_flag_2", {.money = 9000, .freeSpace = 900, .hasRocketLauncher = 2}, "3"},
    {"disintegrator",
     {.money = 5000, .freeSpace = 70, .charges = 4, .spreadMode = 0},
     "4",
     "magaz drobbue",
     {.hasDisintegrator = 1, .charges = 12, .spreadMode = 2}},
    {"disintegrator_capacity_69", {.money = 5000, .freeSpace = 69}, "4"},
    {"charges",
     {.money = 1500, .hasDisintegrator = 1, .charges = 1, .spreadMode = 1},
     "4",
     "magaz drobboez",
     {.hasDisintegrator = 1, .charges = 16, .spreadMode = 1}},
    {"disintegrator_flag_2", {.money = 9000, .freeSpace = 900, .hasDisintegrator = 2}, "4"},
    // Old damage stays: the missing points, and so the repair price, are the same after.
    {"reinforcement_on_a_damaged_hull",
     {.money = 1000, .freeSpace = 10, .armour = 200, .maxArmour = 250},
     "5",
     "magaz addhealth",
     {.freeSpace = 60, .armour = 250, .maxArmour = 300}},
    {"reinforcement_999_credits", {.money = 999}, "5"},
    {"engine_at_6", {.money = 1000, .speed = 6}, "6", "magaz addspeed", {.speed = 7}},
    {"engine_at_7", {.money = 9000, .speed = 7}, "6"},
    {"repair_with_exactly_enough",
     {.money = 100, .armour = 200, .maxArmour = 250},
     "7",
     "magaz repair",
     {.armour = 250, .maxArmour = 250}},
    {"repair_one_credit_short", {.money = 99, .armour = 200, .maxArmour = 250}, "7"},
    {"repair_at_full_hull", {.money = 9000, .armour = 250, .maxArmour = 250}, "7"},
    {"debt_blocks_even_a_two_credit_repair", {.money = -1, .armour = 249, .maxArmour = 250}, "7"},
    {"no_such_item", {.money = 9000, .freeSpace = 900}, "9"},
    {"extended_key", {.money = 9000, .freeSpace = 900}, extended('1')},
};

INSTANTIATE_TEST_SUITE_P(, Purchases, ::testing::ValuesIn(kPurchaseCases), PrintedCaseName());

TEST_F(ShopTest, RepairLineOnlyForADamagedHullWithItsPrice) {
    steps_.add({}, "damaged");
    steps_.add({"5"});  // a reinforcement on a damaged hull keeps the price
    steps_.add({kEnterKey}, "page");
    steps_.add({}, "reinforced");
    steps_.add({"7"});
    steps_.add({kEnterKey});
    steps_.add({}, "repaired");
    game_.pilot.money = 2000;
    game_.pilot.armour = 200;
    EXPECT_EQ(run(runShop), std::nullopt);
    EXPECT_EQ(repairLine(shot("damaged")), kRepairWords + " 100 cr   ");
    EXPECT_EQ(repairLine(shot("reinforced")), kRepairWords + " 100 cr   ");
    EXPECT_EQ(repairLine(shot("repaired")), std::string(40, ' '));
    EXPECT_EQ(game_.pilot.money, 900);
}

TEST_F(ShopTest, EightLeavesForTheHq) {
    steps_.add({"x", kEscapeKey, "8"});
    EXPECT_EQ(run(runShop), Screen::ShowHq);
}

// --- Visits ---------------------------------------------------------------------------------

// The HQ leaves its divider on; the shop's first screen of the run takes it off only after
// the welcome page, a later visit only after its own frame, and a purchase page never has it.
TEST_F(ShopTest, WelcomeOncePerRunAndTheDividerOfTheHq) {
    game_.shopVisited = 0;
    game_.dividerFlag = 1;
    steps_.add({kEnterKey}, "welcome");
    steps_.add({"8"}, "first");
    EXPECT_EQ(run(runShop), Screen::ShowHq);
    EXPECT_EQ(game_.shopVisited, 1);
    EXPECT_EQ(pageOf(shot("welcome")), "page magaz text1");
    EXPECT_EQ(textAt(shot("welcome"), 29, 36, 6), "ENTER!");
    EXPECT_TRUE(dividerDrawn(frame("welcome")));
    EXPECT_EQ(pageOf(shot("first")), "page magaz text3");
    EXPECT_EQ(textAt(shot("first"), 5, 4, 15), "page magaz tabl") << "the price list on row 5";
    EXPECT_FALSE(dividerDrawn(frame("first")));

    game_.dividerFlag = 1;  // back from the HQ
    steps_.add({"5"}, "second");
    steps_.add({kEnterKey});
    steps_.add({"8"}, "after purchase");
    EXPECT_EQ(run(runShop), Screen::ShowHq);
    EXPECT_EQ(pageOf(shot("second")), "page magaz text2") << "no welcome page again";
    EXPECT_TRUE(dividerDrawn(frame("second")));
    EXPECT_EQ(pageOf(shot("after purchase")), "page magaz text2");
    EXPECT_FALSE(dividerDrawn(frame("after purchase")));
    EXPECT_EQ(game_.dividerFlag, 0);
}

TEST_F(ShopTest, FirstVisitFromAMissionStartHasNoDivider) {
    game_.shopVisited = 0;
    game_.pilot.battleNumber = 5;
    steps_.add({"1"});
    steps_.add({kEnterKey}, "welcome");
    steps_.add({}, "first");
    EXPECT_EQ(run(showHq), Screen::Shop);
    EXPECT_EQ(run(runShop), std::nullopt);
    EXPECT_EQ(pageOf(shot("welcome")), "page magaz text1");
    EXPECT_FALSE(dividerDrawn(frame("welcome")));
    EXPECT_FALSE(dividerDrawn(frame("first")));
}

// --- The real texts -------------------------------------------------------------------------

TEST_F(ShopTest, RealHeaderAndPriceListKeepToTheirRows) {
    useRealContent();
    game_.pilot.armour = 1;  // the longest menu, with the repair line
    for (const std::int16_t visited : {0, 1}) {
        game_.shopVisited = visited;
        const std::string name = "shop " + std::to_string(visited);
        if (visited == 0) steps_.add({kEnterKey});
        steps_.add({"8"}, name);
        EXPECT_EQ(run(runShop), Screen::ShowHq);
        const TextDump& shop = shot(name);
        EXPECT_EQ(shop[0], std::string(80, ' ')) << name << ": row 1";
        EXPECT_EQ(shop[16 - 1], std::string(80, ' ')) << name << ": row 16 above the menu";
    }
}

}  // namespace
}  // namespace korv::test
