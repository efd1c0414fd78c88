// What all enemies share: the six types read from the data files, the Enemy
// record, the three group slots and their passes (behaviour and removal,
// spawning, damage, drawing), and one enemy's damage, explosion and draw.
#pragma once

#include <cstdint>

enum EnemyState : int32_t {
    EnemyDead = 0,  // free member slot, or removed
    EnemyAlive = 1,
    EnemyHit = 2,        // shaking until the blade's damage is applied
    EnemyExploding = 3,  // killed; explosion animation running
};

enum EnemyMode : int32_t {
    ModeApproach = 0,
    ModeRetreat = 1,
    ModeLaser = 3,
};

struct Enemy {
    double Dir;    // swoop: -1 from the left, +1 from the right
    int32_t Kind;  // from the data file; kind 11 is never removed below
    double Hp;
    double MaxHp;
    double Power;  // copied into every bullet it fires
    double Defence;
    double X;  // centre
    double Y;
    double ShakeX;       // sideways draw offset of the hit shake
    double BaseX;        // wave column: the x it weaves about
    double BaseYOffset;  // swoop: height added to its path
    double ShakePhase;
    int32_t DamageStep;  // 0 while shaking, 1 when the damage is due
    double Vx;           // boss: laser sweep speed
    int* Graph;          // refers to its type's entry of g_enemyGraphs
    double BurstFrame;
    int32_t W;
    int32_t H;
    int32_t BurnSound;  // explosion sound handle
    int32_t State;      // EnemyState
    int32_t Mode;       // EnemyMode
    double HitX;
    double HitY;
    double HitR;
    double HitRSpecial;  // during the special attack
    double HitRNow;      // chosen as it is drawn, used by the next blade test
    double SpReward;
    int32_t Frame;  // behaviour calls toward the next shot
    int32_t BossTimer;
    int32_t SweepCount;
    double ShotIndex;
    int32_t ScoreValue;
    void (*Think)(Enemy& enemy);
    void (*Damage)(Enemy& enemy);
    void (*Draw)(const Enemy& enemy);
};

constexpr int EnemyTypeCount = 6;
constexpr int GroupMemberCount = 9;
constexpr int GroupSlotCount = 3;
constexpr int BossType = 5;
constexpr int32_t KindNeverRemoved = 11;

struct EnemyGroup {
    Enemy Members[GroupMemberCount];
    int32_t AliveCount;   // members not yet removed
    int32_t MemberCount;  // members the set-up filled
    int32_t Active;       // 1 while the slot holds a formation
};

extern Enemy (&g_enemyTypes)[EnemyTypeCount];
// Between passes the active slots are 0 .. g_groupCount - 1.
extern EnemyGroup (&g_groups)[GroupSlotCount];
extern int32_t& g_groupCount;

// Why the enemy data could not be read ("" while it could): the file, the
// line and the reason.
constexpr int EnemyDataErrorSize = 512;
extern char (&g_enemyDataError)[EnemyDataErrorSize];

// Reads ./data/enemy/enemy0.txt .. enemy5.txt into g_enemyTypes. On a
// missing or malformed file it writes the file, line and reason to stderr
// and to g_enemyDataError and returns false; the game must not start then.
bool LoadEnemyTypes();
// A new game's groups: every slot free, every member gone.
void ClearEnemyGroups();
void UpdateEnemyGroups();
void SpawnEnemyGroup();
void ApplyEnemyDamage();
// The draw pass over the groups with the update steps that sit between its
// draws: each enemy's hit radius, its draw (the Draw field; skipped when
// draws is false), its explosion's step, and the retiring of a group whose
// last explosion has ended.
void ShowEnemyGroups(bool draws);
void CompactEnemyGroups();
// One enemy with its hit circle and HP bar, and its explosion over them.
void DrawEnemy(const Enemy& enemy);
void DamageEnemy(Enemy& enemy);
