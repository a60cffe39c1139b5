// Multiplayer client.
#include "platform/network_client.h"

namespace kestrune {

NetworkClient::NetworkClient(World& world) : world_(world) {}
NetworkClient::~NetworkClient() = default;
void NetworkClient::Poll() {}

}  // namespace kestrune
