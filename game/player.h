// The player: its record with the hold counters the scenes share, its input,
// eight-way movement, the special attack's flight, and its draw with the HP
// bar, SP figures, dying burst, hit circle, score and play time.
#pragma once

#include <cstdint>

#include "kit/kit.h"

enum PlayerState : int32_t {
    PlayerDead = 0,
    PlayerNormal = 1,
    PlayerHitShake = 2,
    PlayerDying = 3,
};

enum SpecialPhase : int32_t {
    SpecialNone = 0,
    SpecialRising = 1,
    SpecialDiving = 2,
    SpecialReturn = 3,
};

struct Player {
    double Hp;
    double MaxHp;
    double Sp;  // 0..500
    double Attack;
    double Defence;
    double X;  // centre
    double Y;
    double ShakeX;
    double ShakePhase;
    double Vx;
    double Vy;
    int32_t* Graph;  // refers to g_playerGraph
    int32_t W;
    int32_t H;
    // The controls as the scene of this frame read them. The hold counters
    // below are shared by every scene on purpose: the title counts its decide
    // in SpecialCount and its cursor in MoveUp and MoveDown, the end scenes
    // their decide in SpecialCount and the back control in BackCount, and
    // what one scene leaves in them is where the next starts counting.
    uint8_t Keys[KitKeyCount];  // keyboard state by scan code
    int32_t PadMask;            // first joypad's bits of this frame
    int32_t BladeLeftCount;
    int32_t BladeRightCount;
    int32_t SpecialCount;
    int32_t MoveUp;     // -1 while up is held (title: frames held)
    int32_t MoveDown;   // 1 while down is held (title: frames held)
    int32_t MoveLeft;   // -1 while left is held
    int32_t MoveRight;  // 1 while right is held
    int32_t BackCount;
    int32_t F2Count;
    int32_t State;    // PlayerState
    int32_t Special;  // SpecialPhase
    double HitX;
    double HitY;
    double HitR;
    double BurstFrame;  // 0..5 in steps of 0.25
    int32_t Score;
    double ElapsedFrames;
    void (*Input)(Player& player);
    void (*Move)(Player& player);
    void (*SpecialMove)(Player& player);
    void (*Draw)(const Player& player);
};

constexpr double PlayerMaxHp = 255.0;  // HP at a new game, and its cap
constexpr double PlayerSpMax = 500.0;
constexpr double SpecialAttackCost = 100.0;

extern Player& g_player;
extern uint8_t& g_showHitCircles;  // 1 at start; F2 toggles it

// A new game's player: in the middle of the start row, HP full, 250 SP, its
// score and time at 0. The blade controls count as held already, so that one
// still held from the title does not turn the blade in the first frame.
void StartPlayer(Player& player);
void ReadPlayerInput(Player& player);
void MovePlayer(Player& player);
void MoveSpecialAttack(Player& player);
// The character with its HP bar and SP figures, and the dying burst over
// them; nothing at all once the player is dead.
void DrawPlayer(const Player& player);
// The player's part of a frame's draws, with the update steps that sit
// between them: the character (the Draw field), the burst's step (its last
// ends the game), the play time counted, then the hit circle, the score and
// the time. With draws false, the updates alone.
void ShowPlayer(Player& player, bool draws);

// A counter that grows by one a frame: it stops at the int32 limit (some 414
// days on) rather than overflow.
int32_t CountUp(int32_t counter);
// A hold counter one frame on: CountUp while held, 0 once released. The
// action of a press runs when it has just become 1.
int32_t CountHold(int32_t counter, bool held);

// A random one of the four attack voices (callers test g_voiceOn).
void PlayRandomAttackVoice();

// The score (top left) and play time (under it) as digit tiles; the
// game-over screen draws them the same way.
void DrawScoreDisplay(int32_t score);
void DrawTimeDisplay(double elapsedFrames);

// Adds a kill's score; the score saturates at the largest int32 rather than
// wrapping negative.
void AddPlayerScore(Player& player, int32_t amount);
// Adds SP: every gain is capped at PlayerSpMax right after it.
void AddPlayerSp(Player& player, double amount);
