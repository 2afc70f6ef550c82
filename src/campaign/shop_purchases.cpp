#include "campaign/shop_purchases.h"

#include <array>
#include <cstdint>

namespace korv {
namespace {

void add(std::int16_t& field, int amount) {
    field = static_cast<std::int16_t>(field + amount);
}

// Weapons occupy mounting capacity and need it free; ammunition takes none.
// Kept: a weapon flag from a changed slot file that is neither 0 nor 1 matches neither the
// buy nor the refill line of its key, so that key then buys nothing
// (test: Purchases.FirstRuleThatHoldsIsCarriedOut).
constexpr std::array<Purchase, 10> kPurchases = {{
    {'1',
     [](const PilotRecord& p) {
         return p.money >= 990 && p.hasSecondLaser == 0 && p.freeSpace >= 40;
     },
     [](PilotRecord& p) {
         add(p.money, -990);
         add(p.freeSpace, -40);
         p.hasSecondLaser = 1;
     },
     "magaz laserbue"},
    {'2',
     [](const PilotRecord& p) {
         return p.money >= 1450 && p.hasFragCannon == 0 && p.freeSpace >= 55;
     },
     [](PilotRecord& p) {
         add(p.money, -1450);
         add(p.freeSpace, -55);
         p.hasFragCannon = 1;
         // Kept: set, not added: shells held without the cannon are lost
         // (test: Purchases.FirstRuleThatHoldsIsCarriedOut).
         p.fragShells = 5;
     },
     "magaz oskolbue"},
    {'2', [](const PilotRecord& p) { return p.hasFragCannon == 1 && p.money >= 300; },
     [](PilotRecord& p) {
         add(p.money, -300);
         add(p.fragShells, 5);
     },
     "magaz oskolboez"},
    {'3',
     [](const PilotRecord& p) {
         return p.hasRocketLauncher == 0 && p.money >= 3750 && p.freeSpace >= 55;
     },
     [](PilotRecord& p) {
         add(p.money, -3750);
         add(p.freeSpace, -55);
         p.hasRocketLauncher = 1;
         p.rockets = 3;
     },
     "magaz rocketbue"},
    {'3', [](const PilotRecord& p) { return p.hasRocketLauncher == 1 && p.money >= 900; },
     [](PilotRecord& p) {
         add(p.money, -900);
         add(p.rockets, 5);
     },
     "magaz rocketboez"},
    {'4',
     [](const PilotRecord& p) {
         return p.hasDisintegrator == 0 && p.money >= 5000 && p.freeSpace >= 70;
     },
     [](PilotRecord& p) {
         add(p.money, -5000);
         add(p.freeSpace, -70);
         p.hasDisintegrator = 1;
         p.charges = 12;
         p.spreadMode = 2;  // a new disintegrator comes with the widest spread
     },
     "magaz drobbue"},
    {'4', [](const PilotRecord& p) { return p.hasDisintegrator == 1 && p.money >= 1500; },
     [](PilotRecord& p) {
         add(p.money, -1500);
         add(p.charges, 15);
     },
     "magaz drobboez"},
    // Plates on the outside: more hull and more room inside.
    // Kept: old damage stays, so the missing points and the repair price do not change
    // (test: Purchases.FirstRuleThatHoldsIsCarriedOut).
    {'5', [](const PilotRecord& p) { return p.money >= 1000; },
     [](PilotRecord& p) {
         add(p.money, -1000);
         add(p.freeSpace, 50);
         add(p.maxArmour, 50);
         add(p.armour, 50);
     },
     "magaz addhealth"},
    // Seven pixels a step is as fast as the engine goes.
    {'6', [](const PilotRecord& p) { return p.money >= 1000 && p.speed < 7; },
     [](PilotRecord& p) {
         add(p.money, -1000);
         add(p.speed, 1);
     },
     "magaz addspeed"},
    {'7', [](const PilotRecord& p) { return p.armour < p.maxArmour && repairPrice(p) <= p.money; },
     [](PilotRecord& p) {
         add(p.money, -repairPrice(p));
         p.armour = p.maxArmour;
     },
     "magaz repair"},
}};

}  // namespace

int repairPrice(const PilotRecord& pilot) {
    return 2 * (pilot.maxArmour - pilot.armour);
}

const Purchase* findPurchase(const PilotRecord& pilot, std::string_view key) {
    if (key.size() != 1) return nullptr;
    for (const Purchase& purchase : kPurchases)
        if (purchase.key == key[0] && purchase.possible(pilot)) return &purchase;
    return nullptr;
}

}  // namespace korv
