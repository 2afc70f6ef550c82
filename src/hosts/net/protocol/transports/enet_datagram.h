#pragma once

#include <cstddef>
#include <cstdint>

namespace korv {

// What the host needs to know of a datagram before ENet reads it: whether it asks for a new
// connection, to which peer slot it goes, and the longest message it starts. ENet itself
// stores the first fragment of a message of any length up to its bound and says nothing of
// one beyond it; this lets the host tell a peer that a message is too long as soon as it
// starts, from the length its first fragment declares.
struct DatagramLook {
    bool opensConnection = false;    // a CONNECT, for no peer yet
    std::uint32_t connectID = 0;     // its connection's number, as ENet keeps it (network order)
    std::uint16_t peer = 0;          // the slot it is for, when it is for one
    std::size_t longestMessage = 0;  // the longest total length its fragments declare
};

// Reads the ENet header and walks the commands; a datagram ENet would not read either (cut
// short, compressed) is looked at as far as it goes.
DatagramLook lookAtDatagram(const std::uint8_t* data, std::size_t length);

}  // namespace korv
