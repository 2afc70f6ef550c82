#include "campaign/slot_format.h"

#include <array>
#include <cstdint>

#include "platform/cp866.h"
#include "platform/number_text.h"

namespace korv {
namespace {

constexpr int kChannel = 1;

struct SlotLine {
    std::string_view label;
    std::int16_t PilotRecord::*field;
};

// In the order of the file. A value starts in the column right behind its label.
constexpr std::array<SlotLine, kSlotLines> kLines = {{
    {"Номер битвы:"_cp, &PilotRecord::battleNumber},
    {"Деньги:"_cp, &PilotRecord::money},
    {"Свободно:"_cp, &PilotRecord::freeSpace},
    {"Броня:"_cp, &PilotRecord::armour},
    {"Макс. броня:"_cp, &PilotRecord::maxArmour},
    {"Скорость:"_cp, &PilotRecord::speed},
    {"Очки:"_cp, &PilotRecord::points},
    {"Второй лазер:"_cp, &PilotRecord::hasSecondLaser},
    {"Осколочная пушка:"_cp, &PilotRecord::hasFragCannon},
    {"Осколки:"_cp, &PilotRecord::fragShells},
    {"Ракетомет:"_cp, &PilotRecord::hasRocketLauncher},
    {"Ракеты:"_cp, &PilotRecord::rockets},
    {"Дробовик:"_cp, &PilotRecord::hasDisintegrator},
    {"Заряды:"_cp, &PilotRecord::charges},
    {"Разброс дроби:"_cp, &PilotRecord::spreadMode},
}};

}  // namespace

std::string slotText(const PilotRecord& pilot) {
    std::string text;
    for (const SlotLine& line : kLines) {
        text += line.label;
        text += formatNumber(pilot.*line.field);
        text += "\r\n";
    }
    return text;
}

std::optional<PilotRecord> readSlot(FileChannels& files, std::string_view name) {
    const std::optional<long> length = files.fileLength(name);
    if (!length || *length < kShortestSlot) return std::nullopt;
    files.open(kChannel, name, FileMode::Input);
    PilotRecord pilot;
    try {
        for (const SlotLine& line : kLines) {
            const std::string text = files.readLine(kChannel);
            // A line that ends before the value's column holds no value: 0.
            const std::size_t column = line.label.size();
            pilot.*line.field = text.size() > column ? wholeNumberValue16(text.substr(column)) : 0;
        }
    } catch (...) {
        files.close(kChannel);  // the channel is free again for whoever handles the failure
        throw;
    }
    files.close(kChannel);
    return pilot;
}

}  // namespace korv
