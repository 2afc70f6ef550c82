// Feeds arbitrary bytes to the slot reader as a whole slot file. Whatever the bytes:
// - nothing crashes or reads outside the file, and the file stays as it was;
// - a file under 100 bytes is an empty slot;
// - a longer one with fifteen lines or more loads, and the record it gives saves and loads
//   back as the same record;
// - a longer one with fewer lines is a FatalError that names the slot.
//
// fuzz/run.sh builds and runs it with the other targets, from the seeds in fuzz/corpus/fuzz_slot/
// (a slot the game wrote, which gets past the length test at once).

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "campaign/slot_format.h"
#include "fuzz_bench.h"
#include "platform/fatal_error.h"
#include "platform/files.h"

namespace {

using namespace korv;

struct Bench {
    fuzz::ScratchDirectory dir{"fuzz_slot"};
    FileChannels files{dir.path};
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static Bench bench;
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    const auto file = bench.dir.path / "3";
    fuzz::store(file, bytes);

    std::optional<PilotRecord> pilot;
    bool fatal = false;
    try {
        pilot = readSlot(bench.files, "3");
    } catch (const FatalError& e) {
        fatal = true;
        KORV_FUZZ_EXPECT(std::string_view(e.what()).find("\"3\"") != std::string_view::npos);
    }
    KORV_FUZZ_EXPECT(fuzz::load(file) == bytes);  // reading changes nothing

    const bool empty = static_cast<long>(size) < kShortestSlot;
    const bool complete = fuzz::splitLines(bytes).size() >= kSlotLines;
    KORV_FUZZ_EXPECT(!empty || (!pilot && !fatal));
    KORV_FUZZ_EXPECT(empty || !complete || pilot);
    KORV_FUZZ_EXPECT(empty || complete || fatal);

    if (pilot) {
        const auto again = bench.dir.path / "4";
        fuzz::store(again, slotText(*pilot));
        const std::optional<PilotRecord> back = readSlot(bench.files, "4");
        KORV_FUZZ_EXPECT(back && fieldsOf(*back) == fieldsOf(*pilot));
    }
    return 0;
}
