// The window's online panel: host a session, join or watch one by address (or by code through
// a lobby), the lobby's open sessions and the lobby setting, all from the keyboard. It holds
// what the player chose and typed, and gives the rows the window draws over the picture; the
// game never sees a key the panel takes.

#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "hosts/shared/overlay_picture.h"
#include "hosts/shared/panel_services.h"
#include "platform/backend.h"

namespace korv {

class OnlinePanel {
  public:
    // The keys the panel answers; every other key does nothing while it is open.
    enum class Key { Up, Down, Enter, Escape, Backspace };
    // The columns of its rows: the box stays inside the game's 80.
    static constexpr int kColumns = 72;
    // The longest text a field takes: a host name and port, a code, with room to spare.
    static constexpr std::size_t kLongestField = 64;

    // Reads the lobby setting; a damaged one is said in the panel.
    explicit OnlinePanel(PanelServices& services);

    bool isOpen() const { return open_; }
    void open();
    void close();
    // A key pressed while the panel is open. The options of the session the player asked
    // for, already checked, when the key starts one.
    std::optional<std::vector<std::string>> press(Key key);
    // A click on row `row` of rows(): a choice's row is chosen, and acted on when it has no
    // field to type into. What it starts, as press() does.
    std::optional<std::vector<std::string>> click(std::size_t row);
    // Text typed while the panel is open (UTF-8), into the chosen row's field.
    void type(std::string_view utf8);
    // What this run's own session says: where peers join it, and how it stands (UTF-8).
    void showInvitation(const SessionInvitation& invitation);
    void showStatus(std::string_view status);

    // The rows to draw, and a count that changes whenever they do.
    std::vector<OverlayRow> rows() const;
    std::uint64_t generation() const { return generation_; }

    // The fields, as a test reads them.
    const std::string& port() const { return port_; }
    const std::string& address() const { return address_; }
    const std::string& lobby() const { return lobby_; }
    const std::string& message() const { return message_; }

  private:
    enum class Item { Host, Address, Join, Watch, Lobby, List, Listed };
    struct Choice {
        Item item;
        std::size_t listed = 0;  // Listed: which of the lobby's sessions
    };
    std::vector<Choice> choices() const;
    std::optional<std::vector<std::string>> act();
    std::optional<std::vector<std::string>> start(std::vector<std::string> arguments);
    std::optional<std::vector<std::string>> peer(const char* option);
    void saveLobby();
    void listSessions();
    void choose(Item item);
    std::string* field();
    void say(std::string text, bool trouble);
    void changed() { ++generation_; }
    OverlayRow choiceRow(const Choice& choice, bool chosen) const;

    PanelServices& services_;
    bool open_ = false;
    std::size_t chosen_ = 0;  // in choices()
    std::string port_;
    std::string address_;
    std::string lobby_;
    std::string savedLobby_;
    std::string message_;
    bool trouble_ = false;
    std::vector<OpenSession> listed_;
    SessionInvitation invitation_;
    std::string status_;
    std::uint64_t generation_ = 0;
};

}  // namespace korv
