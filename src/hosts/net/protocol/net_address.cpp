#include "hosts/net/protocol/net_address.h"

#include <charconv>

namespace korv {
namespace {

std::optional<std::uint16_t> port(std::string_view text, unsigned least = 1) {
    unsigned value = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (text.empty() || ec != std::errc{} || end != text.data() + text.size() || value < least ||
        value > 65535)
        return std::nullopt;
    return static_cast<std::uint16_t>(value);
}

// A host name or address: letters, digits, dots and hyphens, as a resolver takes them; anything
// else (a blank, a second colon of an IPv6 address) is refused here with a clear word.
bool plausibleHost(std::string_view host) {
    if (host.empty() || host.size() > 253) return false;
    for (char c : host)
        if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
              c == '.' || c == '-'))
            return false;
    return true;
}

}  // namespace

std::optional<NetAddress> parseListenAddress(std::string_view text, std::string& error) {
    NetAddress address;
    const auto colon = text.rfind(':');
    const std::string_view portText =
        colon == std::string_view::npos ? text : text.substr(colon + 1);
    if (colon != std::string_view::npos) {
        address.host = std::string(text.substr(0, colon));
        if (!plausibleHost(address.host)) {
            error = "'" + address.host + "' is not a host name or IPv4 address";
            return std::nullopt;
        }
    }
    // Port 0 lets the system choose a free one, which the host then names.
    const auto p = port(portText, 0);
    if (!p) {
        error = "'" + std::string(portText) + "' is not a port from 0 to 65535";
        return std::nullopt;
    }
    address.port = *p;
    return address;
}

std::optional<NetAddress> parsePeerAddress(std::string_view text, std::string& error) {
    NetAddress address;
    const auto colon = text.rfind(':');
    address.host = std::string(text.substr(0, colon));
    if (!plausibleHost(address.host)) {
        error = "'" + address.host + "' is not a host name or IPv4 address";
        return std::nullopt;
    }
    if (colon != std::string_view::npos) {
        const auto p = port(text.substr(colon + 1));
        if (!p) {
            error = "'" + std::string(text.substr(colon + 1)) + "' is not a port from 1 to 65535";
            return std::nullopt;
        }
        address.port = *p;
    }
    return address;
}

std::string describe(const NetAddress& address) {
    return (address.host.empty() ? std::string("*") : address.host) + ":" +
           std::to_string(address.port);
}

}  // namespace korv
