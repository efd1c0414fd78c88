#include "game/sounds.h"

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

void LoadSounds() {}
