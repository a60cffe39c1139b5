// Hands the frame's pointer events to the UI: hit tests the canvases and sends pointer-down,
// pointer-up and clicks to the topmost usable element.
#pragma once

namespace kestrune {

class Input;
class World;

class EventSystem {
public:
    explicit EventSystem(World& world);
    void ProcessPointers(const Input& input);

private:
    World& world_;
};

}  // namespace kestrune
