// The looks the game asks for: quality settings (multisample count, target frame rate), render
// scale and frame timings. The window build applies them; headless they are only kept.
#pragma once

namespace kestrune {

class World;

class Graphics {
public:
    explicit Graphics(World& world);

private:
    World& world_;
};

}  // namespace kestrune
