#pragma once

// A save slot file: the fifteen fields of the pilot record, one CR LF line each, every value
// behind its label in the platform's number form.
// Kept: reading takes each value from the column behind the label's length and never compares
// the labels, so a slot whose labels were written differently (another code page, a typo)
// still loads as long as the values stand where the game puts them
// (test: SlotLoad.ValuesComeFromTheirColumns).

#include <optional>
#include <string>
#include <string_view>

#include "platform/files.h"
#include "state/pilot_record.h"

namespace korv {

inline constexpr int kSlotLines = 15;
// Shorter files count as empty slots: a game always writes 220 bytes or more.
inline constexpr long kShortestSlot = 100;

// The bytes of the slot file for `pilot`.
std::string slotText(const PilotRecord& pilot);

// The record saved in the slot file `name`, or nothing when the slot is empty (no such file,
// or shorter than kShortestSlot). Looking creates and changes no file. A slot long enough
// that holds fewer than fifteen lines is a FatalError naming the file.
std::optional<PilotRecord> readSlot(FileChannels& files, std::string_view name);

}  // namespace korv
