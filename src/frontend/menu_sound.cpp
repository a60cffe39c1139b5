// The menu music that outlives the front-end scenes.
#include "frontend/menu_sound.h"

#include "platform/audio_source.h"
#include "platform/game_object.h"
#include "platform/math.h"
#include "platform/reflect.h"
#include "platform/world.h"
#include "state/game_prefs.h"

namespace kestrune {

const TypeInfo& MenuSound::StaticType() {
    static const TypeInfo t = DefineType<MenuSound, Behaviour>(
        "MenuSound", {KESTRUNE_FIELD(MenuSound, audioSource), KESTRUNE_FIELD(MenuSound, temp)},
        {Operation("DestroyMenuSound", &MenuSound::DestroyMenuSound)});
    return t;
}

MenuSound* MenuSound::Instance() {
    World* w = World::Current();
    return w ? w->GetInstance<MenuSound>() : nullptr;
}

void MenuSound::Start() {
    MenuSound* existing = world().GetInstance<MenuSound>();
    if (existing && existing != this) {
        // The music already plays from an earlier menu: it carries on, this copy goes.
        world().Destroy(&gameObject());
        return;
    }
    world().SetInstance(this);
    audioSource = GetComponent<AudioSource>();
    if (audioSource) audioSource->volume = GamePrefs(world()).BackgroundSoundVolume();
    world().DontDestroyOnLoad(&gameObject());
}

void MenuSound::Update() {
    if (world().GetInstance<MenuSound>() != this) return;  // a copy on its way out
    float volume = GamePrefs(world()).BackgroundSoundVolume();
    if (temp == volume) return;
    temp = volume;
    if (audioSource) audioSource->volume = volume;
}

void MenuSound::DestroyMenuSound() { StartCoroutine(HandleDestroyMenuSound()); }

Sequence MenuSound::HandleDestroyMenuSound() {
    // From full volume whatever the setting, down to silence, then gone.
    float elapsed = 0;
    do {
        elapsed += world().time.deltaTime;
        if (audioSource) audioSource->volume = Mathf::Clamp01(1 - elapsed / kFadeSeconds);
        co_await NextFrame{};
    } while (elapsed < kFadeSeconds);
    world().Destroy(&gameObject());
}

GameObject& AddMenuSound(World& world, const AudioClipPtr& music) {
    World::BuildBatch batch(world);  // the player gets its clip before it first plays
    GameObject& o = world.CreateObject("MenuSound");
    auto& player = o.AddComponent<AudioSource>();
    player.clip = music;
    player.loop = true;
    player.playOnAwake = true;
    o.AddComponent<MenuSound>();
    return o;
}

}  // namespace kestrune
