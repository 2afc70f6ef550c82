// Feeds arbitrary bytes to the PCX loader as a picture file. The first four bytes choose
// where it is drawn (anywhere, also off the screen); the rest is the file. Whatever the
// bytes, the loader must give a result code without reading outside the file (the file
// channels would throw) or writing outside the screen.
//
// fuzz/run.sh builds and runs it with the other targets, from the seeds in fuzz/corpus/fuzz_pcx/
// (a built picture behind four position bytes, which gets deep quickly).

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>

#include "assets/pcx_loader.h"
#include "fuzz_bench.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static korv::fuzz::ServicesBench bench("fuzz_pcx");
    std::int16_t x = 0, y = 0;
    if (size >= 4) {
        x = static_cast<std::int16_t>(data[0] | data[1] << 8);
        y = static_cast<std::int16_t>(data[2] | data[3] << 8);
        // Mostly near the screen, where the clipping decides something.
        x = static_cast<std::int16_t>(x % 700 - 30);
        y = static_cast<std::int16_t>(y % 540 - 30);
        data += 4, size -= 4;
    }
    const auto file = bench.dir.path / "f.shp";
    korv::fuzz::store(file, {reinterpret_cast<const char*>(data), size});
    const std::int16_t result = korv::loadPcx(bench.services, x, y, "f.shp");
    if (result < 0 || result > 5) std::abort();
    // Code 1 (an empty file) deletes it; every other code leaves it.
    if ((result == korv::kPcxEmpty) == std::filesystem::exists(file)) std::abort();
    return 0;
}
