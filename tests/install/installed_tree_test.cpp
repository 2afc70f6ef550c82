// `cmake --install` into a scratch prefix: the installed tree holds what a desktop expects,
// its desktop entry, metainfo and man page pass their checkers, and the installed program
// starts from an empty directory, makes the player's data directory and reaches the title
// menu without writing into its content.

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>

#include "support/scratch_directory.h"

namespace korv::test {
namespace {

namespace fs = std::filesystem;

// Installs the build once into a scratch prefix and lets every test look at that one tree. run
// carries out shell commands, the install itself included, and returns exit status and output;
// readAll and snapshot read files for comparison. SetUpTestSuite stores the install's result, and
// SetUp asserts it before each test, so a failed install shows its output instead of a string of
// missing files. Since the tree is shared, a test must leave the prefix unchanged and put its own
// files elsewhere under root_.
const char* const kAppId = "net.korvalidy.Korvalidy";

// A file that cannot be opened reads as an empty string, so a search for text in a missing file
// simply finds nothing.
std::string readAll(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

struct Command {
    // -1 stands for a shell that did not exit normally; it cannot be mistaken for an exit status,
    // as those run from 0 to 255.
    int status = -1;
    std::string output;  // stdout and stderr together
};

Command run(const std::string& command, const fs::path& scratch) {
    const fs::path out = scratch / "command-output.txt";
    // The parentheses put a whole chain such as cd && program under one redirection, and /dev/null
    // keeps a program from waiting for input. The output file is overwritten by the next call, so
    // it is read back before returning.
    const int raw =
        std::system(("(" + command + ") >'" + out.string() + "' 2>&1 </dev/null").c_str());
    return {WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, readAll(out)};
}

bool haveProgram(const std::string& name) {
    return std::system(("command -v " + name + " >/dev/null 2>&1").c_str()) == 0;
}

// The contents of every file below `dir`, by relative path.
std::map<std::string, std::string> snapshot(const fs::path& dir) {
    // Keyed by relative path, so trees can be compared wherever they lie. Empty directories leave
    // no entry, and a missing directory makes the iterator throw.
    std::map<std::string, std::string> files;
    for (const auto& e : fs::recursive_directory_iterator(dir))
        if (e.is_regular_file()) files[fs::relative(e.path(), dir).string()] = readAll(e.path());
    return files;
}

class InstalledTree : public ::testing::Test {
  protected:
    // One install for all the checks: it is the slow part.
    static void SetUpTestSuite() {
        // Kept behind static pointers because the suite's hooks run without a fixture object;
        // root_ comes first, as run writes its output there.
        root_ = new fs::path(makeScratchDirectory("korv_install"));
        const fs::path build = fs::path(KORVALIDY_GAME_DIR).parent_path();
        installed_ = new Command(run("cmake --install '" + build.string() + "' --prefix '" +
                                         (*root_ / "prefix").string() + "'",
                                     *root_));
    }
    static void TearDownTestSuite() {
        std::error_code ignored;
        fs::remove_all(*root_, ignored);
        delete root_;
        delete installed_;
    }
    void SetUp() override { ASSERT_EQ(installed_->status, 0) << installed_->output; }

    static fs::path prefix() { return *root_ / "prefix"; }
    static void skipWithout(const std::string& program) {
        if (!haveProgram(program))
            GTEST_SKIP() << program << " is not installed; scripts/setup.sh installs it";
    }

    static fs::path* root_;
    static Command* installed_;
};

fs::path* InstalledTree::root_ = nullptr;
Command* InstalledTree::installed_ = nullptr;

TEST_F(InstalledTree, HoldsTheProgramTheContentAndTheDesktopFiles) {
    std::vector<std::string> expected = {
        "bin/korvalidy",
        "share/korvalidy/td.dat",
        std::string("share/applications/") + kAppId + ".desktop",
        std::string("share/metainfo/") + kAppId + ".metainfo.xml",
        "share/man/man6/korvalidy.6",
        "share/doc/korvalidy/LICENSE",
    };
    for (const char* picture :
         {"vexa", "kolun", "drell", "drell2", "tamik", "gorvin", "zalmor", "ostrevan", "tiklo"})
        expected.push_back(std::string("share/korvalidy/") + picture + ".shp");
    for (const std::string& file : expected)
        EXPECT_TRUE(fs::is_regular_file(prefix() / file)) << file;
    EXPECT_EQ(readAll(prefix() / "share/korvalidy/td.dat"),
              readAll(fs::path(KORVALIDY_GAME_DIR) / "td.dat"));
    const auto status = fs::status(prefix() / "bin/korvalidy");
    EXPECT_NE(status.permissions() & fs::perms::owner_exec, fs::perms::none);
}

TEST_F(InstalledTree, ManPageAndMetainfoNameTheProgramsVersion) {
    const Command version =
        run("'" + (prefix() / "bin/korvalidy").string() + "' --version", *root_);
    ASSERT_EQ(version.status, 0) << version.output;
    ASSERT_TRUE(version.output.starts_with("korvalidy ")) << version.output;
    // 10 is the length of "korvalidy " with its space. For "korvalidy 1.2\n" the newline is at 13,
    // so 3 characters are taken: 1.2.
    const std::string number = version.output.substr(10, version.output.find('\n') - 10);
    // The closing quote in both searches keeps 1.2 from matching 1.20.
    EXPECT_NE(readAll(prefix() / "share/man/man6/korvalidy.6").find("\"korvalidy " + number + "\""),
              std::string::npos);
    EXPECT_NE(readAll(prefix() / "share/metainfo" / (std::string(kAppId) + ".metainfo.xml"))
                  .find("<release version=\"" + number + "\""),
              std::string::npos);
}

TEST_F(InstalledTree, IconsAreSquarePicturesOfTheirSize) {
    for (int size : {48, 128, 256}) {
        SCOPED_TRACE(size);
        const std::string dir = std::to_string(size) + "x" + std::to_string(size);
        const std::string png = readAll(prefix() / "share/icons/hicolor" / dir / "apps" /
                                        (std::string(kAppId) + ".png"));
        ASSERT_GT(png.size(), 24u);
        EXPECT_EQ(png.substr(1, 3), "PNG");
        // PNG stores numbers with the high byte first: 0, 0, 1, 0 is 256. The cast to uint8_t
        // matters where char is signed: the 128 icon's low byte 0x80 would otherwise become -128
        // and set all the higher bits.
        const auto word = [&](std::size_t at) {
            return (std::uint8_t(png[at]) << 24) | (std::uint8_t(png[at + 1]) << 16) |
                   (std::uint8_t(png[at + 2]) << 8) | std::uint8_t(png[at + 3]);
        };
        EXPECT_EQ(word(16), unsigned(size));  // the header's width and height
        EXPECT_EQ(word(20), unsigned(size));
    }
}

TEST_F(InstalledTree, DesktopEntryPassesItsChecker) {
    skipWithout("desktop-file-validate");
    const fs::path entry = prefix() / "share/applications" / (std::string(kAppId) + ".desktop");
    const Command check = run("desktop-file-validate '" + entry.string() + "'", *root_);
    EXPECT_EQ(check.status, 0) << check.output;
    // Status 0 alone would let through remarks that do not change the status, so the output must
    // be empty too.
    EXPECT_EQ(check.output, "");
    const std::string text = readAll(entry);
    // The leading newline ties each key to the start of a line, so X-Name[ru]= would not count as
    // Name[ru]=.
    EXPECT_NE(text.find("\nCategories=Game;ArcadeGame;\n"), std::string::npos);
    EXPECT_NE(text.find("\nName[ru]="), std::string::npos);
    EXPECT_NE(text.find("\nComment[ru]="), std::string::npos);
}

TEST_F(InstalledTree, MetainfoPassesItsChecker) {
    skipWithout("appstreamcli");
    const fs::path file = prefix() / "share/metainfo" / (std::string(kAppId) + ".metainfo.xml");
    const Command check = run("appstreamcli validate --no-net '" + file.string() + "'", *root_);
    EXPECT_EQ(check.status, 0) << check.output;
    // Passing is not enough: an unknown tag is only an info, and software centres drop what
    // they do not understand.
    std::istringstream lines(check.output);
    for (std::string line; std::getline(lines, line);)
        EXPECT_FALSE(line.starts_with("E:") || line.starts_with("W:") || line.starts_with("I:"))
            << line;
}

TEST_F(InstalledTree, ManPageFormatsWithoutWarnings) {
    skipWithout("man");
    const fs::path page = prefix() / "share/man/man6/korvalidy.6";
    // The redirections work from left to right: stderr joins the captured stream first, then
    // stdout goes to /dev/null. Swapped, the warnings would vanish with the page.
    const Command check =
        run("MANWIDTH=80 man --warnings -l '" + page.string() + "' 2>&1 >/dev/null", *root_);
    EXPECT_EQ(check.status, 0) << check.output;
    EXPECT_EQ(check.output, "");
}

TEST_F(InstalledTree, StartsFromAnEmptyDirectoryAndReachesTheTitleMenu) {
    const fs::path cwd = *root_ / "empty";
    // Not created here: the program has to make it, below HOME. XDG_DATA_HOME is unset in the
    // command so that a value from the developer's session cannot send the files elsewhere.
    const fs::path data = *root_ / "data";
    fs::create_directories(cwd);
    std::ofstream(*root_ / "menu.txt") << "wait 14\n";
    const auto contentBefore = snapshot(prefix() / "share/korvalidy");
    const Command start = run("cd '" + cwd.string() + "' && env -u XDG_DATA_HOME HOME='" +
                                  data.string() + "' '" + (prefix() / "bin/korvalidy").string() +
                                  "' --headless --script '" + (*root_ / "menu.txt").string() +
                                  "' --last-text '" + (*root_ / "menu-text.txt").string() + "'",
                              *root_);
    EXPECT_EQ(start.status, 0) << start.output;
    EXPECT_NE(readAll(*root_ / "menu-text.txt").find("Н а ч а т ь   и г р у"), std::string::npos)
        << readAll(*root_ / "menu-text.txt");
    // setup.ini went into the player's data directory, and nothing else anywhere.
    const auto written = snapshot(data / ".local/share/korvalidy");
    // An ASSERT, because begin() of an empty map must not be dereferenced on the next line.
    ASSERT_EQ(written.size(), 1u);
    EXPECT_EQ(written.begin()->first, "setup.ini");
    EXPECT_TRUE(fs::is_empty(cwd));
    EXPECT_EQ(snapshot(prefix() / "share/korvalidy"), contentBefore);
}

}  // namespace
}  // namespace korv::test
