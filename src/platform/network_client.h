// The multiplayer client the game talks to: connection, rooms, network objects, remote calls and
// state streams, polled at the start of every frame.
#pragma once

namespace kestrune {

class World;

class NetworkClient {
public:
    explicit NetworkClient(World& world);
    ~NetworkClient();
    void Poll();

private:
    World& world_;
};

}  // namespace kestrune
