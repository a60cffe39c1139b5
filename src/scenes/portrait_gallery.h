// The pictures of the front-end screens, made by the game from its own content so they always
// match it: a portrait of every character (its model in skin 0, idle pose, head and shoulders) and
// a picture of every stage (the fight's view of it). With the window's offscreen studio they are
// rendered once, in a small World of their own, and kept; headless (no studio) they are simple
// pictures drawn by code from the character's palette and the stage's colours. One gallery per
// World. Depends on content.h, picture.h and the picture studio.
#pragma once

#include <memory>
#include <vector>

#include "content/content.h"
#include "platform/picture.h"

namespace kestrune {

class World;

class PortraitGallery {
public:
    static constexpr int kPortraitSize = 256;
    static constexpr int kStageWidth = 384, kStageHeight = 216;

    explicit PortraitGallery(std::shared_ptr<const Content> content) : content_(std::move(content)) {}

    // Index = character / stage.
    const std::vector<PicturePtr>& Characters(World& world);
    const std::vector<PicturePtr>& Stages(World& world);
    bool rendered() const { return rendered_; }

private:
    void Make(World& world);
    bool Render(World& world);

    std::shared_ptr<const Content> content_;
    std::vector<PicturePtr> characters_, stages_;
    bool rendered_ = false;
    bool renderFailed_ = false;  // tried once with a studio: not again
};

// The pictures drawn by code, for a run without a studio.
PicturePtr PlaceholderPortrait(const CharacterDef& character, int size);
PicturePtr PlaceholderStage(const StageDef& stage, int width, int height);

}  // namespace kestrune
