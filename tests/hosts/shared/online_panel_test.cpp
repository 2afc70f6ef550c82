// The online panel's state as the player's keys and typing leave it: which session it asks
// for, what it refuses and says, and how text from outside shows in its rows.

#include "hosts/shared/online_panel.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <optional>
#include <string>
#include <vector>

#include "platform/cp866.h"

namespace korv {
namespace {

using Key = OnlinePanel::Key;
using Arguments = std::vector<std::string>;

// The program around the panel, as a test sets it: what it refuses, the setting it holds and
// the list a lobby gives.
class FakeServices final : public PanelServices {
  public:
    std::optional<std::string> refuse;  // refuses every session with this
    Arguments checked;                  // the last options checked
    LobbySetting setting;
    std::optional<std::string> saveError;
    std::vector<std::string> saved;
    bool lobby = false;
    OpenSessions list;
    std::optional<JoinedSession> joined;

    std::optional<std::string> refusal(const Arguments& arguments) override {
        checked = arguments;
        return refuse;
    }
    LobbySetting readLobby() override { return setting; }
    std::optional<std::string> saveLobby(const std::string& l) override {
        if (!saveError) saved.push_back(l);
        return saveError;
    }
    bool lobbyBuilt() const override { return lobby; }
    // Six letters and digits, as a lobby's codes are.
    bool isSessionCode(const std::string& text) const override {
        return text.size() == 6 && std::all_of(text.begin(), text.end(), [](char c) {
                   return std::isalnum(static_cast<unsigned char>(c));
               });
    }
    OpenSessions listSessions(const std::string&) override { return list; }
    std::optional<JoinedSession> joinedSession() const override { return joined; }
};

// The rows in order: 0 host, 1 address, 2 join, 3 watch, 4 lobby, 5 the lobby's list.
enum Row { kHostRow, kAddressRow, kJoinRow, kWatchRow, kLobbyRow, kListRow };

class OnlinePanelTest : public ::testing::Test {
  protected:
    OnlinePanel& panel() {
        if (!panel_) {
            panel_.emplace(services_);
            panel_->open();
        }
        return *panel_;
    }
    // Chooses `row` from the top, as Down presses from the first row.
    void choose(int row) {
        for (int i = 0; i < 8; ++i) panel().press(Key::Up);  // wraps; back to the top below
        while (chosenRow() != 0) panel().press(Key::Down);
        for (int i = 0; i < row; ++i) panel().press(Key::Down);
    }
    int chosenRow() {
        const std::vector<OverlayRow> rows = panel().rows();
        for (std::size_t i = 2; i < rows.size(); ++i)
            if (rows[i].band) return static_cast<int>(i) - 2;
        return -1;
    }
    std::optional<Arguments> enterOn(int row) {
        choose(row);
        return panel().press(Key::Enter);
    }
    void typeInto(int row, const std::string& text) {
        choose(row);
        panel().type(text);
    }

    FakeServices services_;
    std::optional<OnlinePanel> panel_;
};

TEST_F(OnlinePanelTest, EachFieldTakesOnlyWhatItsOptionCanMean) {
    struct Case {
        const char* what;
        int row;
        std::string typed;
        std::string kept;
    };
    const Case cases[] = {
        {"a host's port takes an address too, as --host does", kHostRow, "127.0.0.1: 0",
         "127.0.0.1:0"},
        {"an address takes no spaces", kAddressRow, "host .example:1", "host.example:1"},
        {"nor letters outside ASCII", kAddressRow, "сервер.рф", "."},
        {"nor control characters", kAddressRow,
         "a\tb\x1b"
         "c\n",
         "abc"},
        {"a lobby is an address", kLobbyRow, "lobby.example.org:31868", "lobby.example.org:31868"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        panel_.reset();
        choose(c.row);
        if (c.row == kHostRow)
            for (int i = 0; i < 5; ++i) panel().press(Key::Backspace);
        panel().type(c.typed);
        const std::string& field = c.row == kHostRow      ? panel().port()
                                   : c.row == kAddressRow ? panel().address()
                                                          : panel().lobby();
        EXPECT_EQ(field, c.kept);
    }
}

TEST_F(OnlinePanelTest, AFieldStopsAtItsLengthAndBackspaceTakesItBack) {
    typeInto(kAddressRow, std::string(OnlinePanel::kLongestField + 10, 'a'));
    EXPECT_EQ(panel().address().size(), OnlinePanel::kLongestField);
    panel().press(Key::Backspace);
    EXPECT_EQ(panel().address().size(), OnlinePanel::kLongestField - 1);
    // A row without a field takes no typing.
    typeInto(kJoinRow, "x");
    EXPECT_EQ(panel().address().size(), OnlinePanel::kLongestField - 1);
}

TEST_F(OnlinePanelTest, EnterAsksForTheSessionTheCommandLineWouldStart) {
    struct Case {
        const char* what;
        std::string port, address;
        int row;
        Arguments wanted;
    };
    const Case cases[] = {
        {"host on the usual port", "31866", "", kHostRow, {"--host", "31866"}},
        {"host on a port typed", "0", "", kHostRow, {"--host", "0"}},
        {"host on one address", "127.0.0.1:0", "", kHostRow, {"--host", "127.0.0.1:0"}},
        {"host on an emptied port: the usual one", "", "", kHostRow, {"--host", "31866"}},
        {"join an address", "31866", "10.0.0.5:4000", kJoinRow, {"--join", "10.0.0.5:4000"}},
        {"watch an address", "31866", "host.example", kWatchRow, {"--watch", "host.example"}},
        // Without a lobby a word of six letters is a host's name.
        {"join a short name", "31866", "K7Q2MX", kJoinRow, {"--join", "K7Q2MX"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        panel_.reset();
        choose(kHostRow);
        for (int i = 0; i < 5; ++i) panel().press(Key::Backspace);
        panel().type(c.port);
        typeInto(kAddressRow, c.address);
        EXPECT_EQ(enterOn(c.row), c.wanted);
        EXPECT_EQ(services_.checked, c.wanted);
    }
}

TEST_F(OnlinePanelTest, AJoinWithoutAnAddressAsksForOne) {
    EXPECT_EQ(enterOn(kJoinRow), std::nullopt);
    EXPECT_EQ(chosenRow(), kAddressRow);
    EXPECT_NE(panel().message().find("type the host's address"), std::string::npos);
    EXPECT_TRUE(panel().isOpen());
}

TEST_F(OnlinePanelTest, ARefusalIsSaidAndStartsNothing) {
    services_.refuse = "--join: no such port '99999'";
    typeInto(kAddressRow, "host:99999");
    EXPECT_EQ(enterOn(kJoinRow), std::nullopt);
    EXPECT_NE(panel().message().find("no such port '99999'"), std::string::npos);
    EXPECT_TRUE(panel().isOpen());
}

TEST_F(OnlinePanelTest, UpAndDownWrapAndEscapeCloses) {
    choose(kHostRow);
    panel().press(Key::Up);
    EXPECT_EQ(chosenRow(), kLobbyRow);  // no lobby built: the lobby row is the last
    panel().press(Key::Down);
    EXPECT_EQ(chosenRow(), kHostRow);
    EXPECT_EQ(panel().press(Key::Escape), std::nullopt);
    EXPECT_FALSE(panel().isOpen());
}

TEST_F(OnlinePanelTest, TheLobbyIsKeptOnEnterAndADamagedSettingIsSaid) {
    services_.setting = {"", "online.cfg line 1 is not lobby=HOST[:PORT]; no lobby is set"};
    EXPECT_NE(panel().message().find("online.cfg line 1"), std::string::npos);
    typeInto(kLobbyRow, "lobby.example:31868");
    panel().press(Key::Enter);
    EXPECT_EQ(services_.saved, std::vector<std::string>{"lobby.example:31868"});
    services_.saveError = "cannot write online.cfg.new: No space left on device";
    panel().press(Key::Enter);
    EXPECT_NE(panel().message().find("No space left"), std::string::npos);
}

// With a lobby this program can reach (once it is built in), codes go through it.
TEST_F(OnlinePanelTest, ACodeGoesThroughTheLobbyKept) {
    services_.lobby = true;
    typeInto(kAddressRow, "K7Q2MX");
    EXPECT_EQ(enterOn(kWatchRow), std::nullopt);  // no lobby kept yet
    EXPECT_EQ(chosenRow(), kLobbyRow);
    panel().type("lobby.example");
    panel().press(Key::Enter);
    EXPECT_EQ(enterOn(kWatchRow), (Arguments{"--watch", "K7Q2MX", "--lobby", "lobby.example"}));
    EXPECT_EQ(enterOn(kHostRow), (Arguments{"--host", "31866", "--lobby", "lobby.example"}));
    // An address is still joined as it is.
    panel_.reset();
    services_.setting = {"lobby.example", ""};
    typeInto(kAddressRow, "10.0.0.5");
    EXPECT_EQ(enterOn(kJoinRow), (Arguments{"--join", "10.0.0.5"}));
}

TEST_F(OnlinePanelTest, ASessionOfTheListIsChosenByItsCodeAndShownEscaped) {
    services_.lobby = true;
    services_.setting = {"lobby.example", ""};
    services_.list.sessions = {{"K7Q2MX", true, 2, "1.0"}, {"ABCDEF", false, 0, "\x1b[2J\x07"}};
    EXPECT_EQ(enterOn(kListRow), std::nullopt);
    const std::vector<OverlayRow> rows = panel().rows();
    const OverlayPicture picture(rows, OnlinePanel::kColumns);
    for (const std::string& row : picture.rows())
        for (const char c : row) EXPECT_GE(static_cast<unsigned char>(c), 32) << row;
    // The second listed session, chosen: its code goes into the address, and Join is next.
    choose(kListRow + 2);
    panel().press(Key::Enter);
    EXPECT_EQ(panel().address(), "ABCDEF");
    EXPECT_EQ(chosenRow(), kJoinRow);
    EXPECT_EQ(panel().press(Key::Enter),
              (Arguments{"--join", "ABCDEF", "--lobby", "lobby.example"}));
}

TEST_F(OnlinePanelTest, ALobbysFailureIsSaidAndNoSessionsListed) {
    services_.lobby = true;
    services_.setting = {"lobby.example", ""};
    services_.list.error = "the lobby did not answer within 2 s";
    enterOn(kListRow);
    EXPECT_NE(panel().message().find("did not answer"), std::string::npos);
    panel().press(Key::Down);
    EXPECT_EQ(chosenRow(), kHostRow);  // nothing listed below the list's row
}

TEST_F(OnlinePanelTest, AHostsPanelShowsWherePeersJoin) {
    panel().showInvitation({{"192.168.1.5:31866", "10.0.0.2:31866"},
                            {"192.168.1.5:31867"},
                            "203.0.113.7:31866",
                            "K7Q2MX"});
    std::string shown;
    for (const OverlayRow& row : panel().rows()) shown += row.text + "\n";
    EXPECT_NE(shown.find("192.168.1.5:31866, 10.0.0.2:31866"), std::string::npos) << shown;
    EXPECT_NE(shown.find("192.168.1.5:31867"), std::string::npos) << shown;
    EXPECT_NE(shown.find("K7Q2MX"), std::string::npos) << shown;
    EXPECT_NE(shown.find("203.0.113.7:31866"), std::string::npos) << shown;
}

TEST_F(OnlinePanelTest, AClickChoosesARowAndActsOnOneWithoutAField) {
    typeInto(kAddressRow, "10.0.0.5");
    choose(kHostRow);
    EXPECT_EQ(panel().click(0), std::nullopt);  // the heading
    EXPECT_EQ(chosenRow(), kHostRow);
    EXPECT_EQ(panel().click(2 + kAddressRow), std::nullopt);  // a field: chosen to type into
    EXPECT_EQ(chosenRow(), kAddressRow);
    EXPECT_EQ(panel().click(40), std::nullopt);  // below every row
    EXPECT_EQ(panel().click(2 + kWatchRow), (Arguments{"--watch", "10.0.0.5"}));
}

TEST_F(OnlinePanelTest, APeersPanelSaysItsSessionAndJoinsItAgainOnEnter) {
    services_.joined = JoinedSession{"Этот запуск (this run): --watch 10.0.0.5:31866", "10.0.0.5"};
    std::string shown;
    for (const OverlayRow& row : panel().rows()) shown += row.text + "\n";
    EXPECT_NE(shown.find(services_.joined->shown), std::string::npos) << shown;
    EXPECT_EQ(enterOn(kWatchRow), (Arguments{"--watch", "10.0.0.5"}));
}

TEST_F(OnlinePanelTest, EveryRowFitsTheBoxWhateverItSays) {
    typeInto(kHostRow, std::string(OnlinePanel::kLongestField, '1'));
    typeInto(kAddressRow, std::string(OnlinePanel::kLongestField, 'a'));
    typeInto(kLobbyRow, std::string(OnlinePanel::kLongestField, 'b'));
    services_.refuse = std::string(300, 'x') + " " + std::string(100, 'y');
    panel().showStatus("ведущий на 192.168.100.100:31866, ждём игрока, на связи: 16 " +
                       std::string(80, 'z'));
    enterOn(kHostRow);
    for (const OverlayRow& row : panel().rows())
        EXPECT_LE(utf8ToCp866(row.text).size(), static_cast<std::size_t>(OnlinePanel::kColumns))
            << row.text;
}

TEST_F(OnlinePanelTest, ItsRowsChangeTheirGenerationOnlyWhenTheyChange) {
    const std::uint64_t before = panel().generation();
    panel().showStatus("");
    panel().showInvitation({});
    EXPECT_EQ(panel().generation(), before);
    panel().type("1");
    EXPECT_NE(panel().generation(), before);
}

}  // namespace
}  // namespace korv
