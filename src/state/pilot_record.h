#pragma once

#include <array>
#include <cstdint>

namespace korv {

// The battle number the duel flies as: the battle rules that differ for the duel ask for it.
inline constexpr std::int16_t kDuelBattle = 6;

// The campaign state of the player's ship, in the order of the save file. Also the bottom
// ship of the duel.
struct PilotRecord {
    std::int16_t battleNumber = 0;  // 0 none yet, 1-5 the campaign's battles, 6 the duel
    std::int16_t money = 0;
    std::int16_t freeSpace = 0;
    std::int16_t armour = 0;
    std::int16_t maxArmour = 0;
    std::int16_t speed = 0;
    std::int16_t points = 0;
    std::int16_t hasSecondLaser = 0;
    std::int16_t hasFragCannon = 0;
    std::int16_t fragShells = 0;
    std::int16_t hasRocketLauncher = 0;
    std::int16_t rockets = 0;
    std::int16_t hasDisintegrator = 0;
    std::int16_t charges = 0;
    std::int16_t spreadMode = 0;  // sideways drift of the outer pellets: 0, 1 or 2
};

// The fifteen fields in the order of the save file, so that whole records compare (and print)
// as one value.
inline std::array<std::int16_t, 15> fieldsOf(const PilotRecord& p) {
    return {p.battleNumber,
            p.money,
            p.freeSpace,
            p.armour,
            p.maxArmour,
            p.speed,
            p.points,
            p.hasSecondLaser,
            p.hasFragCannon,
            p.fragShells,
            p.hasRocketLauncher,
            p.rockets,
            p.hasDisintegrator,
            p.charges,
            p.spreadMode};
}

}  // namespace korv
