// Registering the game's types; attaching the fighter controllers.
#include "scenes/game_types.h"

#include "ai/ai.h"
#include "fighters/enemy.h"
#include "fighters/list_combo.h"
#include "fighters/player.h"
#include "fighters/skin_character.h"
#include "fighters/status_character.h"
#include "fighters/throw_weapon.h"
#include "frontend/auto_destroy.h"
#include "frontend/background_logo.h"
#include "frontend/bilingual_text.h"
#include "frontend/chang_stage.h"
#include "frontend/character_select.h"
#include "frontend/desktop_settings.h"
#include "frontend/dynamic_resolution.h"
#include "frontend/key_bindings_panel.h"
#include "frontend/localize_text.h"
#include "frontend/menu.h"
#include "frontend/menu_sound.h"
#include "frontend/orbit_camera.h"
#include "frontend/readout_switch.h"
#include "frontend/ready_for_gameplay.h"
#include "frontend/setting_quality.h"
#include "frontend/setup_button.h"
#include "frontend/setup_localize.h"
#include "frontend/show_fps.h"
#include "frontend/shown_entry_label.h"
#include "frontend/sound_gameplay.h"
#include "frontend/sound_manager.h"
#include "frontend/text_field.h"
#include "frontend/touch_controls.h"
#include "frontend/ui_navigation.h"
#include "frontend/ui_panel.h"
#include "match/camera_follow.h"
#include "match/debug_overlay_behaviour.h"
#include "match/game_manager.h"
#include "match/ready_game.h"
#include "online/network_rigidbody.h"
#include "online/network_smoothing.h"
#include "online/network_status_label.h"
#include "online/online_room_manager.h"
#include "online/random_match_connector.h"
#include "online/show_ping.h"
#include "platform/advertising.h"
#include "platform/network_view.h"
#include "platform/world.h"

namespace kestrune {

// Fills a World's type table and puts the controllers on fighter and weapon templates.
// Registration walks one fixed list and hands each class's TypeInfo to world.types, while the two
// attach functions work on a single object passed in by the caller. For a fighter, the flags of a
// ControllerSet decide which components go on and in what order: controllers first, then the AI,
// the skin and the network parts. The classes attached below are also in the registration list, so
// each can be found by name as well. No state is kept here between calls.
void RegisterGameTypes(World& world) {
    // Taking these addresses needs StaticType() to return a reference to a lasting object, since a
    // temporary has no address to take. A component class left out of the list is not registered
    // by this call, so a new class that templates or scenario files name needs its own entry.
    for (const TypeInfo* type : {&Fighter::StaticType(),
                                 &Player::StaticType(),
                                 &Enemy::StaticType(),
                                 &StatusCharacter::StaticType(),
                                 &ThrowWeapon::StaticType(),
                                 &SkinCharacter::StaticType(),
                                 &CharacterSelect::StaticType(),
                                 &ReadyGame::StaticType(),
                                 &ShownEntryLabel::StaticType(),
                                 &ListCombo::StaticType(),
                                 &AI::StaticType(),
                                 &GameManager::StaticType(),
                                 &CameraFollow::StaticType(),
                                 &DebugOverlay::StaticType(),
                                 &Advertising::StaticType(),
                                 &Menu::StaticType(),
                                 &SoundManager::StaticType(),
                                 &MenuSound::StaticType(),
                                 &SoundGameplay::StaticType(),
                                 &AutoDestroy::StaticType(),
                                 &UINavigation::StaticType(),
                                 &BackgroundLogo::StaticType(),
                                 &ChangStage::StaticType(),
                                 &BilingualText::StaticType(),
                                 &DesktopSettings::StaticType(),
                                 &DynamicResolution::StaticType(),
                                 &KeyBindingsPanel::StaticType(),
                                 &LocalizeText::StaticType(),
                                 &OrbitCamera::StaticType(),
                                 &ReadoutSwitch::StaticType(),
                                 &ReadyForGameplay::StaticType(),
                                 &SettingQuality::StaticType(),
                                 &SetupButton::StaticType(),
                                 &SetupLocalize::StaticType(),
                                 &ShowFPS::StaticType(),
                                 &TextField::StaticType(),
                                 &TouchControls::StaticType(),
                                 &UIPanel::StaticType(),
                                 &NetworkView::StaticType(),
                                 &OnlineRoomManager::StaticType(),
                                 &RandomMatchConnector::StaticType(),
                                 &NetworkStatusLabel::StaticType(),
                                 &ShowPing::StaticType(),
                                 &NetworkSmoothing::StaticType(),
                                 &NetworkRigidbody::StaticType()})
        world.types.Register(*type);
}

// The flags are independent, and an empty set still adds a SkinCharacter of type Enemy. With
// player alone the fighter gets Player and a Player skin. With enemy and computer it gets Enemy, a
// disabled AI and an Enemy skin. With player, enemy and network it gets both controllers, an Enemy
// skin, NetworkSmoothing and NetworkRigidbody, because the skin test asks for player without
// enemy.
void AttachFighterControllers(GameObject& fighter, const ControllerSet& set) {
    // Two separate tests rather than an either-or, because the online fighter carries both
    // controllers at once.
    if (set.player) fighter.AddComponent<Player>();
    if (set.enemy) fighter.AddComponent<Enemy>();
    // The flag only decides whether the AI exists. It is disabled in the same statement, so the
    // template never leaves this function with a running AI.
    if (set.computer) fighter.AddComponent<AI>().SetEnabled(false);
    // The local template wears the stored "SkinPlayer"; the opponent's takes "SkinEnemy" in
    // "Gameplay", and the online one the skin its owner sends.
    fighter.AddComponent<SkinCharacter>().type =
        set.player && !set.enemy ? SkinCharacter::SkinType::Player : SkinCharacter::SkinType::Enemy;
    if (set.network) {
        // Both phones build the same template, so the streamed records agree.
        auto& smoothing = fighter.AddComponent<NetworkSmoothing>();
        // Position and rotation are both set to Lerp explicitly, so the template does not depend
        // on the defaults of NetworkSmoothing.
        smoothing.typeSyncPosition = NetworkSmoothing::TypeSyncPosition::Lerp;
        smoothing.typeSyncRotation = NetworkSmoothing::TypeSyncRotation::Lerp;
        // Stays after NetworkSmoothing and under the same flag, so that each device ends up with
        // the same components in the same order.
        fighter.AddComponent<NetworkRigidbody>();
    }
}

// Takes no flags: a weapon gets this one component, left with its own default field values.
void AttachThrowWeapon(GameObject& weapon) { weapon.AddComponent<ThrowWeapon>(); }

}  // namespace kestrune
