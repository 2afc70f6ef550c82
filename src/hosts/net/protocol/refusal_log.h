#pragma once

#include <chrono>
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <utility>

namespace korv {

// The host's lines for connections it turns away, bounded: a stranger who knocks a hundred
// times a second must not fill the log, nor hide the lines that matter among its own. Each
// kind of refusal is said at most once a second for each address: the first at once, the rest
// of that second counted and said together when it is over, as the last of them with "(and N
// more from ADDRESS)".
class RefusalLog {
  public:
    using Clock = std::chrono::steady_clock;
    static constexpr std::chrono::seconds kWindow{1};

    explicit RefusalLog(std::function<void(const std::string&)> say) : say_(std::move(say)) {}

    // A refusal of `kind` to a connection from `address` (its host, without the port), said
    // as `line`.
    void refuse(std::string_view address, std::string_view kind, const std::string& line,
                Clock::time_point now = Clock::now());
    // Says what was held back in seconds that are over.
    void flush(Clock::time_point now = Clock::now());
    // Says all that is held back, as the session ends.
    void flushAll();

  private:
    struct Held {
        Clock::time_point since;  // when the second of this kind began
        int more = 0;             // refusals held back in it
        std::string last;         // the last of them
    };
    void sayHeld(const std::string& address, Held& held);

    std::function<void(const std::string&)> say_;
    std::map<std::pair<std::string, std::string>, Held> held_;  // by address and kind
};

// "a.b.c.d" of "a.b.c.d:port": what a refusal is counted by.
std::string_view addressOfName(std::string_view name);

// The kind of a refusal whose reason is `reason`: its words before the first number, quote or
// parenthesis, which are where a peer's own values stand ("a message of 70000 bytes", "the
// peer 0.9"), so that varying them makes no new kind.
std::string_view refusalKind(std::string_view reason);

}  // namespace korv
