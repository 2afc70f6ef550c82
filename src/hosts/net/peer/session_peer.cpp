#include "hosts/net/peer/session_peer.h"

#include <algorithm>
#include <limits>
#include <thread>

#include "hosts/net/peer/service_wait.h"
#include "hosts/net/protocol/outside_text.h"
#include "platform/fatal_error.h"

namespace korv {
namespace {

constexpr auto kConnectTime = std::chrono::seconds(5);
// The host answers a hello at once; the journal so far follows at the link's pace, for as long
// as it takes.
constexpr auto kWelcomeTime = std::chrono::seconds(30);
// The longest a player waits for the host between two looks at its own input.
constexpr auto kPlayerWait = std::chrono::milliseconds(1);
// How often a catch-up that takes a while says how far it has come.
constexpr auto kProgressInterval = std::chrono::seconds(2);
// How often a peer asks its host for an answer: often enough that a live host is heard well
// within kHostWaitShown on a slow link that loses a packet now and then.
constexpr auto kPingInterval = std::chrono::milliseconds(250);
// How long a wait of the join gives the display meanwhile: about a display frame.
constexpr auto kLobbyWait = std::chrono::milliseconds(16);

// "12.3 MB" (MiB, to a tenth), for any size a host may claim.
std::string megabytes(std::uint64_t bytes) {
    constexpr std::uint64_t kMiB = 1 << 20;
    const std::uint64_t tenths = bytes / kMiB * 10 + ((bytes % kMiB) * 10 + kMiB / 2) / kMiB;
    return std::to_string(tenths / 10) + "." + std::to_string(tenths % 10) + " MB";
}

const char* roleName(NetRole role) {
    return role == NetRole::Player ? "--join" : "--watch";
}

}  // namespace

SessionPeer::SessionPeer(const NetAddress& address, NetRole role, Identity identity,
                         std::function<void(const std::string&)> say,
                         std::unique_ptr<LinkToHost> link, Lobby lobby)
    : link_(std::move(link)),
      address_(address),
      role_(role),
      say_(std::move(say)),
      reader_("the host's journal", kLiveJournalLimits),
      lobby_(std::move(lobby)) {
    try {
        join(identity);
    } catch (...) {
        // The host would count this peer until its link's time-out.
        leave(Departure::Kind::Failed);
        throw;
    }
}

void SessionPeer::join(const Identity& identity) {
    const auto connectUntil = Clock::now() + kConnectTime;
    std::string ignored;
    while (!connected_ && Clock::now() < connectUntil) {
        showLobby(PeerStage::Kind::Connecting);
        const LinkToHost::Event event = link_->take(kLobbyWait, ignored);
        connected_ = event == LinkToHost::Event::Connected;
        if (event == LinkToHost::Event::Closed) break;
    }
    if (!connected_)
        throw FatalError(std::string(roleName(role_)) + ": no session answers at " +
                         describe(address_) + " (no answer in " +
                         std::to_string(kConnectTime.count()) + " s)");
    link_->send(
        encodeMessage(Hello{kNetProtocolVersion, identity.gameVersion, identity.content, role_}));
    link_->flush();
    const auto welcomeUntil = Clock::now() + kWelcomeTime;
    while (!welcomed_) {
        if (Clock::now() > welcomeUntil)
            throw FatalError(std::string(roleName(role_)) + ": the host at " + describe(address_) +
                             " did not let this peer in within " +
                             std::to_string(kWelcomeTime.count()) + " s");
        showLobby(PeerStage::Kind::Connecting);
        take(kLobbyWait);
        if (disconnected_) lost();
    }
    lastArrival_ = progressShown_ = Clock::now();
    while (!headIn()) {
        showLobby(PeerStage::Kind::CatchingUp);
        take(kLobbyWait);
        if (disconnected_) lost();
        watchBacklog(true);
    }
    heard_ = Clock::now();
    eventsSeen_ = released_ + reader_.journal().events.size();
    const std::string_view path = link_->path();
    say_(std::string(role_ == NetRole::Player ? "joined" : "watching") + " the session at " +
         describe(address_) + (path.empty() ? "" : " (" + std::string(path) + ")"));
}

// A run that ended on an error before it could say so (a window that would not open) still
// says goodbye.
SessionPeer::~SessionPeer() {
    leave(Departure::Kind::Failed);
}

void SessionPeer::leave(Departure::Kind kind) {
    if (disconnected_ || !connected_) return;
    Departure why{kind};
    if (outOfStepAt_) why = {Departure::Kind::OutOfStep, *outOfStepAt_};
    link_->leave(why);
    disconnected_ = true;
}

void SessionPeer::lost(const std::string& why) {
    linkLost_ = true;
    throw FatalError("the connection to the host at " + describe(address_) + " was lost" + why);
}

void SessionPeer::showLobby(PeerStage::Kind kind) {
    if (!lobby_) return;
    const auto now = Clock::now();
    if (now - lobbyShown_ < kLobbyWait) return;
    lobbyShown_ = now;
    PeerStage stage = this->stage();
    stage.kind = kind;
    lobby_(stage);
}

// Half for the backlog's bytes coming, half for the replay going through its events: on a
// slow link the one takes the time, on a slow machine the other.
int SessionPeer::catchUpPercent() const {
    const double come = backlog_ == 0 ? 1.0 : static_cast<double>(received_) / backlog_;
    const double run = backlogEvents_ == 0 ? (backlogIn() ? 1.0 : 0.0)
                                           : static_cast<double>(replayed_) / backlogEvents_;
    return std::clamp(static_cast<int>(50 * std::min(come, 1.0) + 50 * std::min(run, 1.0)), 0, 100);
}

bool SessionPeer::catchingUp(std::size_t next) {
    replayed_ = std::max(replayed_, released_ + next);
    const bool behind = !backlogIn() || replayed_ < backlogEvents_;
    if (behind) showLobby(PeerStage::Kind::CatchingUp);
    return behind;
}

PeerStage SessionPeer::stage() const {
    PeerStage stage;
    stage.address = describe(address_);
    if (!welcomed_) return stage;
    stage.percent = catchUpPercent();
    if (!backlogIn() || replayed_ < backlogEvents_) {
        stage.kind = PeerStage::Kind::CatchingUp;
        return stage;
    }
    stage.kind = PeerStage::Kind::Following;
    stage.silence = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - heard_);
    return stage;
}

void SessionPeer::mindTheSilence(Clock::time_point now) {
    const auto silence = now - heard_;
    // While the backlog comes, a host that stops sending it has its own, longer limit
    // (watchBacklog).
    if (hostGone(now, heard_, link_->answered()) && backlogIn())
        lost(" (nothing heard for " + std::to_string(kSilenceLimit.count()) + " s)");
    if (silence >= kHostWaitShown && !waitSaid_) {
        waitSaid_ = true;
        say_("waiting for the host at " + describe(address_) + ": nothing heard for " +
             std::to_string(kHostWaitShown.count()) + " s");
    }
}

// Mend: on a lossy link one message lost four times over holds up every later one for eight
// seconds of ENet's doubling resends, while the host goes on acknowledging what this peer
// sends; only a host that neither writes nor answers is gone
// (test: HostGone.OnlyAHostThatNeitherWritesNorAnswersIsGone).
bool hostGone(SessionPeer::Clock::time_point now, SessionPeer::Clock::time_point heard,
              std::optional<SessionPeer::Clock::time_point> answered) {
    const auto last = answered ? std::max(heard, *answered) : heard;
    return now - last >= SessionPeer::kSilenceLimit;
}

bool SessionPeer::take(std::chrono::milliseconds wait) {
    std::string bytes;
    switch (link_->take(wait, bytes)) {
        case LinkToHost::Event::None:
            return false;
        case LinkToHost::Event::Message:
            handle(bytes);
            break;
        case LinkToHost::Event::Closed:
            disconnected_ = true;
            break;
        case LinkToHost::Event::Connected:
            break;
    }
    return true;
}

void SessionPeer::handle(std::string_view bytes) {
    const auto now = Clock::now();
    if (waitSaid_) {
        waitSaid_ = false;
        say_(
            "the host at " + describe(address_) + " is heard again after " +
            std::to_string(std::chrono::duration_cast<std::chrono::seconds>(now - heard_).count()) +
            " s");
    }
    heard_ = now;
    const DecodedMessage decoded = decodeMessage(bytes);
    if (!decoded.message)
        throw FatalError("the host sent a message this program cannot read: " + decoded.error);
    const NetMessage& m = *decoded.message;
    if (const auto* w = std::get_if<Welcome>(&m)) {
        if (w->backlog > kMostBacklog)
            throw FatalError("the host's journal so far is " + megabytes(w->backlog) +
                             ", more than a session writes in days (at most " +
                             megabytes(kMostBacklog) + "); leaving");
        welcomed_ = true;
        backlog_ = w->backlog;
    } else if (const auto* r = std::get_if<Refusal>(&m)) {
        throw FatalError("the host " + std::string(welcomed_ ? "dropped" : "refused") +
                         " this peer: " + shownOutsideText(r->reason, kLongestReason));
    } else if (const auto* j = std::get_if<JournalText>(&m)) {
        feed(j->text);
    } else if (const auto* w = std::get_if<JournalWhole>(&m)) {
        // Beyond what a day's turns could count it is no turn of this journal.
        whole_ = std::max(whole_, static_cast<std::int64_t>(std::min<std::uint64_t>(
                                      w->turn, std::numeric_limits<std::int64_t>::max())));
    } else if (const auto* c = std::get_if<SessionCount>(&m)) {
        peers_ = c->peers;
    } else if (std::holds_alternative<SessionEnd>(m)) {
        ended_ = true;
    } else if (const auto* p = std::get_if<Pong>(&m)) {
        // Timed as it arrived, which a page's socket knows before the game takes it.
        const auto now =
            std::chrono::duration_cast<std::chrono::milliseconds>(link_->arrival() - start_);
        roundTrip_ = static_cast<std::uint32_t>(now.count()) - p->stamp;
    } else if (const auto* ping = std::get_if<Ping>(&m)) {
        // The host times the player's round trip: answered at once.
        link_->send(encodeMessage(Pong{ping->stamp}));
        link_->flush();
    } else {
        throw FatalError("the host sent a message a host does not send");
    }
}

// The journal so far ends exactly where the live lines start: its events are the ones a
// late peer catches up on without showing them.
void SessionPeer::feed(std::string_view text) {
    lastArrival_ = Clock::now();
    const auto inBacklog =
        received_ < backlog_ ? std::min<std::uint64_t>(text.size(), backlog_ - received_) : 0;
    if (text.size() > inBacklog) countLive(text.size() - inBacklog);
    try {
        if (inBacklog > 0) {
            reader_.feed(text.substr(0, inBacklog));
            received_ += inBacklog;
            text.remove_prefix(inBacklog);
            if (received_ == backlog_) backlogEvents_ = released_ + reader_.journal().events.size();
        }
        reader_.feed(text);
        received_ += text.size();
    } catch (const FatalError& e) {
        throw FatalError(std::string("the host's journal cannot be followed: ") + e.what());
    }
}

void SessionPeer::countLive(std::size_t bytes) {
    const auto now = Clock::now();
    if (now - liveSecond_ >= std::chrono::seconds(1)) {
        liveSecond_ = now;
        liveBytes_ = 0;
    }
    liveBytes_ += bytes;
    if (liveBytes_ > kMostLiveBytesPerSecond)
        throw FatalError("the host sent more than " + megabytes(kMostLiveBytesPerSecond) +
                         " of journal in a second, far more than a game writes; leaving");
}

void SessionPeer::watchBacklog(bool waited) {
    if (backlogIn()) return;
    const auto now = Clock::now();
    const std::string share =
        std::to_string(received_ * 100 / std::max<std::uint64_t>(backlog_, 1)) + " % of " +
        megabytes(backlog_);
    if (waited && now - lastArrival_ > kBacklogStall)
        throw FatalError("the host at " + describe(address_) +
                         " stopped sending the session so far: nothing in " +
                         std::to_string(kBacklogStall.count()) + " s, with " + share + " come");
    if (now - progressShown_ >= kProgressInterval) {
        progressShown_ = now;
        say_("catching up with the session: " + share);
    }
}

std::size_t SessionPeer::letGo(std::size_t played) {
    Journal& journal = reader_.journal();
    // Restored before the replay's first turn, and a reader of a live stream takes no file
    // line after the head.
    if (!journal.files.empty()) std::vector<ChangeableFile>().swap(journal.files);
    const std::size_t gone = std::min(played, journal.events.size());
    if (gone < 2) return 0;
    // The last one played stays: whether it ended the session is asked after.
    journal.events.erase(journal.events.begin(),
                         journal.events.begin() + static_cast<std::ptrdiff_t>(gone - 1));
    released_ += gone - 1;
    return gone - 1;
}

void SessionPeer::keepInTouch() {
    const auto now = Clock::now();
    if (disconnected_ || now - pinged_ < kPingInterval) return;
    pinged_ = now;
    const auto stamp = std::chrono::duration_cast<std::chrono::milliseconds>(now - start_);
    link_->send(encodeMessage(Ping{static_cast<std::uint32_t>(stamp.count())}));
    link_->flush();
}

// What the replay has let go of lies before the first event: the turns from it to the last
// are at least those it has yet to play.
bool SessionPeer::farEnoughAhead() {
    const auto& events = reader_.journal().events;
    return events.size() >= kMostEventsAhead ||
           (!events.empty() && events.back().turn - events.front().turn >= kMostTurnsAhead);
}

bool SessionPeer::poll(std::chrono::milliseconds wait) {
    // The longest a player waits for the host between two looks at its own input.
    constexpr auto kPlayerWait = std::chrono::milliseconds(1);
    keepInTouch();
    const auto until = Clock::now() + wait;
    for (;;) {
        if (farEnoughAhead()) {
            watchBacklog(false);
            return true;
        }
        // Only a wait that found nothing has heard nothing: messages waiting to be taken (a
        // page the browser let sleep) count as heard.
        if (!take(serviceWait(until, Clock::now())) && !disconnected_ && !ended_)
            mindTheSilence(Clock::now());
        watchBacklog(true);
        const std::size_t events = released_ + reader_.journal().events.size();
        if (events != eventsSeen_) {
            eventsSeen_ = events;
            wholeSeen_ = whole_;
            return true;
        }
        if (disconnected_ || ended_) {
            if (ended_) return false;
            lost();
        }
        if (Clock::now() >= until) return true;
    }
}

std::string SessionPeer::departure(std::int64_t turn, const char* what) const {
    outOfStepAt_ = turn;
    return "out of step with the host at turn " + std::to_string(turn) + ": the game " + what;
}

void SessionPeer::sendMouse(int dx, int dy, int buttons) {
    if (role_ != NetRole::Player || disconnected_) return;
    // Long motion goes in steps the host takes; the pointer stops at the screen's edges
    // anyway.
    do {
        const int sx = std::clamp(dx, -kLongestMouseStep, kLongestMouseStep);
        const int sy = std::clamp(dy, -kLongestMouseStep, kLongestMouseStep);
        link_->send(
            encodeMessage(MouseInput{static_cast<std::int16_t>(sx), static_cast<std::int16_t>(sy),
                                     static_cast<std::uint8_t>(buttons & 3)}));
        dx -= sx;
        dy -= sy;
    } while (dx != 0 || dy != 0);
    buttons_ = buttons;
    link_->flush();
}

void SessionPeer::sendAnswer(std::uint16_t question, char key) {
    if (role_ != NetRole::Player || disconnected_) return;
    link_->send(encodeMessage(AnswerKey{question, key}));
    link_->flush();
}

// The path a lobby found, in Russian first: "через лобби (relayed)".
namespace {
std::string pathWords(std::string_view path) {
    if (path.empty()) return "";
    const char* words = path == "direct"    ? " напрямую"
                        : path == "punched" ? " сквозь роутеры"
                                            : " через лобби";
    return words + (" (" + std::string(path) + ")");
}
}  // namespace

std::string SessionPeer::status() const {
    const std::string role = role_ == NetRole::Player ? "игрок" : "зритель";
    return role + ", до ведущего " + (roundTrip_ ? std::to_string(*roundTrip_) : "…") + " мс" +
           pathWords(link_->path()) + ", на связи: " + std::to_string(peers_);
}

}  // namespace korv
