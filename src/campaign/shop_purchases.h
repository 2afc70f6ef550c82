#pragma once

#include <string_view>

#include "state/pilot_record.h"

namespace korv {

// One line of the shop's price list: the key that buys it, when it may be bought, what it
// does to the record (credits and capacity included) and the page that tells of it.
struct Purchase {
    char key;
    bool (*possible)(const PilotRecord&);
    void (*carryOut)(PilotRecord&);
    std::string_view page;
};

// The purchase a key buys with this record: the first line of the list for that key whose
// conditions hold, or nothing, and then the key does nothing at all.
const Purchase* findPurchase(const PilotRecord& pilot, std::string_view key);

// Two credits for every missing hull point.
int repairPrice(const PilotRecord& pilot);

}  // namespace korv
