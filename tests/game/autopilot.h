// A plain computer player for the long scripted runs (the play-through and
// the soak): it finds the boss or the nearest enemy and steers the player
// toward it through the test double's keys, turning the blade as it goes.
#pragma once

struct Enemy;

// The boss while it lives, else nullptr.
const Enemy* FindBoss();
// The nearest enemy on the screen that the blade could still hurt.
const Enemy* FindPrey();
// Arrow keys toward (x, y); C pressed afresh whenever the blade rests.
void SteerToward(double x, double y);
// Beside and below the boss while it sweeps its lasers, on the side it comes
// from; under it otherwise; else under the nearest enemy.
void HuntStep();
