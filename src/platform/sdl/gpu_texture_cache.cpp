// Picture uploads.
#include "platform/sdl/gpu_texture_cache.h"

#include "platform/sdl/log_relay.h"

namespace kestrune {

// Keeps one OpenGL texture per picture, uploaded on the first Get and handed back by later ones.
// Entries are keyed by the picture's address and hold only a weak pointer, so the cache never
// keeps a picture alive. Collect drops the entries whose picture has gone, and the destructor
// deletes what is left. All of this calls OpenGL, so the context has to be current, at destruction
// too.
GpuTextureCache::~GpuTextureCache() {
    for (auto& [key, e] : entries_)
        if (e.texture) glDeleteTextures(1, &e.texture);
}

GLuint GpuTextureCache::Get(const PicturePtr& picture) {
    if (!picture) return 0;
    auto it = entries_.find(picture.get());
    if (it != entries_.end()) {
        // A new picture can be allocated at a dead one's address. The weak pointer then no longer
        // locks to the same object, so the stale texture is deleted and a fresh entry is made
        // below.
        if (it->second.picture.lock() == picture) return it->second.texture;
        if (it->second.texture) glDeleteTextures(1, &it->second.texture);
        entries_.erase(it);
    }
    Entry e;
    e.picture = picture;
    // An invalid picture is stored too, with texture 0, so later calls find the entry and return 0
    // without logging again.
    if (!picture->Valid()) {
        log_.Warning("Renderer: picture \"" + picture->name + "\" has " + std::to_string(picture->rgba.size()) +
                     " bytes for " + std::to_string(picture->width) + " x " + std::to_string(picture->height) +
                     "; not drawn");
    } else {
        glGenTextures(1, &e.texture);
        glBindTexture(GL_TEXTURE_2D, e.texture);
        glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, picture->width, picture->height, 0, GL_RGBA, GL_UNSIGNED_BYTE,
                     picture->rgba.data());
        glGenerateMipmap(GL_TEXTURE_2D);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT);
    }
    GLuint tex = e.texture;
    entries_.emplace(picture.get(), std::move(e));
    return tex;
}

void GpuTextureCache::Collect() {
    for (auto it = entries_.begin(); it != entries_.end();) {
        if (it->second.picture.expired()) {
            if (it->second.texture) glDeleteTextures(1, &it->second.texture);
            it = entries_.erase(it);
        } else {
            ++it;
        }
    }
}

}  // namespace kestrune
