#include "hosts/net/protocol/content_hash.h"

#include <fstream>
#include <iterator>

namespace korv {
namespace {

constexpr std::uint64_t kFnvOffset = 14695981039346656037ull;
constexpr std::uint64_t kFnvPrime = 1099511628211ull;

void mix(std::uint64_t& h, std::string_view bytes) {
    for (unsigned char b : bytes) {
        h ^= b;
        h *= kFnvPrime;
    }
}

}  // namespace

std::vector<std::string> contentFileNames() {
    return {"td.dat",    "vexa.shp",   "kolun.shp",  "drell.shp",    "drell2.shp",
            "tamik.shp", "gorvin.shp", "zalmor.shp", "ostrevan.shp", "tiklo.shp"};
}

std::uint64_t contentHash(const std::filesystem::path& directory) {
    return contentHash([&](const std::string& name) { return directory / name; });
}

std::uint64_t contentHash(const std::function<std::filesystem::path(const std::string&)>& where) {
    std::uint64_t h = kFnvOffset;
    for (const std::string& name : contentFileNames()) {
        mix(h, name);
        std::ifstream in(where(name), std::ios::binary);
        if (!in) {
            mix(h, "\x01missing");
            continue;
        }
        const std::string bytes((std::istreambuf_iterator<char>(in)),
                                std::istreambuf_iterator<char>());
        mix(h, std::to_string(bytes.size()));
        mix(h, bytes);
    }
    return h;
}

}  // namespace korv
