#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace korv {

// The content files two machines must share to play one session: the texts and the nine ship
// pictures. Other pictures or texts would draw other screens from the same journal.
std::vector<std::string> contentFileNames();

// One number for those files in `directory` (FNV-1a over each name, length and bytes, a
// missing file counted as such), the same on every machine that has the same files.
std::uint64_t contentHash(const std::filesystem::path& directory);
// The same for the files wherever the game reads them: each name at the path `where` gives.
std::uint64_t contentHash(const std::function<std::filesystem::path(const std::string&)>& where);

}  // namespace korv
