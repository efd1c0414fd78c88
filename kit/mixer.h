// The kit's mixer as tests and benchmarks reach it: render the mix into a
// buffer without a sound card, look at the streams. Programs never include
// this.
#pragma once

#include <cstdint>

constexpr int KitMixRate = 44100;  // every sound is converted to this at load
constexpr int KitMixChannels = 2;
// The mix comes out this many frames after it is summed: the limiter looks
// that far ahead to turn the gain down before a frame that would clip.
constexpr int KitMixDelayFrames = 64;

// Mixes frames stereo frames of everything playing into out (2 * frames
// int16 samples) and advances the plays, exactly as the device callback does.
void KitMixFrames(int16_t* out, int frames);
// Stops or restarts the device callback, so a test alone drives the mix.
void KitMixerPauseDevice(int paused);
// Loop points of a loaded sound in frames at KitMixRate: the loop runs from
// *start to *end (exclusive); all 0 for a sound whose decode failed. Waits for
// the Ogg decodes first. -1 on an invalid handle.
int KitSoundLoop(int handle, int* start, int* end, int* frames);
// Channels a loaded sound keeps in memory: 1 for a mono source, else 2; 0
// for a sound whose decode failed. Waits for the Ogg decodes first. -1 on an
// invalid handle.
int KitSoundChannels(int handle);
// Ogg files decode on the kit's sound worker thread. Waits until every load
// queued so far has finished (lifting a hold first).
void KitWaitForSoundLoads();
// Non-zero keeps the worker from starting any further decode, of a load or
// of a stream, until released, so a test can act on a sound that is still
// decoding or let a stream run dry.
void KitHoldSoundLoads(int held);

// ---- Streamed tracks ----------------------------------------------------------------
// Times the mixer found a streamed play's frames not yet decoded (the play
// then waits); counted since the kit started.
long KitMixUnderruns();
// 1 for a sound whose track streams while it plays, else 0.
int KitSoundIsStreamed(int handle);
// Ogg tracks at the mix rate longer than this many frames, loaded from now
// on, keep only these first frames decoded and stream the rest (0: the
// default, one second, which the kit's start also restores).
void KitSetStreamHeadFrames(int frames);
// Waits for the loads, then until the worker has caught up with every play
// asked for and filled every stream's buffer (lifting a hold first).
void KitWaitForStreams();
