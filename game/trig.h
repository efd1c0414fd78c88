// The game's sine, cosine and arc tangent: the correctly rounded double of
// each, built from the plain IEEE operations alone, so that every CPU gives
// the same bits. The C library's functions pick their code by the CPU they
// run on and differ in the last bit now and then, which a bullet's velocity
// carries into the game's state.
#pragma once

// Special values as C's sin and cos give them: NaN for NaN and the
// infinities, -0 for sin(-0), 1 for cos(±0).
double GameSin(double x);
double GameCos(double x);
// Every special case as C's atan2 gives it: the signs of zeros and of y, the
// infinities, NaN.
double GameAtan2(double y, double x);
