// The offscreen renderer the game makes pictures with (portraits of its own models, pictures of
// its stages): it draws a World's 3D scene through that World's rendering camera into a picture.
// The engine knows only this interface; the window build fills Graphics::studio while a window
// and its OpenGL context exist, and headless runs leave it null. Depends on picture.h.
#pragma once

#include <string>

#include "platform/picture.h"

namespace kestrune {

class World;

class PictureStudio {
public:
    virtual ~PictureStudio() = default;
    // The picture `name` of `width` x `height` pixels; null with a reason when it cannot be drawn.
    virtual PicturePtr Render(World& world, int width, int height, const std::string& name, std::string& error) = 0;
};

}  // namespace kestrune
