// Which directory a run started without --dir keeps its files in, and where an installed
// program finds its content.

#include "app/data_directory.h"

#include <gtest/gtest.h>

#include <fstream>

#include "platform/fatal_error.h"
#include "support/scratch_directory.h"

namespace korv::test {
namespace {

namespace fs = std::filesystem;

struct ChoiceCase {
    const char* what;
    bool currentHoldsContent;
    std::optional<std::string> xdgDataHome;
    std::optional<std::string> home;
    std::string expected;  // "CURRENT" for the current directory
};

TEST(WorkingDirectoryChoice, FollowsTheCurrentDirectoryThenTheDataHome) {
    const fs::path current = makeScratchDirectory("korv_choice");
    const std::vector<ChoiceCase> cases = {
        {"a build tree or a copied game", true, "/x", "/home/p", "CURRENT"},
        {"XDG_DATA_HOME", false, "/x/data", "/home/p", "/x/data/korvalidy"},
        {"no XDG_DATA_HOME", false, std::nullopt, "/home/p", "/home/p/.local/share/korvalidy"},
        {"a relative XDG_DATA_HOME is ignored", false, "data", "/home/p",
         "/home/p/.local/share/korvalidy"},
        {"an empty XDG_DATA_HOME is ignored", false, "", "/home/p",
         "/home/p/.local/share/korvalidy"},
    };
    for (const ChoiceCase& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove(current / "td.dat");
        if (c.currentHoldsContent) std::ofstream(current / "td.dat") << "x";
        const fs::path chosen = chooseWorkingDirectory(current, {c.xdgDataHome, c.home});
        EXPECT_EQ(chosen, c.expected == "CURRENT" ? current : fs::path(c.expected));
    }
    fs::remove_all(current);
}

TEST(WorkingDirectoryChoice, WithoutAnyHomeItIsAnError) {
    const fs::path current = makeScratchDirectory("korv_choice");
    EXPECT_THROW(chooseWorkingDirectory(current, {std::nullopt, std::nullopt}), FatalError);
    EXPECT_THROW(chooseWorkingDirectory(current, {"relative", ""}), FatalError);
    fs::remove_all(current);
}

TEST(WorkingDirectoryChoice, TheDataDirectoryIsMadeOnFirstStartAndKept) {
    const fs::path root = makeScratchDirectory("korv_choice");
    const fs::path dir = root / "share" / "korvalidy";
    createWorkingDirectory(dir);
    std::ofstream(dir / "setup.ini") << "kept";
    createWorkingDirectory(dir);
    EXPECT_TRUE(fs::exists(dir / "setup.ini"));
    std::ofstream(root / "file") << "x";
    EXPECT_THROW(createWorkingDirectory(root / "file"), FatalError);
    fs::remove_all(root);
}

TEST(ContentDirectory, IsTheInstalledShareDirectoryWhenItHoldsTheTexts) {
    const fs::path prefix = makeScratchDirectory("korv_prefix");
    fs::create_directories(prefix / "bin");
    fs::create_directories(prefix / "share" / "korvalidy");
    const fs::path program = prefix / "bin" / "korvalidy";
    EXPECT_EQ(findContentDirectory(program, "../share/korvalidy"), fs::path());
    std::ofstream(prefix / "share" / "korvalidy" / "td.dat") << "x";
    EXPECT_EQ(findContentDirectory(program, "../share/korvalidy"), prefix / "share" / "korvalidy");
    fs::remove_all(prefix);
}

}  // namespace
}  // namespace korv::test
