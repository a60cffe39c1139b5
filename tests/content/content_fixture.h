// Shared by the content tests: the shipped content, loaded once per test program, and a headless
// World with the content's templates registered.
#pragma once

#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "content/content.h"
#include "content/content_loader.h"
#include "scenes/game_content.h"

namespace kestrune::test {

inline const std::string& ShippedDataDir() {
    static const std::string dir = std::string(KESTRUNE_SOURCE_DIR) + "/data";
    return dir;
}

// Loaded on first use; a load failure fails the calling test with the loader's message.
inline std::shared_ptr<const Content> ShippedContent() {
    static std::shared_ptr<const Content> content = [] {
        auto c = std::make_shared<Content>();
        std::string error;
        if (!LoadGameContent(ShippedDataDir(), *c, error)) {
            ADD_FAILURE() << error;
            return std::shared_ptr<Content>();
        }
        return c;
    }();
    return content;
}

}  // namespace kestrune::test
