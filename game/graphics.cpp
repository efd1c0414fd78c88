#include "game/graphics.h"

#include <cstdio>

#include "kit/kit.h"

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

namespace {

constexpr int PathSize = 256;
constexpr const char* EnemyGraphFormat = "./material/graph/enemy/enemy%02d.bmp";

// Strides of 0 step by the tile size: the tiles lie edge to edge.
void LoadSheet(const char* path, int count, int across, int down, int tileW, int tileH, int32_t* handles) {
    LoadImageTiles(path, count, across, down, tileW, tileH, 0, 0, handles);
}

}  // namespace

// No result is tested: a picture that fails to load stays -1 and simply
// isn't drawn.
void LoadGraphics() {
    g_playerGraph = LoadImage("./material/graph/player/player.bmp");
    g_bladeGraph = LoadImage("./material/graph/player/blade.bmp");
    LoadSheet("./material/graph/player/suuji8x16_03.png", DigitTileCount, 13, 1, 8, 16, g_digitSmallGraphs);
    LoadSheet("./material/graph/player/suuji16x32_02.png", DigitTileCount, 13, 1, 16, 32, g_digitScoreGraphs);
    LoadSheet("./material/graph/player/suuji16x32_06.png", DigitTileCount, 13, 1, 16, 32, g_digitTimeGraphs);
    g_charaGraph = LoadImage("./material/graph/chara/モブロ_エフェクト_PSD.png");
    for (int i = 0; i < EnemyGraphCount; ++i) {
        char path[PathSize];
        std::snprintf(path, sizeof path, EnemyGraphFormat, i);
        g_enemyGraphs[i] = LoadImage(path);
    }
    LoadSheet("./material/graph/burn.bmp", BurnTileCount, 6, 1, 48, 48, g_burnGraphs);
    LoadSheet("./material/graph/enemy/bullet.bmp", BulletTileCount, 2, 3, 32, 32, g_bulletGraphs);
    g_backgroundGraph = LoadImage("./material/graph/bg/lumetra051001.bmp");
    g_iconZGraph = LoadImage("./material/graph/icon/icon135.png");
    g_iconXGraph = LoadImage("./material/graph/icon/icon133.png");
    g_iconCGraph = LoadImage("./material/graph/icon/icon112.png");
    g_iconArrowsGraph = LoadImage("./material/graph/icon/icon170.png");
    g_iconEscGraph = LoadImage("./material/graph/icon/icon141.png");
    g_padIconGraph = LoadImage("./material/graph/icon/ゲームコントローラのアイコン.png");
}
