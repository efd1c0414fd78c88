// Every sound effect, music track and voice clip, loaded once at start-up.
#pragma once

#include <cstdint>

constexpr int BurnSoundCount = 5;  // E_BURN0..E_BURN4 of the enemy files
constexpr int VoiceAttackCount = 4;
constexpr int VoiceDamageCount = 4;
constexpr int VoiceLoseCount = 2;

extern int32_t g_seCrash;
extern int32_t g_seLightning;
extern int32_t g_seSwing;
extern int32_t g_sePowerUp;
extern int32_t g_seHurt;
extern int32_t g_seBurn[BurnSoundCount];
extern int32_t g_seDeath;
extern int32_t g_seLaser;
extern int32_t g_bgmMain;
extern int32_t g_bgmBoss;
extern int32_t g_voiceAttack[VoiceAttackCount];
extern int32_t g_voiceDamage[VoiceDamageCount];
extern int32_t g_voiceLose[VoiceLoseCount];

// Once, by InitGame, right after LoadGraphics.
void LoadSounds();
