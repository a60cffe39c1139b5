// A picture for Image elements: RGBA pixels in memory with a name, shared between the elements
// that show it. Made by code (content) or decoded from PNG by the window build; immutable once
// shared, so the renderer may keep a texture per picture. Depends on the standard library only.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace kestrune {

struct Picture {
    std::string name;
    int width = 0;
    int height = 0;
    std::vector<uint8_t> rgba;  // width x height x 4 bytes, rows from the top, not premultiplied

    bool Valid() const { return width > 0 && height > 0 && rgba.size() == size_t(width) * size_t(height) * 4; }
};

using PicturePtr = std::shared_ptr<const Picture>;

// A picture from pixels; null (with a reason) when the sizes do not match the pixel count.
inline PicturePtr MakePicture(std::string name, int width, int height, std::vector<uint8_t> rgba, std::string& error) {
    auto p = std::make_shared<Picture>();
    p->name = std::move(name);
    p->width = width;
    p->height = height;
    p->rgba = std::move(rgba);
    if (!p->Valid()) {
        error = "picture \"" + p->name + "\": " + std::to_string(width) + " x " + std::to_string(height) + " needs " +
                std::to_string(width > 0 && height > 0 ? size_t(width) * size_t(height) * 4 : 0) + " bytes, got " +
                std::to_string(p->rgba.size());
        return nullptr;
    }
    return p;
}

}  // namespace kestrune
