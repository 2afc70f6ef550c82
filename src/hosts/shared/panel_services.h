// What the window's online panel asks of the program around it: the program's entry fills it,
// so that the panel checks what the player typed as the command line would, keeps its setting
// where the player's files are, and reaches a lobby, without knowing any of them.

#pragma once

#include <optional>
#include <string>
#include <vector>

namespace korv {

// One open session of a lobby's list, as the lobby said it (text from outside).
struct OpenSession {
    std::string code;
    bool seatFree = false;
    int peers = 0;
    std::string version;
};

struct OpenSessions {
    std::vector<OpenSession> sessions;
    std::string error;  // why there is no list (English, as stderr says it); empty when there is
};

// The lobby setting as it was read: `warning` (English) says why a damaged file was not taken,
// `lobby` then being the default.
struct LobbySetting {
    std::string lobby;  // "" for none
    std::string warning;
};

// The session a peer's run was started for: how the panel names it, and its address as the
// player typed it, for the panel to try again (a join that failed).
struct JoinedSession {
    std::string shown;  // UTF-8
    std::string address;
};

class PanelServices {
  public:
    virtual ~PanelServices() = default;
    // Why the program would not start with these options (the option parser's message), or
    // nothing when it would.
    virtual std::optional<std::string> refusal(const std::vector<std::string>& arguments) = 0;
    virtual LobbySetting readLobby() = 0;
    // Keeps `lobby` for the next start; why it could not, or nothing.
    virtual std::optional<std::string> saveLobby(const std::string& lobby) = 0;
    // Whether this program finds sessions through a lobby: by code, and in its list.
    virtual bool lobbyBuilt() const = 0;
    // Whether `text` is a session's code, which a lobby finds, rather than a host's address.
    virtual bool isSessionCode(const std::string& text) const = 0;
    virtual OpenSessions listSessions(const std::string& lobby) = 0;
    // The session this run is a peer of (none for a run that is no peer).
    virtual std::optional<JoinedSession> joinedSession() const = 0;
};

}  // namespace korv
