// The main menu scene "Menu" (build index 1): the chosen fighter in its idle pose on the chosen
// stage behind everything, slowly orbited by the camera; the title, rating and Arcade wins; the four
// mode buttons and the row of settings, name, more games, ranking and exit; the settings, name,
// more-games, rate and exit panels; keyboard and pad navigation over all of it. Depends on the
// content (models, stages), the settings panel and the front-end controllers.
#pragma once

#include <memory>

#include "scenes/template_hooks.h"

namespace kestrune {

struct Content;
class World;

void RegisterMenuScene(World& world, std::shared_ptr<const Content> content, const TemplateOptions& options);

}  // namespace kestrune
