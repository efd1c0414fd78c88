#include "game/graphics.h"

int32_t g_playerGraph;
int32_t g_bladeGraph;
int32_t g_digitSmallGraphs[DigitTileCount];
int32_t g_digitScoreGraphs[DigitTileCount];
int32_t g_digitTimeGraphs[DigitTileCount];
int32_t g_charaGraph;
int32_t g_enemyGraphs[EnemyGraphCount];
int32_t g_burnGraphs[BurnTileCount];
int32_t g_bulletGraphs[BulletTileCount];
int32_t g_backgroundGraph;
int32_t g_iconZGraph;
int32_t g_iconXGraph;
int32_t g_iconCGraph;
int32_t g_iconArrowsGraph;
int32_t g_iconEscGraph;
int32_t g_padIconGraph;

void LoadGraphics() {}
