// Loads every picture and sound of the material list with the real kit, in
// the folder it is started in, and names each handle that does not load.
// Exit 0: all loaded; 1: some did not, or there is no material here.
#include <sys/stat.h>

#include <cstdio>
#include <iterator>
#include <string>

#include "assets/asset_list.h"
#include "game/graphics.h"
#include "game/sounds.h"
#include "kit/kit.h"

namespace {

struct HandleSet {
    const char* name;
    const PictureFile* picture;  // null for a sound
    const char* sound;
    const int32_t* handles;
    int count;
};

#define PICTURE_SET(id, handle, ...) {#handle, &kPictureFiles[static_cast<int>(PictureId::id)], nullptr, &handle, 1},
#define PICTURES_SET(id, handles, ...) \
    {#handles, &kPictureFiles[static_cast<int>(PictureId::id)], nullptr, handles, static_cast<int>(std::size(handles))},
#define SOUND_SET(id, handle, path) {#handle, nullptr, path, &handle, 1},
const HandleSet g_sets[] = {KORVEL_PICTURES(PICTURE_SET, PICTURES_SET, PICTURES_SET) KORVEL_EFFECTS(SOUND_SET)
                                KORVEL_MUSIC(SOUND_SET) KORVEL_VOICES(SOUND_SET)};

}  // namespace

int main() {
    struct stat st;
    if (stat("material", &st) != 0 || !S_ISDIR(st.st_mode)) {
        std::printf("FAIL: no material in this folder: build everything first (./build.sh test)\n");
        return 1;
    }
    ChangeWindowMode(1);
    if (KitInit() < 0) return 1;
    LoadGraphics();
    LoadSounds();
    int failed = 0;
    for (const HandleSet& set : g_sets) {
        for (int k = 0; k < set.count; ++k) {
            if (set.handles[k] != -1) continue;
            std::string file = set.picture ? PicturePath(*set.picture, k) : set.sound;
            if (set.count == 1)
                std::printf("FAIL: %s did not load from %s\n", set.name, file.c_str());
            else
                std::printf("FAIL: %s[%d] did not load from %s\n", set.name, k, file.c_str());
            ++failed;
        }
    }
    KitShutdown();
    if (failed == 0) std::printf("every picture and sound loaded\n");
    return failed == 0 ? 0 : 1;
}
