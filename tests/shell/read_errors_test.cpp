// A content file that is no file (a directory in its place) stops the game with a message
// naming it, not with the message of a file that ended early (which would send the player
// looking for a missing text block in a file that is fine).

#include <filesystem>
#include <string>

#include "platform/fatal_error.h"
#include "shell/shell_screens.h"
#include "shell_fixture.h"

namespace korv::test {
namespace {

TEST_F(ShellTest, TextFileThatIsADirectoryIsRefusedNamingIt) {
    std::filesystem::create_directory(path("td.dat"));
    keys_.add({kEnterKey});
    keys_.add({kEnterKey});
    std::string message = "(no error)";
    try {
        run(showHelp);
    } catch (const FatalError& e) {
        message = e.what();
    }
    EXPECT_NE(message.find("file \"td.dat\": open for input: a directory, not a regular file"),
              std::string::npos)
        << message;
    EXPECT_EQ(message.find("no text block"), std::string::npos) << message;
}

}  // namespace
}  // namespace korv::test
