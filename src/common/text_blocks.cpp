#include "common/text_blocks.h"

#include <string>

#include "common/text_block_rooms.h"
#include "platform/cp866.h"
#include "platform/fatal_error.h"

namespace korv {
namespace {

constexpr std::string_view kTextFileName = "td.dat";
// A channel of its own: the block is read and closed within one call, and no other file the
// game may hold open at that moment can be in its way.
constexpr int kChannel = 4;

// A block that is not in the file would otherwise end in a bare "read past the end" on
// td.dat; say which block was wanted.
[[noreturn]] void missing(FileChannels& files, const std::string& what) {
    files.close(kChannel);
    throw FatalError("file \"td.dat\": " + what);
}

}  // namespace

void printTextBlock(Game& game, std::string_view key) {
    ScreenServices& s = game.screen;
    FileChannels& files = s.files();
    const std::string endKey = "end " + std::string(key);
    const std::string shownKey = "\"" + cp866ToUtf8(key) + "\"";

    files.open(kChannel, kTextFileName, FileMode::Input);
    for (;;) {
        if (files.eof(kChannel)) missing(files, "no text block " + shownKey);
        if (files.readLine(kChannel) == key) break;
    }
    for (;;) {
        if (files.eof(kChannel))
            missing(files,
                    "text block " + shownKey + " has no end line \"" + cp866ToUtf8(endKey) + "\"");
        const std::string line = files.readLine(kChannel);
        if (line == endKey) break;
        ++game.textRow;
        s.locate(game.textRow, kTextBlockColumn);
        s.printText(line, false);
    }
    files.close(kChannel);
}

void enterPause(Game& game) {
    ScreenServices& s = game.screen;
    s.locate(29, 36);
    s.printText("ENTER!", false);
    waitForEnter(game);
}

void waitForEnter(Game& game) {
    while (game.screen.readKey() != "\r") {
    }
}

}  // namespace korv
