// The fight's music track and effect sounds.
#include "frontend/sound_gameplay.h"

#include "platform/audio_source.h"
#include "platform/game_object.h"
#include "platform/reflect.h"
#include "platform/world.h"
#include "state/game_prefs.h"

namespace kestrune {

// Plays one music track for the fight and makes a new object for each effect sound. Start
// registers the instance that Instance() returns and creates the track, and Update then carries
// volume changes over to it. The block, swing and hit calls share PlayRandom, which picks a
// template and hands it to PlayEffect; the walk-back sound has a single template and goes there
// directly.
const TypeInfo& SoundGameplay::StaticType() {
    static const TypeInfo t = DefineType<SoundGameplay, Behaviour>(
        "SoundGameplay",
        {KESTRUNE_FIELD(SoundGameplay, listBlockSound), KESTRUNE_FIELD(SoundGameplay, listSwingSound),
         KESTRUNE_FIELD(SoundGameplay, listHitSound), KESTRUNE_FIELD(SoundGameplay, walkBackSound),
         KESTRUNE_FIELD(SoundGameplay, listBackgroundSound), KESTRUNE_FIELD(SoundGameplay, audioSource),
         KESTRUNE_FIELD(SoundGameplay, temp)},
        {Operation("PlayBlockSound", &SoundGameplay::PlayBlockSound),
         Operation("PlaySwingSound", &SoundGameplay::PlaySwingSound),
         Operation("PlayHitSound", &SoundGameplay::PlayHitSound),
         Operation("PlayWalkBackSound", &SoundGameplay::PlayWalkBackSound)});
    return t;
}

SoundGameplay* SoundGameplay::Instance() {
    World* w = World::Current();
    return w ? w->GetInstance<SoundGameplay>() : nullptr;
}

void SoundGameplay::Start() {
    // Registered before the early returns below, so effect sounds stay available in a fight
    // without music.
    world().SetInstance(this);
    // The arithmetic is unsigned 64-bit, so it wraps without error. Starting on the same frame
    // number gives the same sequence of draws.
    random_.Seed(uint64_t(world().time.frameCount) * 0x9e3779b97f4a7c15ull + 0x5eed);
    if (listBackgroundSound.empty()) {
        world().log.Warning("SoundGameplay: no fight tracks; the fight has no music");
        return;
    }
    // The upper bound is the list size and is taken as exclusive: three tracks draw 0, 1 or 2. The
    // empty list was ruled out above.
    int i = random_.Range(0, int(listBackgroundSound.size()));
    GameObject* track = world().Instantiate(listBackgroundSound[size_t(i)], Vector3::Zero());
    if (!track) return;  // the log names the missing template
    audioSource = track->GetComponent<AudioSource>();
    if (audioSource) audioSource->volume = GamePrefs(world()).BackgroundSoundVolume();
}

void SoundGameplay::Update() {
    float volume = GamePrefs(world()).BackgroundSoundVolume();
    // `temp` begins at -1, outside the usual volume range, so the first check applies the volume.
    if (temp == volume) return;
    temp = volume;
    if (audioSource) audioSource->volume = volume;
}

// The volume is set once on the new object; a later change of the preference does not reach a
// sound already made.
void SoundGameplay::PlayEffect(const TemplateRef& sound) {
    float volume = GamePrefs(world()).EffectSoundVolume();
    GameObject* made = world().Instantiate(sound, Vector3::Zero());
    if (!made) return;
    if (AudioSource* player = made->GetComponent<AudioSource>()) player->volume = volume;
}

// At volume 0 it returns before the list is checked, so there is no draw, no object and no
// warning. `warnBit` limits the empty-list warning to one per list.
void SoundGameplay::PlayRandom(const std::vector<TemplateRef>& list, const char* listName, uint32_t warnBit) {
    if (GamePrefs(world()).EffectSoundVolume() == 0) return;
    if (list.empty()) {
        if (!(warned_ & warnBit)) world().log.Warning(std::string("SoundGameplay: ") + listName + " is empty");
        warned_ |= warnBit;
        return;
    }
    PlayEffect(list[size_t(random_.Range(0, int(list.size())))]);
}

// Each list needs its own single bit: with 1 and 4 already reported, `warned_` is 5 and the swing
// list's 2 can still be logged.
void SoundGameplay::PlayBlockSound() { PlayRandom(listBlockSound, "listBlockSound", 1); }
void SoundGameplay::PlaySwingSound() { PlayRandom(listSwingSound, "listSwingSound", 2); }
void SoundGameplay::PlayHitSound() { PlayRandom(listHitSound, "listHitSound", 4); }

void SoundGameplay::PlayWalkBackSound() {
    if (GamePrefs(world()).EffectSoundVolume() == 0) return;
    PlayEffect(walkBackSound);
}

}  // namespace kestrune
