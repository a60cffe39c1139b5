// The audio model: clips and the sources that play them. A device backend (the window build)
// mixes what it holds; headless, sources only keep their state.
#pragma once

namespace kestrune {

class World;

class AudioSystem {
public:
    explicit AudioSystem(World& world);

private:
    World& world_;
};

}  // namespace kestrune
