#include "hosts/net/protocol/departure.h"

#include <algorithm>
#include <charconv>

namespace korv {
namespace {

constexpr int kKindShift = 29;
constexpr std::uint16_t kFirstCloseCode = 4000;
// The codes a browser or a library closes with by itself: a goodbye without a reason.
constexpr std::uint16_t kNormalClose = 1000;
constexpr std::uint16_t kGoingAway = 1001;

Departure::Kind kindOf(unsigned value) {
    switch (value) {
        case 1:
            return Departure::Kind::Left;
        case 2:
            return Departure::Kind::OutOfStep;
        case 3:
            return Departure::Kind::Failed;
        default:
            return Departure::Kind::Unsaid;
    }
}

}  // namespace

std::uint32_t departureWord(const Departure& d) {
    const auto turn = static_cast<std::uint32_t>(std::clamp<std::int64_t>(
        d.kind == Departure::Kind::OutOfStep ? d.turn : 0, 0, kLongestDepartureTurn));
    return static_cast<std::uint32_t>(d.kind) << kKindShift | turn;
}

Departure departureOfWord(std::uint32_t word) {
    Departure d{kindOf(word >> kKindShift)};
    if (d.kind == Departure::Kind::OutOfStep) {
        d.turn = word & kLongestDepartureTurn;
        d.orLater = d.turn == kLongestDepartureTurn;
    }
    return d;
}

std::uint16_t departureCloseCode(const Departure& d) {
    return static_cast<std::uint16_t>(kFirstCloseCode + static_cast<unsigned>(d.kind));
}

std::string departureCloseReason(const Departure& d) {
    return d.kind == Departure::Kind::OutOfStep ? std::to_string(d.turn) : std::string();
}

Departure departureOfClose(std::uint16_t code, std::string_view reason) {
    if (code == kNormalClose || code == kGoingAway) return {Departure::Kind::Left};
    if (code < kFirstCloseCode) return {};
    Departure d{kindOf(code - kFirstCloseCode)};
    if (d.kind == Departure::Kind::OutOfStep) {
        const auto [end, ec] =
            std::from_chars(reason.data(), reason.data() + reason.size(), d.turn);
        if (ec != std::errc{} || end != reason.data() + reason.size() || d.turn < 0) d.turn = 0;
    }
    return d;
}

std::string departureNote(const Departure& d) {
    switch (d.kind) {
        case Departure::Kind::OutOfStep:
            return ": out of step with the host at turn " + std::to_string(d.turn) +
                   (d.orLater ? " or later" : "");
        case Departure::Kind::Failed:
            return ": it stopped on an error of its own";
        default:
            return "";
    }
}

}  // namespace korv
