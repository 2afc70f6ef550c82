#include "hosts/net/lobby/session_code.h"

namespace korv {

std::optional<std::string> sessionCode(std::string_view text) {
    if (text.size() != kCodeLength) return std::nullopt;
    std::string code(text);
    for (char& c : code) {
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
        if (kCodeAlphabet.find(c) == std::string_view::npos) return std::nullopt;
    }
    return code;
}

bool isSessionCode(std::string_view text) {
    return sessionCode(text) && sessionCode(text) == text;
}

std::string makeSessionCode(const RandomBytes& random) {
    // A byte below the largest multiple of the alphabet's size maps evenly onto it; the
    // others are drawn again.
    constexpr unsigned kEven = 256 / kCodeAlphabet.size() * kCodeAlphabet.size();
    std::string code;
    while (code.size() < kCodeLength) {
        unsigned char bytes[16];
        random(bytes, sizeof bytes);
        for (unsigned char b : bytes)
            if (b < kEven && code.size() < kCodeLength)
                code += kCodeAlphabet[b % kCodeAlphabet.size()];
    }
    return code;
}

std::string CodeBook::issue(Clock::time_point now) {
    wake(now);
    for (;;) {
        std::string code = makeSessionCode(random_);
        if (inUse_.count(code) || restingCodes_.count(code)) continue;
        inUse_.insert(code);
        return code;
    }
}

void CodeBook::release(const std::string& code, Clock::time_point now) {
    if (!inUse_.erase(code)) return;
    wake(now);
    if (resting_.size() >= kMostResting) {
        restingCodes_.erase(resting_.front().second);
        resting_.pop_front();
    }
    resting_.emplace_back(now, code);
    restingCodes_.insert(code);
}

bool CodeBook::resting(const std::string& code, Clock::time_point now) {
    wake(now);
    return restingCodes_.count(code) != 0;
}

void CodeBook::wake(Clock::time_point now) {
    while (!resting_.empty() && now - resting_.front().first >= kRest) {
        restingCodes_.erase(resting_.front().second);
        resting_.pop_front();
    }
}

}  // namespace korv
