// Loads every picture and sound korvel asks for with the real kit, in the
// folder it is started in, and names each one that does not load.
// Exit 0: all loaded; 1: some did not; 77: no material here (skipped).
#include <sys/stat.h>

#include <cstdio>

#include "game/graphics.h"
#include "game/sounds.h"
#include "kit/kit.h"

namespace {

struct HandleSet {
    const char* name;
    const int32_t* handles;
    int count;
};

const HandleSet g_sets[] = {
    {"g_playerGraph", &g_playerGraph, 1},
    {"g_bladeGraph", &g_bladeGraph, 1},
    {"g_digitSmallGraphs", g_digitSmallGraphs, DigitTileCount},
    {"g_digitScoreGraphs", g_digitScoreGraphs, DigitTileCount},
    {"g_digitTimeGraphs", g_digitTimeGraphs, DigitTileCount},
    {"g_charaGraph", &g_charaGraph, 1},
    {"g_enemyGraphs", g_enemyGraphs, EnemyGraphCount},
    {"g_burnGraphs", g_burnGraphs, BurnTileCount},
    {"g_bulletGraphs", g_bulletGraphs, BulletTileCount},
    {"g_backgroundGraph", &g_backgroundGraph, 1},
    {"g_iconZGraph", &g_iconZGraph, 1},
    {"g_iconXGraph", &g_iconXGraph, 1},
    {"g_iconCGraph", &g_iconCGraph, 1},
    {"g_iconArrowsGraph", &g_iconArrowsGraph, 1},
    {"g_iconEscGraph", &g_iconEscGraph, 1},
    {"g_padIconGraph", &g_padIconGraph, 1},
    {"g_seCrash", &g_seCrash, 1},
    {"g_seLightning", &g_seLightning, 1},
    {"g_seSwing", &g_seSwing, 1},
    {"g_sePowerUp", &g_sePowerUp, 1},
    {"g_seHurt", &g_seHurt, 1},
    {"g_seBurn", g_seBurn, BurnSoundCount},
    {"g_seDeath", &g_seDeath, 1},
    {"g_seLaser", &g_seLaser, 1},
    {"g_bgmMain", &g_bgmMain, 1},
    {"g_bgmBoss", &g_bgmBoss, 1},
    {"g_voiceAttack", g_voiceAttack, VoiceAttackCount},
    {"g_voiceDamage", g_voiceDamage, VoiceDamageCount},
    {"g_voiceLose", g_voiceLose, VoiceLoseCount},
};

}  // namespace

int main() {
    struct stat st;
    if (stat("material", &st) != 0 || !S_ISDIR(st.st_mode)) {
        std::printf("SKIP: no material in this folder\n");
        return 77;
    }
    ChangeWindowMode(1);
    if (KitInit() < 0) return 1;
    LoadGraphics();
    LoadSounds();
    int failed = 0;
    for (const HandleSet& set : g_sets) {
        for (int k = 0; k < set.count; ++k) {
            if (set.handles[k] == -1) {
                std::printf("FAIL: %s[%d] did not load\n", set.name, k);
                ++failed;
            }
        }
    }
    KitShutdown();
    if (failed == 0) std::printf("every picture and sound loaded\n");
    return failed == 0 ? 0 : 1;
}
