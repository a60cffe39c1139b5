// The intercept callback that screens datagrams for ENet hosts, server and client alike.
// Depends on datagram_filter.h and ENet's protocol constants.
#include "rooms/datagram_filter.h"

namespace kestrune::rooms {

namespace {

constexpr std::size_t kCommandHeaderBytes = 4;  // command, channel, reliable sequence number

int ENET_CALLBACK Intercept(ENetHost* host, ENetEvent*) {
    auto* counts = static_cast<DatagramFilterCounts*>(host->compressor.context);
    DatagramVerdict v = CheckDatagram(std::span<const std::uint8_t>(host->receivedData, host->receivedDataLength),
                                      host->mtu, host->peerCount);
    if (v == DatagramVerdict::Pass) {
        if (counts) ++counts->passed;
        return 0;  // let ENet handle it
    }
    if (counts) ++counts->dropped;
    return 1;  // consumed: ENet moves on to the next datagram
}

}  // namespace

DatagramVerdict CheckDatagram(std::span<const std::uint8_t> d, std::size_t mtu, std::size_t peer_count) {
    if (d.size() < 2) return DatagramVerdict::TooShort;
    // ENet headers are big-endian: peer id in the low 12 bits, session in the next 2, flags on top.
    std::uint16_t peer_field = static_cast<std::uint16_t>((d[0] << 8) | d[1]);
    std::size_t header = (peer_field & ENET_PROTOCOL_HEADER_FLAG_SENT_TIME) ? 4 : 2;
    if (d.size() < header + kCommandHeaderBytes) return DatagramVerdict::TooShort;
    if (d.size() > mtu) return DatagramVerdict::TooLong;
    if (peer_field & ENET_PROTOCOL_HEADER_FLAG_COMPRESSED) return DatagramVerdict::Compressed;
    std::uint16_t peer_id = peer_field & ENET_PROTOCOL_MAXIMUM_PEER_ID;
    if (peer_id == ENET_PROTOCOL_MAXIMUM_PEER_ID) {
        // No peer yet: only a connect can open one.
        if ((d[header] & ENET_PROTOCOL_COMMAND_MASK) != ENET_PROTOCOL_COMMAND_CONNECT)
            return DatagramVerdict::NotConnect;
    } else if (peer_id >= peer_count) {
        return DatagramVerdict::BadPeerId;
    }
    return DatagramVerdict::Pass;
}

bool IsConnectDatagram(std::span<const std::uint8_t> d) {
    if (d.size() < 2) return false;
    std::uint16_t peer_field = static_cast<std::uint16_t>((d[0] << 8) | d[1]);
    std::size_t header = (peer_field & ENET_PROTOCOL_HEADER_FLAG_SENT_TIME) ? 4 : 2;
    return d.size() > header && (peer_field & ENET_PROTOCOL_MAXIMUM_PEER_ID) == ENET_PROTOCOL_MAXIMUM_PEER_ID &&
           (d[header] & ENET_PROTOCOL_COMMAND_MASK) == ENET_PROTOCOL_COMMAND_CONNECT;
}

void InstallDatagramFilter(ENetHost* host, DatagramFilterCounts* counts) {
    host->compressor.context = counts;
    host->compressor.compress = nullptr;
    host->compressor.decompress = nullptr;
    host->compressor.destroy = nullptr;
    host->intercept = Intercept;
}

}  // namespace kestrune::rooms
