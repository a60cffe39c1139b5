// The shipped content under data/, loaded once per test executable, and a quiet World with the
// whole game registered over it (no visual models), for the tests that play with the real content.
// Depends on the content loader and the game registration.
#pragma once

#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "content/content.h"
#include "content/content_loader.h"
#include "platform/world.h"
#include "scenes/game_content.h"
#include "scenes/game_registration.h"
#include "support/shared_sounds.h"

namespace kestrune::test {

// Null, with the loader's message as a test failure, when the content does not load.
inline std::shared_ptr<const Content> Shipped() {
    static std::shared_ptr<const Content> content = [] {
        auto c = std::make_shared<Content>();
        std::string error;
        if (!LoadGameContent(std::string(KESTRUNE_SOURCE_DIR) + "/data", *c, error)) {
            ADD_FAILURE() << error;
            return std::shared_ptr<Content>();
        }
        return c;
    }();
    return content;
}

inline std::unique_ptr<World> ShippedGameWorld() {
    WorldSettings settings;
    settings.echoLog = false;
    auto world = std::make_unique<World>(Prefs::InMemory(), settings);
    TemplateOptions options;
    options.visualModel = false;
    RegisterGame(*world, Shipped(), options, SharedSounds());
    return world;
}

}  // namespace kestrune::test
