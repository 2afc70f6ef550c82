// Feeds arbitrary bytes to the slot reader as a whole slot file. Whatever the bytes:
// - nothing crashes or reads outside the file, and the file stays as it was;
// - a file under 100 bytes is an empty slot;
// - a longer one with fifteen lines or more loads, and the record it gives saves and loads
//   back as the same record;
// - a longer one with fewer lines is a FatalError that names the slot.
//
//     cmake -S . -B build-fuzz-slot -DKORVALIDY_TESTS=OFF -DKORVALIDY_BENCHMARKS=OFF \
//           -DKORVALIDY_FUZZ=ON -DCMAKE_CXX_COMPILER=clang++
//     cmake --build build-fuzz-slot --target fuzz_slot
//     mkdir slot-corpus && build-fuzz-slot/fuzz/fuzz_slot -max_len=1024 slot-corpus
//
// (A corpus seeded with a slot the game wrote gets past the length test at once.)

#include <unistd.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>

#include "campaign/slot_format.h"
#include "platform/fatal_error.h"
#include "platform/files.h"

namespace {

struct Bench {
    std::filesystem::path dir;
    korv::FileChannels files;

    static std::filesystem::path makeDir() {
        const auto base = std::filesystem::exists("/dev/shm")
                              ? std::filesystem::path("/dev/shm")
                              : std::filesystem::temp_directory_path();
        auto dir = base / ("korv_fuzz_slot_" + std::to_string(::getpid()));
        std::filesystem::create_directories(dir);
        return dir;
    }
    Bench() : dir(makeDir()), files(dir) {}
    ~Bench() {
        std::error_code ignored;
        std::filesystem::remove_all(dir, ignored);
    }
};

// How many lines the file layer reads from `bytes`: CR LF, a lone LF or a lone CR ends one,
// and text after the last line end is a line of its own.
int lineCount(std::string_view bytes) {
    int lines = 0;
    for (std::size_t i = 0; i < bytes.size(); ++lines) {
        while (i < bytes.size() && bytes[i] != '\n' && bytes[i] != '\r') ++i;
        if (i < bytes.size() && bytes[i] == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n')
            ++i;
        if (i < bytes.size()) ++i;
    }
    return lines;
}

std::array<std::int16_t, korv::kSlotLines> fields(const korv::PilotRecord& p) {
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

void store(const std::filesystem::path& file, std::string_view bytes) {
    std::FILE* out = std::fopen(file.c_str(), "wb");
    if (!out) std::abort();
    if (!bytes.empty() && std::fwrite(bytes.data(), 1, bytes.size(), out) != bytes.size())
        std::abort();
    if (std::fclose(out) != 0) std::abort();
}

std::string load(const std::filesystem::path& file) {
    std::string bytes;
    if (std::FILE* in = std::fopen(file.c_str(), "rb")) {
        char buffer[4096];
        for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, in)) > 0;)
            bytes.append(buffer, n);
        std::fclose(in);
    }
    return bytes;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static Bench bench;
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    const auto file = bench.dir / "3";
    store(file, bytes);

    std::optional<korv::PilotRecord> pilot;
    bool fatal = false;
    try {
        pilot = korv::readSlot(bench.files, "3");
    } catch (const korv::FatalError& e) {
        fatal = true;
        if (std::string_view(e.what()).find("\"3\"") == std::string_view::npos) std::abort();
    }
    if (load(file) != bytes) std::abort();  // reading changes nothing

    const bool empty = static_cast<long>(size) < korv::kShortestSlot;
    const bool complete = lineCount(bytes) >= korv::kSlotLines;
    if (empty && (pilot || fatal)) std::abort();
    if (!empty && complete && !pilot) std::abort();
    if (!empty && !complete && !fatal) std::abort();

    if (pilot) {
        const auto again = bench.dir / "4";
        store(again, korv::slotText(*pilot));
        const std::optional<korv::PilotRecord> back = korv::readSlot(bench.files, "4");
        if (!back || fields(*back) != fields(*pilot)) std::abort();
    }
    return 0;
}
