// Everything korvel changes while it runs, in five records with one reset.
// The names the rest of the game uses (g_player, g_bullets, g_scene, ...)
// are references into these records; a new piece of state belongs in one of
// them, so that ResetGameState returns it to the program-start state with all
// the rest. The picture and sound handles are not here: their loaders fill
// them once at start and nothing changes them afterwards.
#pragma once

#include <cstdint>

#include "game/background.h"
#include "game/blade.h"
#include "game/bullets.h"
#include "game/enemies.h"
#include "game/frame.h"
#include "game/player.h"
#include "game/title.h"

// What lives for the whole run: the scene, the frame-rate window, the held
// set the scenes read, the settings that no new game touches, and the
// runtime-style generator of the V formation's drift (never seeded).
struct RunState {
    Scene scene = SceneTitle;
    int32_t frameCount{};
    int32_t fpsStart{};
    float fps{};
    int32_t heldCopy{};
    uint8_t quitRequested{};  // the title's quit entry: the loop ends at the next frame
    uint8_t showHitCircles = 1;
    uint32_t driftState = 1;
};

// The play field: the player (with the keyboard state and the hold counters
// that every scene shares), the blade, the enemy groups and the bullet pool.
struct PlayState {
    Player player{};
    Blade blade{};
    EnemyGroup groups[GroupSlotCount]{};
    int32_t groupCount{};
    Bullet bullets[BulletPoolSize]{};
    int32_t bulletCount{};
};

// The backdrop that every scene shows; it scrolls on across games.
struct BackdropState {
    Background background{};
    Star stars[StarCount]{};
    int32_t brightness{};
};

// The title's menu and voice setting, and the clear scene's frame count.
struct ScreenState {
    MenuItem menu[MenuItemCount] = {
        {30, 215, "ゲームスタート"}, {50, 235, "ランキング&リプレイ"}, {50, 255, "音声ON"},
        {50, 275, "クレジット"},     {50, 295, "ゲーム終了"},
    };
    int32_t menuSelection{};
    uint8_t voiceOn{};
    int32_t clearFrames{};
};

// Made once at start: the enemy types read from their files (or why they
// could not be), and the fonts.
struct AssetState {
    Enemy enemyTypes[EnemyTypeCount]{};
    char enemyDataError[EnemyDataErrorSize]{};
    int32_t fontTitle{};
    int32_t fontFooter{};
    int32_t fontMenu{};
    int32_t fontBanner{};
    int32_t fontText{};
};

extern RunState g_run;
extern PlayState g_play;
extern BackdropState g_backdrop;
extern ScreenState g_screens;
extern AssetState g_assets;

// Every record back to the program-start state. InitGame begins with it.
void ResetGameState();
