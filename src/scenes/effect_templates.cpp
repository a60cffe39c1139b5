// Hit spark and slash objects.
#include "scenes/effect_templates.h"

#include "platform/game_object.h"
#include "platform/particle_burst.h"
#include "platform/ribbon_trail.h"
#include "platform/world.h"
#include "scenes/content_templates.h"

namespace kestrune {

namespace {

// Creates the hit and slash objects of a character and, when visuals are on, tints them from one
// accent colour mixed towards white by different amounts. A character without skins falls back to
// a fixed orange. With visuals off the named root is returned without an effect component, so
// spawning by name still works.
Color AccentOf(const CharacterDef& c) {
    return c.skins.empty() ? Color{1, 0.6f, 0.2f, 1} : c.skins[0].Of(PaletteRole::Accent);
}

// Towards white by `t`: the hot core of a glow.
Color Whiter(Color c, float t) { return Lerp(c, Color::White(), t); }

}  // namespace

GameObject& BuildHitEffect(World& w, const CharacterDef& c, const TemplateOptions& options) {
    GameObject& root = w.CreateObject(HitTemplateName(c.index));
    if (options.visualModel) {
        ParticleBurst& burst = root.AddComponent<ParticleBurst>();
        Color accent = AccentOf(c);
        // With the fallback accent, green goes from 0.6 to 0.66 and blue from 0.2 to 0.32, while
        // the hot colour below reaches 0.92 and 0.84.
        burst.color = Whiter(accent, 0.15f);
        burst.hotColor = Whiter(accent, 0.8f);
        // Character 0 gets seed 1, and different indices give different seeds.
        burst.seed = c.index + 1;
    }
    return root;
}

GameObject& BuildSlashEffect(World& w, const CharacterDef& c, const TemplateOptions& options) {
    GameObject& root = w.CreateObject(SlashTemplateName(c.index));
    if (options.visualModel) {
        RibbonTrail& ribbon = root.AddComponent<RibbonTrail>();
        Color accent = AccentOf(c);
        ribbon.color = Whiter(accent, 0.1f);
        ribbon.coreColor = Whiter(accent, 0.6f);
        // Two-handed and heavy weapons cut wide and slow, fists and daggers short and quick.
        if (c.model.grip == "two") {
            ribbon.radius = 1.0f, ribbon.width = 0.42f, ribbon.arcFrom = 130, ribbon.arcTo = -70;
            ribbon.sweepTime = 0.14f;
        } else if (c.model.grip == "dual") {
            // The angles rise here, from -50 to 95, while the other two grips go downwards, so
            // this slash sweeps the opposite way.
            ribbon.radius = 0.7f, ribbon.width = 0.24f, ribbon.arcFrom = -50, ribbon.arcTo = 95;
            ribbon.sweepTime = 0.08f;
        } else if (c.model.grip == "fists") {
            ribbon.radius = 0.5f, ribbon.width = 0.2f, ribbon.arcFrom = 60, ribbon.arcTo = -40;
            ribbon.sweepTime = 0.07f, ribbon.tailTime = 0.2f;
        }
        // Set for every grip. A grip that matches no branch keeps the ribbon's own default shape
        // and timing.
        ribbon.center = {0, 0, -0.25f};
    }
    return root;
}

}  // namespace kestrune
