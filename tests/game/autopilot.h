// A plain computer player for the long scripted runs (the play-through and
// the soak): it finds the boss or an enemy and steers the player toward it
// through the test double's keys, turning the blade as it goes, and fires the
// special attack at what the blade cannot reach.
#pragma once

struct Enemy;

// The boss while it lives, else nullptr.
const Enemy* FindBoss();
// A chaser while it lives, else nullptr.
const Enemy* FindChaser();
// The nearest enemy on the screen that the blade could still hurt.
const Enemy* FindPrey();
// Arrow keys toward (x, y); C pressed afresh whenever the blade rests.
void SteerToward(double x, double y);
// One frame of the computer player: under a chaser on the bottom row,
// beside and below the boss while it sweeps its lasers, under it otherwise,
// else under the nearest enemy; X pressed afresh when the special attack
// would fly through the one it hunts.
void HuntStep();
