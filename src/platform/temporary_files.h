#pragma once

#include <filesystem>
#include <string_view>

namespace korv {

// The hidden files a whole-file rewrite writes before it renames them over their target:
// ".NAME.tmpPID-N" beside NAME. The writer holds an advisory lock (flock) on its file from the
// moment the name appears until it is renamed or removed, and the lock goes with the process
// however it ends: a file of this pattern that nobody has locked is left by a game that was
// killed halfway, and no running game will ever rename it.

// A new temporary file beside `target`, opened for writing and locked; -1 with errno set when
// none can be made.
int createLockedTemporary(const std::filesystem::path& target, std::filesystem::path& temporary);

// Whether a file name follows the pattern above.
bool isTemporaryName(std::string_view name);

// Deletes the temporary files in `directory` that no running game holds. Anything it cannot
// look at or delete (a read-only directory) is left as it is.
void removeStaleTemporaries(const std::filesystem::path& directory);

}  // namespace korv
