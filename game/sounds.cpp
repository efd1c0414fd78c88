#include "game/sounds.h"

#include "kit/kit.h"

int32_t g_seCrash;
int32_t g_seLightning;
int32_t g_seSwing;
int32_t g_sePowerUp;
int32_t g_seHurt;
int32_t g_seBurn[BurnSoundCount];
int32_t g_seDeath;
int32_t g_seLaser;
int32_t g_bgmMain;
int32_t g_bgmBoss;
int32_t g_voiceAttack[VoiceAttackCount];
int32_t g_voiceDamage[VoiceDamageCount];
int32_t g_voiceLose[VoiceLoseCount];

namespace {

// Up to three plays of one sound overlap; a further play restarts the oldest.
constexpr int SoundBufferCount = 3;
constexpr int NoUnionHandle = -1;

struct SoundFile {
    const char* Path;
    int32_t* Handle;
};

constexpr int EffectCount = 12;
const SoundFile g_effectFiles[EffectCount] = {
    {"./material/se/crash17.wav", &g_seCrash},
    {"./material/se/vq2_lightning000.wav", &g_seLightning},
    {"./material/se/vq2_swing006.wav", &g_seSwing},
    {"./material/se/ぬべらん効果音素材集013回復・パワーアップ_パワーアップ熱血.wav", &g_sePowerUp},
    {"./material/se/ぬべらん効果音素材集024戦闘武器鈍器_棍棒(破砕).wav", &g_seHurt},
    {"./material/se/vq2_bom000.wav", &g_seBurn[0]},
    {"./material/se/vq2_bom001.wav", &g_seBurn[1]},
    {"./material/se/vq2_bom002.wav", &g_seBurn[2]},
    {"./material/se/vq2_bom004.wav", &g_seBurn[3]},
    {"./material/se/vq2_bom005.wav", &g_seBurn[4]},
    {"./material/se/ぬべらん効果音素材集035爆発_SF01.wav", &g_seDeath},
    {"./material/se/vq2_laser001.wav", &g_seLaser},
};

const char* const g_voiceAttackFiles[VoiceAttackCount] = {
    "./material/cv/attack/shozyo2-atare.wav",
    "./material/cv/attack/shozyo2-eiya.wav",
    "./material/cv/attack/shozyo2-ta.wav",
    "./material/cv/attack/shozyo2-torya.wav",
};
const char* const g_voiceDamageFiles[VoiceDamageCount] = {
    "./material/cv/damage/shozyo2-u.wav",
    "./material/cv/damage/shozyo2-itata.wav",
    "./material/cv/damage/shozyo2-ita.wav",
    "./material/cv/damage/shozyo2-himei1.wav",
};
const char* const g_voiceLoseFiles[VoiceLoseCount] = {
    "./material/cv/lose/shozyo2-tugihauma.wav",
    "./material/cv/lose/shozyo2-yarareta.wav",
};

int32_t Load(const char* path) { return LoadSound(path, SoundBufferCount, NoUnionHandle); }

}  // namespace

// No result is tested and no volume set: a sound that fails to load stays -1
// and the kit ignores every call on it.
void LoadSounds() {
    for (const SoundFile& effect : g_effectFiles) *effect.Handle = Load(effect.Path);
    g_bgmMain = Load("./material/bgm/Fairwind_loop.ogg");
    g_bgmBoss = Load("./material/bgm/vqmus03v-i.ogg");
    for (int i = 0; i < VoiceAttackCount; ++i) g_voiceAttack[i] = Load(g_voiceAttackFiles[i]);
    for (int i = 0; i < VoiceDamageCount; ++i) g_voiceDamage[i] = Load(g_voiceDamageFiles[i]);
    for (int i = 0; i < VoiceLoseCount; ++i) g_voiceLose[i] = Load(g_voiceLoseFiles[i]);
}
