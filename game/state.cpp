/*
 * Defines the five state records and binds each game-wide name to its member, so writes through
 * g_player or g_bullets change the record itself. ResetGameState assigns a value-initialised copy
 * to every record, which brings back the member initialisers: the title scene, hit circles shown,
 * a drift seed of 1 and the menu labels. The references stay bound, since only the records'
 * contents change.
 */
#include "game/state.h"

#include "game/endscenes.h"
#include "game/formations.h"
#include "game/init.h"

RunState g_run;
PlayState g_play;
BackdropState g_backdrop;
ScreenState g_screens;
AssetState g_assets;

Scene& g_scene = g_run.scene;
int32_t& g_frameCount = g_run.frameCount;
int32_t& g_fpsStart = g_run.fpsStart;
float& g_fps = g_run.fps;
int32_t& g_heldCopy = g_run.heldCopy;
uint8_t& g_showHitCircles = g_run.showHitCircles;
uint32_t& g_driftState = g_run.driftState;

Player& g_player = g_play.player;
Blade& g_blade = g_play.blade;
// Array references keep their bounds, so range-for and std::size still work on these names.
EnemyGroup (&g_groups)[GroupSlotCount] = g_play.groups;
int32_t& g_groupCount = g_play.groupCount;
Bullet (&g_bullets)[BulletPoolSize] = g_play.bullets;
int32_t& g_bulletCount = g_play.bulletCount;

Background& g_background = g_backdrop.background;
Star (&g_stars)[StarCount] = g_backdrop.stars;
int32_t& g_backgroundBrightness = g_backdrop.brightness;

MenuItem (&g_menu)[MenuItemCount] = g_screens.menu;
int32_t& g_menuSelection = g_screens.menuSelection;
uint8_t& g_voiceOn = g_screens.voiceOn;
int32_t& g_clearFrames = g_screens.clearFrames;

Enemy (&g_enemyTypes)[EnemyTypeCount] = g_assets.enemyTypes;
char (&g_enemyDataError)[EnemyDataErrorSize] = g_assets.enemyDataError;
int32_t& g_fontTitle = g_assets.fontTitle;
int32_t& g_fontFooter = g_assets.fontFooter;
int32_t& g_fontMenu = g_assets.fontMenu;
int32_t& g_fontBanner = g_assets.fontBanner;
int32_t& g_fontText = g_assets.fontText;

void ResetGameState() {
    g_run = RunState{};
    g_play = PlayState{};
    g_backdrop = BackdropState{};
    g_screens = ScreenState{};
    g_assets = AssetState{};
}
