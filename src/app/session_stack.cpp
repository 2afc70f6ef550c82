#include "app/session_stack.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

#include "app/duel_fork.h"
#include "app/error_print.h"
#include "hosts/journal/recording_backend.h"
#include "hosts/journal/replay_backend.h"
#include "hosts/net/peer/journal_copy_link.h"
#include "hosts/net/peer/peer_backend.h"
#include "hosts/net/peer/peer_lobby.h"
#include "hosts/net/peer/predicting_backend.h"
#include "hosts/net/peer/session_peer.h"
#include "hosts/net/protocol/content_hash.h"
#include "platform/fatal_error.h"
#include "platform/files.h"

namespace korv {
namespace fs = std::filesystem;
namespace {

void sayOnline(const std::string& line) {
    printError(line);
}

}  // namespace

SessionStack::SessionStack(const Options& o, const fs::path& content, const HostChoice& choice)
    : o_(o), choice_(choice), content_(content) {
    if (o.replay) replay_ = loadJournal(*o.replay);
    if (replay_ && replay_->cut) printError("replay: " + *replay_->cut + "; replaying up to there");
}

SessionStack::~SessionStack() = default;

// Mend: a host's content is what its game reads, the copies in its working directory before the
// content directory's: started with --dir from elsewhere, it no longer hashes the directory it
// was started in and refuses every peer as "other content"
// (test: SessionContent.AHostWithADirFromElsewhereLetsPeersIn).
SessionIdentity SessionStack::identity(const fs::path& gameDirectory) const {
    const FileChannels files(gameDirectory, content_);
    return SessionIdentity{KORVALIDY_VERSION, contentHash([&](const std::string& name) {
                               return files.readPathOf(name);
                           })};
}

void SessionStack::join(Backend* lobby) {
    if (!isPeer(o_)) return;
    const NetRole role = o_.join ? NetRole::Player : NetRole::Watcher;
    const char* option = o_.join ? "--join" : "--watch";
    NetAddress address = o_.join ? *o_.join : *o_.watch;
    SessionPeer::Lobby shown;
    if (lobby) {
        lobby_ = std::make_unique<PeerLobby>(*lobby);
        // Before the link: finding the host's name may take a while.
        lobby_->show(
            PeerStage{PeerStage::Kind::Connecting,
                      o_.lobby ? address.host + " @ " + describe(*o_.lobby) : describe(address)});
        shown = [this](const PeerStage& stage) { lobby_->show(stage); };
    }
    // A peer plays in a new directory (a temporary one, a page's storage) that holds none of
    // the content: its game reads all of it from the content directory.
    const SessionIdentity self = identity(content_);
    std::unique_ptr<LinkToHost> link;
    if (o_.lobby) {
        if (!choice_.joinByCode)
            throw FatalError(std::string(option) + ": this program cannot find a session by code");
        // The tests' way to the relayed path where every direct one answers.
        const bool relayOnly = std::getenv("KORVALIDY_TEST_RELAY_ONLY") != nullptr;
        LobbyPath path =
            choice_.joinByCode(LobbyJoin{*o_.lobby, address.host, role == NetRole::Player,
                                         self.gameVersion, self.content, relayOnly},
                               option, sayOnline);
        link = std::move(path.link);
        address = path.host;
    } else {
        link = choice_.linkToHost(address, option);
    }
    // Mend: a page peer's journal button gives the host's journal as it came, where it gave
    // nothing (test: SessionStackTest.APagePeersJournalIsTheHostsAsItCame).
    if (choice_.page)
        link = std::make_unique<JournalCopyLink>(std::move(link), choice_.page->journalFile,
                                                 sayOnline);
    peer_ = std::make_unique<SessionPeer>(address, role,
                                          SessionPeer::Identity{self.gameVersion, self.content},
                                          sayOnline, std::move(link), std::move(shown));
}

void SessionStack::showJoinFailure(const std::string& message) {
    if (lobby_) lobby_->showFailure(message);
}

void SessionStack::showPeerEnd(bool hostEnded, const std::string& message) {
    if (!peerLayer_) return;
    const PeerEnd end = hostEnded           ? PeerEnd::HostEnded
                        : peer_->linkLost() ? PeerEnd::LinkLost
                                            : PeerEnd::Stopped;
    peerLayer_->showEnd(end, message);
}

const Journal* SessionStack::played() const {
    return peer_ ? &peer_->journal() : replay_ ? &*replay_ : nullptr;
}

int SessionStack::battle() const {
    const Journal* journal = played();
    return journal ? journal->battle : o_.battle;
}

Backend& SessionStack::build(std::unique_ptr<Backend> display, const fs::path& dir) {
    display_ = std::move(display);
    if (const Journal* journal = played()) {
        auto r = std::make_unique<ReplayBackend>(*journal, peerDisplay(dir), dir, peer_.get());
        replayer_ = r.get();
        journalLayer_ = std::move(r);
    } else if (const auto file = journalFile(); file || o_.host) {
        record(file, dir);
    }
    return journalLayer_ ? *journalLayer_ : *display_;
}

// Where the session's journal goes: --record's file; in a page, unless it replays, always
// the page's own.
std::optional<fs::path> SessionStack::journalFile() const {
    if (choice_.page && !o_.replay) {
        fs::create_directories(choice_.page->journalFile.parent_path());
        return choice_.page->journalFile;
    }
    return o_.record;
}

void SessionStack::record(const std::optional<fs::path>& file, const fs::path& dir) {
    if (file) {
        journalFile_.reset(std::fopen(file->c_str(), "wb"));
        if (!journalFile_)
            throw FatalError("--record: cannot write " + file->string() + ": " +
                             std::strerror(errno));
    }
    Journal head;
    head.gameVersion = KORVALIDY_VERSION;
    head.battle = o_.battle;
    head.files = readChangeableFiles(FileChannels(dir));
    Backend& below = hostSession(dir);
    RecordingBackend::Output out{journalFile_.get(), file ? file->string() : "", dir,
                                 [](const std::string& m) { printError(m); }};
    if (host_) {
        out.stream = [this](std::string_view t) { host_->append(t); };
        out.whole = [this](std::int64_t turn) { host_->markWhole(turn); };
    }
    auto r = std::make_unique<RecordingBackend>(below, std::move(out), head);
    recorder_ = r.get();
    if (host_) host_->setJoinMark([recorder = recorder_] { recorder->markNow(); });
    journalLayer_ = std::move(r);
}

// The host's session sits between the recorder (which streams the journal to it) and the
// display.
Backend& SessionStack::hostSession(const fs::path& dir) {
    if (!o_.host) return *display_;
    if (!choice_.hostSession) throw FatalError("--host: this program cannot host a session");
    host_ = choice_.hostSession(o_, identity(dir), sayOnline, *display_);
    return host_->layer();
}

// A peer's display sends the player's mouse to the host; a player's shows the fights run on
// ahead of the journal with that mouse.
Backend* SessionStack::peerDisplay(const fs::path& dir) {
    if (!peer_ || !display_) return display_.get();
    Backend* shown = display_.get();
    if (o_.join && !o_.noPrediction) {
        fork_ = std::make_unique<DuelFork>(dir);
        predictor_ = std::make_unique<PredictingBackend>(*display_, *fork_);
        shown = predictor_.get();
    }
    peerLayer_ = std::make_unique<PeerBackend>(*shown, *peer_);
    return peerLayer_.get();
}

void SessionStack::follow(Game& game) {
    if (fork_) fork_->follow(game);
}

void SessionStack::finishReplay(const Framebuffer& screen) {
    if (replayer_) replayer_->finish(screen);
}

void SessionStack::finishRecording(const Framebuffer& screen) {
    // A peer let in while the host says goodbye gets the journal as it ended, no line after.
    if (host_) host_->setJoinMark({});
    if (recorder_) recorder_->finish(screen);
    if (host_) host_->end();
}

bool SessionStack::leaveSession(bool failed) {
    if (!peer_) return false;
    const bool over = peer_->hostEnded() || (replayer_ && replayer_->reachedTheEnd());
    peer_->leave(failed ? Departure::Kind::Failed : Departure::Kind::Left);
    return over;
}

bool SessionStack::journalWhole() const {
    return !(recorder_ && !recorder_->complete()) && !(replay_ && replay_->cut);
}

}  // namespace korv
