// The enemy data files from arbitrary bytes: the same input stands for all
// six files. When the reader accepts it, one formation or the boss (chosen
// by the input's bytes) is played from those values for a while, with the
// blade cutting and the special attack running, and the pool and group
// records must stay sound.
#include <sys/stat.h>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "game/blade.h"
#include "game/boss.h"
#include "game/bullets.h"
#include "game/enemies.h"
#include "game/formations.h"
#include "game/frame.h"
#include "game/init.h"
#include "game/player.h"
#include "game/title.h"
#include "input/padinput.h"
#include "tests/double/kit_double.h"
#include "tests/fuzz/fuzz_support.h"

namespace {

constexpr int FramesPerFormation = 60;

void CheckFinite(double v, const char* what) {
    if (!std::isfinite(v)) FuzzFail(what);
}

void CheckRecords() {
    int live = 0;
    for (int i = 0; i < BulletPoolSize; ++i) {
        const Bullet& b = g_bullets[i];
        if (b.State == BulletFree) continue;
        ++live;
        if (i >= g_bulletCount) FuzzFail("live bullet behind the count");
        CheckFinite(b.X, "bullet x not finite");
        CheckFinite(b.Y, "bullet y not finite");
    }
    if (live != g_bulletCount) FuzzFail("bullet count differs from the live bullets");
    int active = 0;
    for (int s = 0; s < GroupSlotCount; ++s) {
        const EnemyGroup& group = g_groups[s];
        if (!group.Active) continue;
        if (s != active++) FuzzFail("active group after a gap");
        int alive = 0;
        for (const Enemy& m : group.Members) {
            if (m.State == EnemyDead) continue;
            ++alive;
            CheckFinite(m.X, "enemy x not finite");
            CheckFinite(m.Y, "enemy y not finite");
        }
        if (alive != group.AliveCount) FuzzFail("group AliveCount differs from its members");
    }
    if (active != g_groupCount) FuzzFail("group count differs from the active slots");
    CheckFinite(g_player.X, "player x not finite");
    CheckFinite(g_player.Y, "player y not finite");
}

// The frame loop's body without its pacing.
void RunOneFrame() {
    UpdatePadInput();
    g_heldCopy = g_heldMask;
    switch (g_scene) {
    case SceneGameOver: break;
    case SceneTitle: break;
    case SceneCredits: break;
    case ScenePlay: RunPlayScene(); break;
    case SceneClear: break;
    }
}

// Keeps the player just below the first live enemy, turns the blade and now
// and then starts the special attack, so the data's radii, hit points and
// rewards all come into play.
void Steer(int frame) {
    for (int s = 0; s < g_groupCount; ++s) {
        for (const Enemy& m : g_groups[s].Members) {
            if (m.State != EnemyAlive && m.State != EnemyHit) continue;
            if (m.X > 0.0 && m.X < 640.0 && m.Y > 0.0 && m.Y < 440.0) {
                g_player.X = m.X;
                g_player.Y = m.Y + 40.0;
            }
            s = g_groupCount;
            break;
        }
    }
    std::memset(kd::g.keys, 0, sizeof kd::g.keys);
    kd::g.keys[frame % 20 < 10 ? KeyC : KeyX] = (frame % 10) == 0;
    kd::g.keys[KeyZ] = (frame % 30) == 0;
    g_player.Sp = PlayerSpMax;
}

void PlayFormation(int f) {
    StartNewGame();
    EnemyGroup& group = g_groups[0];
    group.Active = 1;
    if (f == BossType) {
        InitBoss(group);
    } else {
        g_formationInits[f](group);
    }
    g_groupCount = 1;
    for (int frame = 0; frame < FramesPerFormation && g_scene == ScenePlay; ++frame) {
        Steer(frame);
        RunOneFrame();
        CheckRecords();
    }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    FuzzMakeTempDir("enemies");
    FuzzEnterTempDir();
    if (mkdir("data", 0755) != 0 || mkdir("data/enemy", 0755) != 0) FuzzFail("cannot make data/enemy");
    FuzzLeaveTempDir();
    return 0;
}

static void RunInput(const uint8_t* data, size_t size) {
    char path[64];
    for (int n = 0; n < EnemyTypeCount; ++n) {
        std::snprintf(path, sizeof path, "data/enemy/enemy%d.txt", n);
        FuzzWriteFile(path, data, size);
    }
    kd::Reset();
    kd::g.recording = false;
    kd::g.recordDraws = false;
    if (!InitGame()) return;
    unsigned sum = 0;
    for (size_t i = 0; i < size; ++i) sum += data[i];
    PlayFormation(static_cast<int>(sum % EnemyTypeCount));
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzEnterTempDir();
    RunInput(data, size);
    FuzzLeaveTempDir();
    return 0;
}
