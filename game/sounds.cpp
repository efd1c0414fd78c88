#include "game/sounds.h"

#include <cstddef>
#include <iterator>

#include "assets/asset_list.h"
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

#define SOUND_FILE(id, handle, path) {path, &handle},
const SoundFile g_effectFiles[] = {KORVEL_EFFECTS(SOUND_FILE)};
const SoundFile g_musicFiles[] = {KORVEL_MUSIC(SOUND_FILE)};
const SoundFile g_voiceFiles[] = {KORVEL_VOICES(SOUND_FILE)};
#undef SOUND_FILE
static_assert(std::size(g_voiceFiles) == VoiceAttackCount + VoiceDamageCount + VoiceLoseCount,
              "every voice handle has one file");

void LoadAll(const SoundFile* files, size_t count) {
    for (size_t k = 0; k < count; ++k) *files[k].Handle = LoadSound(files[k].Path, SoundBufferCount, NoUnionHandle);
}

}  // namespace

// No result is tested and no volume set: a sound that fails to load stays -1
// and the kit ignores every call on it.
void LoadSounds() {
    LoadAll(g_effectFiles, std::size(g_effectFiles));
    LoadAll(g_musicFiles, std::size(g_musicFiles));
    LoadAll(g_voiceFiles, std::size(g_voiceFiles));
}
