/*
 * Loads every picture into its handle variable. g_pictureHandles pairs each row of the picture
 * list, expanded from KORVEL_PICTURES, with the variable that row fills. LoadGraphics walks those
 * rows and loads each file as one image, a numbered series or a tiled sheet, according to its
 * kind. A compile-time check makes each variable hold exactly as many handles as its file fills.
 */
#include "game/graphics.h"

#include <cstdio>
#include <iterator>

#include "assets/asset_list.h"
#include "kit/kit.h"

// Zero until LoadGraphics fills them, as globals with static storage.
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

// Each row of the picture list with the handle variable it fills.
struct PictureHandles {
    PictureId Id;
    int32_t* Handles;
    int Slots;  // how many handles the variable holds
};

// A single handle takes one slot; series and sheets share the array form, whose slot count is the
// array's size.
#define SINGLE_HANDLE(id, handle, ...) {PictureId::id, &handle, 1},
#define HANDLE_ARRAY(id, handles, ...) {PictureId::id, handles, static_cast<int>(std::size(handles))},
constexpr PictureHandles g_pictureHandles[] = {KORVEL_PICTURES(SINGLE_HANDLE, HANDLE_ARRAY, HANDLE_ARRAY)};
#undef SINGLE_HANDLE
#undef HANDLE_ARRAY

// A series fills one handle per file, a sheet one per tile, and any other kind one.
constexpr int HandlesFilled(const PictureFile& file) {
    switch (file.Kind) {
    case PictureKind::Series: return file.Files;
    case PictureKind::Sheet: return file.Tiles;
    default: return 1;
    }
}

constexpr bool EachRowFitsItsVariable() {
    for (const PictureHandles& row : g_pictureHandles) {
        // Row.Id cast to int indexes kPictureFiles, so each id must equal its file's position
        // there.
        if (HandlesFilled(kPictureFiles[static_cast<int>(row.Id)]) != row.Slots) return false;
    }
    return true;
}
static_assert(EachRowFitsItsVariable(), "a picture row fills more or fewer handles than its variable holds");

void LoadSeries(const char* format, int count, int32_t* handles) {
    for (int i = 0; i < count; ++i) {
        char path[PathSize];
        // format takes the index i; snprintf cuts short any path longer than 255 characters.
        std::snprintf(path, sizeof path, format, i);
        handles[i] = LoadImage(path);
    }
}

// Strides of 0 step by the tile size: the tiles lie edge to edge.
void LoadSheet(const PictureFile& file, int32_t* handles) {
    LoadImageTiles(file.Path, file.Tiles, file.Across, file.Down, file.TileW, file.TileH, 0, 0, handles);
}

}  // namespace

// No result is tested: a picture that fails to load stays -1 and simply
// isn't drawn.
void LoadGraphics() {
    for (const PictureHandles& row : g_pictureHandles) {
        const PictureFile& file = kPictureFiles[static_cast<int>(row.Id)];
        switch (file.Kind) {
        case PictureKind::Image: *row.Handles = LoadImage(file.Path); break;
        case PictureKind::Series: LoadSeries(file.Path, file.Files, row.Handles); break;
        case PictureKind::Sheet: LoadSheet(file, row.Handles); break;
        }
    }
}
