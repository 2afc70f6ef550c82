#include "hosts/net/protocol/transports/enet_datagram.h"

#include <enet/enet.h>

#include <algorithm>
#include <cstring>

namespace korv {
namespace {

std::uint16_t be16(const std::uint8_t* p) {
    return static_cast<std::uint16_t>(p[0] << 8 | p[1]);
}
std::uint32_t be32(const std::uint8_t* p) {
    return static_cast<std::uint32_t>(p[0]) << 24 | static_cast<std::uint32_t>(p[1]) << 16 |
           static_cast<std::uint32_t>(p[2]) << 8 | p[3];
}

// The bytes of data that follow a command of this kind, read from its own length field.
std::size_t payloadOf(int command, const std::uint8_t* at) {
    switch (command) {
        case ENET_PROTOCOL_COMMAND_SEND_RELIABLE:
            return be16(at + offsetof(ENetProtocolSendReliable, dataLength));
        case ENET_PROTOCOL_COMMAND_SEND_UNRELIABLE:
            return be16(at + offsetof(ENetProtocolSendUnreliable, dataLength));
        case ENET_PROTOCOL_COMMAND_SEND_UNSEQUENCED:
            return be16(at + offsetof(ENetProtocolSendUnsequenced, dataLength));
        case ENET_PROTOCOL_COMMAND_SEND_FRAGMENT:
        case ENET_PROTOCOL_COMMAND_SEND_UNRELIABLE_FRAGMENT:
            return be16(at + offsetof(ENetProtocolSendFragment, dataLength));
        default:
            return 0;
    }
}

}  // namespace

DatagramLook lookAtDatagram(const std::uint8_t* data, std::size_t length) {
    DatagramLook look;
    if (length < sizeof(enet_uint16)) return look;
    const std::uint16_t header = be16(data);
    const std::uint16_t peer =
        header & ~(ENET_PROTOCOL_HEADER_FLAG_MASK | ENET_PROTOCOL_HEADER_SESSION_MASK);
    // Compressed: this host has no compressor, and ENet drops it unread.
    if (header & ENET_PROTOCOL_HEADER_FLAG_COMPRESSED) return look;
    std::size_t at = header & ENET_PROTOCOL_HEADER_FLAG_SENT_TIME ? sizeof(ENetProtocolHeader)
                                                                  : sizeof(enet_uint16);
    look.peer = peer;
    while (at + sizeof(ENetProtocolCommandHeader) <= length) {
        const int command = data[at] & ENET_PROTOCOL_COMMAND_MASK;
        const std::size_t size = enet_protocol_command_size(static_cast<enet_uint8>(command));
        if (size == 0 || at + size > length) break;
        if (peer == ENET_PROTOCOL_MAXIMUM_PEER_ID) {
            // ENet reads nothing else for no peer, and only one CONNECT.
            look.opensConnection = command == ENET_PROTOCOL_COMMAND_CONNECT;
            if (look.opensConnection)
                std::memcpy(&look.connectID, data + at + offsetof(ENetProtocolConnect, connectID),
                            sizeof look.connectID);
            return look;
        }
        if (command == ENET_PROTOCOL_COMMAND_SEND_FRAGMENT ||
            command == ENET_PROTOCOL_COMMAND_SEND_UNRELIABLE_FRAGMENT)
            look.longestMessage = std::max<std::size_t>(
                look.longestMessage,
                be32(data + at + offsetof(ENetProtocolSendFragment, totalLength)));
        at += size + payloadOf(command, data + at);
    }
    return look;
}

}  // namespace korv
