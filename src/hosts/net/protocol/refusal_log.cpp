#include "hosts/net/protocol/refusal_log.h"

namespace korv {

void RefusalLog::refuse(std::string_view address, std::string_view kind, const std::string& line,
                        Clock::time_point now) {
    flush(now);
    const auto key = std::make_pair(std::string(address), std::string(kind));
    const auto found = held_.find(key);
    if (found == held_.end()) {
        say_(line);
        held_.emplace(key, Held{now, 0, {}});
        return;
    }
    ++found->second.more;
    found->second.last = line;
}

void RefusalLog::flush(Clock::time_point now) {
    for (auto it = held_.begin(); it != held_.end();) {
        Held& held = it->second;
        if (now - held.since < kWindow) {
            ++it;
            continue;
        }
        if (held.more == 0) {
            it = held_.erase(it);
            continue;
        }
        sayHeld(it->first.first, held);
        // The next second starts now: a steady stream is said once a second.
        held = Held{now, 0, {}};
        ++it;
    }
}

void RefusalLog::flushAll() {
    for (auto& [key, held] : held_)
        if (held.more > 0) sayHeld(key.first, held);
    held_.clear();
}

void RefusalLog::sayHeld(const std::string& address, Held& held) {
    if (held.more == 1) return say_(held.last);
    say_(held.last + " (and " + std::to_string(held.more - 1) + " more from " + address + ")");
}

std::string_view addressOfName(std::string_view name) {
    const auto colon = name.rfind(':');
    return colon == std::string_view::npos ? name : name.substr(0, colon);
}

std::string_view refusalKind(std::string_view reason) {
    const auto end = reason.find_first_of("0123456789'\"(");
    return reason.substr(0, end);
}

}  // namespace korv
