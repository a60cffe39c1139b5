// PNG reading and writing.
#include "platform/sdl/png_file.h"

#include <stb/stb_image.h>
#include <stb/stb_image_write.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace kestrune {

// Saves RGBA pixels as a PNG and loads a PNG as a picture, both with 4 bytes per pixel and with
// failures described in error. WritePng first checks that the buffer matches the size, then writes
// the side file and renames it to the final name.
bool WritePng(const std::string& path, const std::vector<uint8_t>& rgba, int width, int height, std::string& error) {
    if (width <= 0 || height <= 0 || rgba.size() != size_t(width) * size_t(height) * 4) {
        error = "no picture to write";
        return false;
    }
    // Written to a side file first, so a failed write never leaves half a PNG under the name.
    const std::string temp = path + ".part";
    if (!stbi_write_png(temp.c_str(), width, height, 4, rgba.data(), width * 4)) {
        // The message is built before the side file is removed, because std::remove can change
        // errno.
        error = "cannot write " + path + ": " + std::strerror(errno);
        std::remove(temp.c_str());
        return false;
    }
    if (std::rename(temp.c_str(), path.c_str()) != 0) {
        error = "cannot write " + path + ": " + std::strerror(errno);
        std::remove(temp.c_str());
        return false;
    }
    return true;
}

PicturePtr ReadPng(const std::string& path, std::string& error) {
    int w = 0, h = 0, channels = 0;
    // The last argument makes stb deliver RGBA whatever the file holds, so the copy below counts 4
    // bytes per pixel and does not use channels.
    unsigned char* pixels = stbi_load(path.c_str(), &w, &h, &channels, 4);
    if (!pixels) {
        error = "cannot read " + path + ": " + (stbi_failure_reason() ? stbi_failure_reason() : "unknown error");
        return nullptr;
    }
    std::vector<uint8_t> rgba(pixels, pixels + size_t(w) * size_t(h) * 4);
    stbi_image_free(pixels);
    std::string name = path;
    // Only the part after the last slash is kept: "art/hero.png" becomes "hero.png".
    if (size_t slash = name.find_last_of('/'); slash != std::string::npos) name = name.substr(slash + 1);
    return MakePicture(name, w, h, std::move(rgba), error);
}

}  // namespace kestrune
