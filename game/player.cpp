#include "game/player.h"

Player g_player;
uint8_t g_showHitCircles = 1;

void ReadPlayerInput(Player&) {}
void MovePlayer(Player&) {}
void MoveSpecialAttack(Player&) {}
void DrawPlayer(Player&) {}
void AddPlayerScore(Player&, int32_t) {}
