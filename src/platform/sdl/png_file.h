// PNG files: screenshots written from RGBA pixels, and pictures read for Image elements.
// Depends on stb_image_write / stb_image and picture.h.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/picture.h"

namespace kestrune {

// `rgba` is width x height x 4 bytes, rows from the top. False with a reason on failure.
bool WritePng(const std::string& path, const std::vector<uint8_t>& rgba, int width, int height, std::string& error);
// A picture named after the file; null with a reason for a missing or malformed file.
PicturePtr ReadPng(const std::string& path, std::string& error);

}  // namespace kestrune
