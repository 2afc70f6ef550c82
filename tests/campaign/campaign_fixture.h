#pragma once

// A headless game for the campaign's screens. Its td.dat holds every block of the game with
// one line, "page <key>", so a test reads from row 2 which page stands on the screen; the key
// steps keep the framebuffer beside every text snapshot.

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <filesystem>
#include <map>
#include <string>
#include <string_view>

#include "common/text_block_rooms.h"
#include "platform/framebuffer.h"
#include "shell/shell_fixture.h"
#include "state/pilot_record.h"

namespace korv::test {

inline const Key kEscapeKey = "\x1b";

// KeySteps that also keep the framebuffer as it stands when each snapshot is taken, under
// the snapshot's name.
class FrameSteps : public KeySteps {
  public:
    void deliver(double now, HostView& view) override {
        KeySteps::deliver(now, view);
        for (const auto& entry : snapshots)
            if (!frames.contains(entry.first)) frames.emplace(entry.first, view.screen);
    }
    std::map<std::string, Framebuffer> frames;
};

// The HQ's divider: the whole line y = 250 from x 11 to 629 in white. Without it stars (and
// nothing else) fall on that row, and never on all of it.
inline bool dividerDrawn(const Framebuffer& fb) {
    for (int x = 11; x <= 629; ++x)
        if (fb.at(x, 250) != 15) return false;
    return true;
}

class CampaignTest : public ShellTest {
  protected:
    CampaignTest() {
        std::string td;
        for (const TextBlockRoom& room : kTextBlockRooms) {
            const std::string key(room.key);
            td += key + "\r\npage " + key + "\r\nend " + key + "\r\n";
        }
        writeFile("td.dat", td);
        // keys_ of ShellTest stays unconnected: tests type through steps_.
        backend_.setInput(&steps_);
    }

    // The ship a new campaign starts with.
    void newShip() {
        PilotRecord& p = game_.pilot;
        p = PilotRecord{};
        p.money = 2000;
        p.freeSpace = 90;
        p.armour = p.maxArmour = 250;
        p.speed = 4;
    }

    // The built game's td.dat (and pictures) in place of the page markers.
    void useRealContent() {
        std::filesystem::remove(path("td.dat"));
        copyGameContent();
    }

    // The page a dump shows: the line at row 2 from column 4, without trailing blanks.
    static std::string pageOf(const TextDump& dump) {
        std::string line = textAt(dump, 2, 4, 40);
        line.erase(line.find_last_not_of(' ') + 1);
        return line;
    }
    const TextDump& shot(const std::string& name) const { return steps_.snapshots.at(name); }
    const Framebuffer& frame(const std::string& name) const { return steps_.frames.at(name); }

    FrameSteps steps_;
};

}  // namespace korv::test
