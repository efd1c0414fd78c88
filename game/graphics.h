// Every picture of the game, loaded once at start-up. Records that draw one
// keep a pointer to its handle variable, never a copy of the handle.
#pragma once

#include <cstdint>

constexpr int EnemyGraphCount = 6;
constexpr int DigitTileCount = 13;  // digits 0-9, two unused tiles, the point
constexpr int DigitPointTile = 12;
constexpr int BurnTileCount = 6;
constexpr int BulletTileCount = 6;

extern int32_t g_playerGraph;
extern int32_t g_bladeGraph;
extern int32_t g_digitSmallGraphs[DigitTileCount];
extern int32_t g_digitScoreGraphs[DigitTileCount];
extern int32_t g_digitTimeGraphs[DigitTileCount];
extern int32_t g_charaGraph;
extern int32_t g_enemyGraphs[EnemyGraphCount];
extern int32_t g_burnGraphs[BurnTileCount];
extern int32_t g_bulletGraphs[BulletTileCount];
extern int32_t g_backgroundGraph;
extern int32_t g_iconZGraph;
extern int32_t g_iconXGraph;
extern int32_t g_iconCGraph;
extern int32_t g_iconArrowsGraph;
extern int32_t g_iconEscGraph;
extern int32_t g_padIconGraph;

// Once, by InitGame, before any handle above is read.
void LoadGraphics();
