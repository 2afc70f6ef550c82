// Feeds arbitrary bytes to the PCX loader as a picture file. The first four bytes choose
// where it is drawn (anywhere, also off the screen); the rest is the file. Whatever the
// bytes, the loader must give a result code without reading outside the file (the file
// channels would throw) or writing outside the screen.
//
// fuzz/run.sh builds and runs it with the other targets, from the seeds in fuzz/corpus/fuzz_pcx/
// (a built picture behind four position bytes, which gets deep quickly).

#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "assets/pcx_loader.h"
#include "platform/headless/headless_backend.h"
#include "platform/screen_services.h"

namespace {

struct Bench {
    std::filesystem::path dir;
    korv::HeadlessBackend backend;
    std::unique_ptr<korv::ScreenServices> services;

    Bench() {
        const auto base = std::filesystem::exists("/dev/shm")
                              ? std::filesystem::path("/dev/shm")
                              : std::filesystem::temp_directory_path();
        dir = base / ("korv_fuzz_pcx_" + std::to_string(::getpid()));
        std::filesystem::create_directories(dir);
        services = std::make_unique<korv::ScreenServices>(backend, dir);
        services->setMode();
    }
    ~Bench() {
        std::error_code ignored;
        std::filesystem::remove_all(dir, ignored);
    }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static Bench bench;
    std::int16_t x = 0, y = 0;
    if (size >= 4) {
        x = static_cast<std::int16_t>(data[0] | data[1] << 8);
        y = static_cast<std::int16_t>(data[2] | data[3] << 8);
        // Mostly near the screen, where the clipping decides something.
        x = static_cast<std::int16_t>(x % 700 - 30);
        y = static_cast<std::int16_t>(y % 540 - 30);
        data += 4, size -= 4;
    }
    const auto file = bench.dir / "f.shp";
    if (std::FILE* out = std::fopen(file.c_str(), "wb")) {
        if (size) std::fwrite(data, 1, size, out);
        std::fclose(out);
    }
    const std::int16_t result = korv::loadPcx(*bench.services, x, y, "f.shp");
    if (result < 0 || result > 5) std::abort();
    // Code 1 (an empty file) deletes it; every other code leaves it.
    if ((result == korv::kPcxEmpty) == std::filesystem::exists(file)) std::abort();
    return 0;
}
