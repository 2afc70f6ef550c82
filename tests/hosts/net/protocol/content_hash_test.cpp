// Two machines may share a session only with the same texts and ship pictures: the hash of
// them changes with any of these files, and with nothing else in the directory.

#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>

#include "app/run_game.h"
#include "hosts/net/protocol/content_hash.h"

namespace korv::test {
namespace {

namespace fs = std::filesystem;

TEST(ContentHash, ChangesWithEachContentFileAndNothingElse) {
    GameDir dir;
    const std::uint64_t same = contentHash(dir.path());
    EXPECT_EQ(same, contentHash(KORVALIDY_GAME_DIR));
    // The game's own files change in play; they are the journal's business.
    dir.write("setup.ini", "anything");
    dir.write("topscore.rec", "anything");
    dir.write("3", "a slot");
    EXPECT_EQ(contentHash(dir.path()), same);

    std::set<std::uint64_t> seen{same};
    // The texts and every ship picture the game loads.
    for (const std::string name :
         {"td.dat", "vexa.shp", "kolun.shp", "drell.shp", "drell2.shp", "tamik.shp", "gorvin.shp",
          "zalmor.shp", "ostrevan.shp", "tiklo.shp"}) {
        SCOPED_TRACE(name);
        const std::string bytes = dir.read(name);
        ASSERT_FALSE(bytes.empty());
        // One bit of the last byte.
        std::string changed = bytes;
        changed.back() = static_cast<char>(changed.back() ^ 1);
        dir.write(name, changed);
        EXPECT_TRUE(seen.insert(contentHash(dir.path())).second);
        // The same bytes and one more.
        dir.write(name, bytes + '\0');
        EXPECT_TRUE(seen.insert(contentHash(dir.path())).second);
        // Not there at all, or empty.
        fs::remove(dir.path() / name);
        EXPECT_TRUE(seen.insert(contentHash(dir.path())).second);
        dir.write(name, "");
        EXPECT_TRUE(seen.insert(contentHash(dir.path())).second);
        dir.write(name, bytes);
        EXPECT_EQ(contentHash(dir.path()), same);
    }
    // Two pictures that trade places are other content too.
    const std::string first = dir.read("vexa.shp"), second = dir.read("kolun.shp");
    dir.write("vexa.shp", second);
    dir.write("kolun.shp", first);
    EXPECT_NE(contentHash(dir.path()), same);
}

}  // namespace
}  // namespace korv::test
