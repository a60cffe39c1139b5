// The fight's sound templates and controller.
#include "frontend/fight_sounds.h"

#include <memory>

#include "frontend/auto_destroy.h"
#include "frontend/procedural_sounds.h"
#include "frontend/sound_gameplay.h"
#include "platform/audio_source.h"
#include "platform/game_object.h"
#include "platform/world.h"

namespace kestrune {

namespace {

// An effect: plays once on creation and removes itself after a second. `clips` are taken in turn,
// so one template can vary from one use to the next.
void RegisterEffect(World& world, const std::string& name, std::vector<AudioClipPtr> clips) {
    // The position is held through a shared pointer so that copies of the factory below advance
    // one common count. With three clips the uses play 0, 1, 2, then 0 again.
    auto next = std::make_shared<size_t>(0);
    // Name and clips are captured by value because the factory runs later, after this function's
    // arguments are gone.
    world.templates.Register({name, [name, clips, next](World& w) -> GameObject& {
                                  GameObject& o = w.CreateObject(name);
                                  auto& source = o.AddComponent<AudioSource>();
                                  // With no clips the object is still created, silent, and the
                                  // check also avoids a modulo by zero.
                                  if (!clips.empty()) source.clip = clips[(*next)++ % clips.size()];
                                  source.playOnAwake = true;
                                  o.AddComponent<AutoDestroy>();
                                  return o;
                              }});
}

std::vector<std::string> RegisterEach(World& world, const std::string& prefix, const std::vector<AudioClipPtr>& clips) {
    std::vector<std::string> names;
    for (const AudioClipPtr& clip : clips) {
        // The size is read before the new name is added, so numbering starts at 1: "BlockSound1",
        // "BlockSound2". An empty clip list gives no names and registers nothing.
        names.push_back(prefix + std::to_string(names.size() + 1));
        RegisterEffect(world, names.back(), {clip});
    }
    return names;
}

}  // namespace

// Registers the templates and returns their names, which AddSoundGameplay then turns into
// references. The names are the sole link between the two steps.
FightSoundNames RegisterFightSounds(World& world, const SoundBank& bank, const std::vector<AudioClipPtr>& fightMusic) {
    FightSoundNames names;
    names.block = RegisterEach(world, "BlockSound", bank.block);
    std::vector<AudioClipPtr> swings;
    // The kinds of swing are flattened into one list, so the numbers run on across kinds.
    for (const auto& kind : bank.swing) swings.insert(swings.end(), kind.begin(), kind.end());
    names.swing = RegisterEach(world, "SwingSound", swings);
    std::vector<AudioClipPtr> hits = bank.hitLight;
    // Light hits come first: with 2 light and 3 heavy clips, "HitSound1" and "HitSound2" are light
    // and 3 to 5 heavy.
    hits.insert(hits.end(), bank.hitHeavy.begin(), bank.hitHeavy.end());
    names.hit = RegisterEach(world, "HitSound", hits);
    names.walkBack = "WalkBackSound";
    // Unlike the groups above, all these clips share one template, which takes them in turn.
    RegisterEffect(world, names.walkBack, bank.walkBack);
    for (const AudioClipPtr& track : fightMusic) {
        names.music.push_back("FightMusic" + std::to_string(names.music.size() + 1));
        // The name is copied into the factory, as a reference into the vector would dangle once it
        // grows. Music loops and gets no AutoDestroy, so whoever creates it must also end it.
        world.templates.Register({names.music.back(), [name = names.music.back(), track](World& w) -> GameObject& {
                                      GameObject& o = w.CreateObject(name);
                                      auto& source = o.AddComponent<AudioSource>();
                                      source.clip = track;
                                      source.loop = true;
                                      source.playOnAwake = true;
                                      return o;
                                  }});
    }
    return names;
}

SoundGameplay& AddSoundGameplay(World& world, const FightSoundNames& names) {
    auto refs = [](const std::vector<std::string>& list) {
        std::vector<TemplateRef> out;
        for (const std::string& n : list) out.push_back({n});
        return out;
    };
    // Stays open until the function returns, so the component is created and its lists are filled
    // within the same batch.
    World::BuildBatch batch(world);
    auto& sound = world.CreateObject("SoundGameplay").AddComponent<SoundGameplay>();
    sound.listBlockSound = refs(names.block);
    sound.listSwingSound = refs(names.swing);
    sound.listHitSound = refs(names.hit);
    sound.walkBackSound = {names.walkBack};
    sound.listBackgroundSound = refs(names.music);
    return sound;
}

}  // namespace kestrune
