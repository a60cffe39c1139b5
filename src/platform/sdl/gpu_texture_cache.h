// One GPU texture per Picture (RGBA8, linear filtering, mipmaps for 3D use), made when first
// drawn and released once nobody holds the picture. Depends on picture.h and libepoxy.
#pragma once

#include <epoxy/gl.h>

#include <memory>
#include <unordered_map>

#include "platform/picture.h"

namespace kestrune {

class LogRelay;

class GpuTextureCache {
public:
    explicit GpuTextureCache(LogRelay& log) : log_(log) {}
    ~GpuTextureCache();
    GpuTextureCache(const GpuTextureCache&) = delete;
    GpuTextureCache& operator=(const GpuTextureCache&) = delete;

    // 0 for an invalid picture (logged once).
    GLuint Get(const PicturePtr& picture);
    void Collect();

private:
    struct Entry {
        std::weak_ptr<const Picture> picture;
        GLuint texture = 0;
    };
    LogRelay& log_;
    std::unordered_map<const Picture*, Entry> entries_;
};

}  // namespace kestrune
