// The layers between the game's services and its host that the options ask for, the same for
// any host: a replay of --replay's journal or of an online session's (a peer), or a recording
// (to --record's file, a page's own, or a hosted session's peers), and below them the host's
// or the peer's side of an online session. What a build cannot do (a page listens for no
// peers) is a factory its HostChoice leaves empty.

#pragma once

#include <cstdio>
#include <filesystem>
#include <memory>
#include <optional>

#include "app/host_choice.h"
#include "app/hosted_session.h"
#include "app/options.h"
#include "hosts/journal/journal.h"
#include "platform/backend.h"
#include "platform/framebuffer.h"

namespace korv {

class PeerBackend;
class PeerLobby;
class RecordingBackend;
class ReplayBackend;
class SessionPeer;

class SessionStack {
  public:
    // Loads --replay's journal, the journal the game then plays; a FatalError when it cannot
    // be read.
    SessionStack(const Options& o, const std::filesystem::path& content, const HostChoice& choice);
    ~SessionStack();
    SessionStack(const SessionStack&) = delete;
    SessionStack& operator=(const SessionStack&) = delete;

    // The journal the game plays, a replay's or the session's; none when it plays live.
    const Journal* played() const;
    // The battle the game goes into from start-up: the played journal's, else --battle.
    int battle() const;
    // Whether this run is a peer of an online session.
    bool joined() const { return peer_ != nullptr; }
    // Joins the online session the options name, if any: the host lets this peer in and sends
    // the journal so far, which the game then plays. `lobby` (none for a headless run) shows
    // the stages meanwhile, and later the catch-up. A FatalError when the host cannot be
    // reached or refuses; showJoinFailure() then says so on the lobby's display.
    void join(Backend* lobby);
    void showJoinFailure(const std::string& message);
    // Says over a peer's last screen how the session ended (nothing for a run that is no
    // peer): the host ended it, or `message` (UTF-8) stopped it.
    void showPeerEnd(bool hostEnded, const std::string& message);

    // Puts the layers on `display` (none for a headless replay, which shows nothing), the
    // game's files being in `dir`, and returns the backend the game's services call. A
    // recording opens its file, and a hosted session listens, here.
    Backend& build(std::unique_ptr<Backend> display, const std::filesystem::path& dir);
    // The recorder, when the session is recorded.
    RecordingBackend* recorder() const { return recorder_; }

    // The game ended (by itself, or on a fatal error) with `screen`: so must the played
    // journal have, else the replay says where it departed (a FatalError).
    void finishReplay(const Framebuffer& screen);
    // Closes the recording with its last check and tells a hosted session's peers it is over.
    void finishRecording(const Framebuffer& screen);
    // Leaves the session this run is a peer of. True when the host's session was over (the
    // journal's end reached, or the host said so), false when the player left it first.
    // `failed`: the run stopped on an error of its own, which the host is told.
    bool leaveSession(bool failed);
    // Every line recorded reached the file, and the journal replayed was not cut short.
    bool journalWhole() const;

  private:
    struct FileCloser {
        void operator()(std::FILE* f) const { std::fclose(f); }
    };
    // Who this program is to the other side of a session, its game's files in `gameDirectory`.
    SessionIdentity identity(const std::filesystem::path& gameDirectory) const;
    std::optional<std::filesystem::path> journalFile() const;
    void record(const std::optional<std::filesystem::path>& file, const std::filesystem::path& dir);
    Backend& hostSession(const std::filesystem::path& dir);
    Backend* peerDisplay();

    const Options& o_;
    const HostChoice& choice_;
    std::filesystem::path content_;
    std::unique_ptr<PeerLobby> lobby_;
    std::unique_ptr<SessionPeer> peer_;
    std::optional<Journal> replay_;
    std::unique_ptr<HostedSession> host_;
    std::unique_ptr<PeerBackend> peerLayer_;
    // The journal's file outlives the recorder, which writes its last line when it goes.
    std::unique_ptr<std::FILE, FileCloser> journalFile_;
    std::unique_ptr<Backend> display_;
    std::unique_ptr<Backend> journalLayer_;  // the replay or the recorder
    ReplayBackend* replayer_ = nullptr;
    RecordingBackend* recorder_ = nullptr;
};

}  // namespace korv
