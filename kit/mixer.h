// The kit's mixer as tests reach it: render the mix into a buffer without a
// sound card. Programs never include this.
#pragma once

#include <cstdint>

constexpr int KitMixRate = 44100;  // every sound is converted to this at load
constexpr int KitMixChannels = 2;

// Mixes frames stereo frames of everything playing into out (2 * frames
// int16 samples) and advances the plays, exactly as the device callback does.
void KitMixFrames(int16_t* out, int frames);
// Stops or restarts the device callback, so a test alone drives the mix.
void KitMixerPauseDevice(int paused);
// Loop points of a loaded sound in frames at KitMixRate: the loop runs from
// *start to *end (exclusive); all 0 for a sound whose decode failed. Waits for
// the Ogg decodes first. -1 on an invalid handle.
int KitSoundLoop(int handle, int* start, int* end, int* frames);
// Ogg files decode on the kit's loader thread. Waits until every load queued so
// far has finished (lifting a hold first).
void KitWaitForSoundLoads();
// Non-zero keeps the loader from starting any further decode until released,
// so a test can act on a sound that is still decoding.
void KitHoldSoundLoads(int held);
