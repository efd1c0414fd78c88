// What the kit's sound files share. Not for programs: they include kit/kit.h
// only. Tests may include it to reach the limiter and the decoders, which
// work without a device.
//
// The files, one subject each:
//   sound.cpp          the public calls, the table of sounds, the loads, the device
//   sound_mix.cpp      the mix of the plays, as the device callback runs it
//   sound_limiter.cpp  the limiter the mix ends in
//   sound_decode.cpp   opening and decoding WAV and Ogg files at the mix rate
//   sound_stream.cpp   the streaming rings, filled by the worker
//   sound_worker.cpp   the worker thread: queued Ogg decodes, then the rings
//
// Sound: WAV through SDL, Ogg Vorbis through vorbisfile, at the mix rate;
// our own mixer runs in the SDL audio callback and ends in a limiter, so
// sounds that pile up are turned down for a moment instead of clipping.
// Playing allocates nothing and touches no file. A mono sound stays mono in
// memory, half the size, and is mixed into both channels.
//
// A WAV decodes inside LoadSound. An Ogg only has its headers read there; the
// sound worker thread decodes the files in load order, so the music does not
// hold up the start. A long Ogg track at the mix rate is decoded whole only
// for its first second (the head); the rest streams: the worker decodes ahead
// of each play into that buffer's ring while it sounds. A play from the top
// sounds from the head at once while the worker seeks to the frame after it.
//
// The loader writes a sound's data, then publishes it through the sound's
// state with release order; the mixer and the calls read the state with
// acquire order and touch the data only once it reads ready. A ring has one
// writer, the worker, and one reader, the mixer; see KitRing.
#pragma once

#include <SDL.h>
#include <vorbis/vorbisfile.h>

#include <atomic>
#include <cstdint>

#include "kit/mixer.h"

constexpr int KitMaxSounds = 512;
constexpr int KitMaxBuffers = 3;
constexpr int KitFullVolume = 255;
// Longer tracks are refused: ten minutes of stereo at the mix rate.
constexpr int64_t KitMaxFrames = (int64_t)KitMixRate * 600;
constexpr int KitMixChunkFrames = 1024;

// ---- Streamed tracks ----------------------------------------------------------------
// A second: long enough for the worker to seek and start filling a ring after
// a play from the top, even on a busy machine.
constexpr int KitDefaultHeadFrames = KitMixRate;
constexpr int KitMaxStreams = 8;  // further long tracks decode whole
constexpr int KitRingFrames = 32768;

// One buffer's frames after the head, in the order that buffer plays them:
// the worker writes them ahead of the play, looping where the play loops; the
// mixer reads them. A play from the top, or a resume that changes whether the
// play loops, is a new request: until the worker has served it (emptied the
// ring and started anew) the mixer leaves the ring alone. The main thread
// changes a request only under both the audio lock and g_kitRequestMutex, so
// it stays still while the mixer runs, and the worker reads it under the mutex.
struct KitRing {
    int16_t* frames;               // KitRingFrames frames of the sound's channels
    std::atomic<int64_t> written;  // frames written for the served request
    std::atomic<int64_t> read;     // of those, frames the mixer has taken
    std::atomic<int> served;       // the request the frames answer
    std::atomic<int> ended;        // nothing follows what is written
    // The request.
    int request;
    int64_t startPos;  // the frame the play goes on from
    int head;          // the play sounds the head up to its end first
    int looped;
    // The worker's own.
    int64_t nextPos;  // frame of the track to write next
    int looping;
};
struct KitStream {
    int used;
    OggVorbis_File* file;  // the worker's decoder, shared by the buffers
    int channels;
    int64_t decoderPos;  // where the decoder stands; -1 unknown
    KitRing rings[KitMaxBuffers];
};
extern KitStream g_kitStreams[KitMaxStreams];
extern SDL_mutex* g_kitRequestMutex;

// ---- Sounds (sound.cpp) ---------------------------------------------------------------
struct KitVoice {
    int playing;
    int looped;
    int head;     // still sounding the head after a play from the top
    int64_t pos;  // next frame to mix
};
struct KitSoundEntry {
    int used;
    int channels;        // of samples and of the stream's rings: 1, or 2 interleaved
    int16_t* samples;    // at KitMixRate: the head, or the whole sound
    int64_t headFrames;  // frames in samples
    int64_t frames;
    int64_t loopStart, loopEnd;
    int stream;  // index into g_kitStreams, -1 when decoded whole
    int volume;
    int bufferCount;
    int nextBuffer;
    int lastBuffer;
    KitVoice voices[KitMaxBuffers];
};
extern KitSoundEntry g_kitSounds[KitMaxSounds];

// samples, frames and the loop of a sound are read only once it is ready.
enum KitSoundState { KitSoundEmpty, KitSoundDecoding, KitSoundReady, KitSoundSilent };
extern std::atomic<int> g_kitSoundStates[KitMaxSounds];
inline int KitSoundStateOf(int handle) { return g_kitSoundStates[handle].load(std::memory_order_acquire); }

// An Ogg waiting for the loader: its headers are read, the file stays open.
struct KitOggLoad {
    int slot;
    OggVorbis_File* file;
    int64_t loopStart, loopLength;  // -1 where the comment is missing
};
// Fills the sound of a queued load and publishes it, ready or silent.
void KitFinishLoad(const KitOggLoad* load);

// The audio device's lock, which the mix runs under; nothing without a device.
void KitSoundLock();
void KitSoundUnlock();

// ---- The mix (sound_mix.cpp) ----------------------------------------------------------
// Mixes frames of everything playing into out; the caller holds the audio lock.
void KitMixLocked(int16_t* out, int frames);
// Back to the start: no underruns counted, the limiter at rest.
void KitResetMix();

// ---- The limiter (sound_limiter.cpp) --------------------------------------------------
void KitResetLimiter();
// Out (2 * frames int16) gets the stereo sums (2 * frames int32) of
// KitMixDelayFrames frames earlier, turned down where they would clip.
void KitLimit(const int32_t* sum, int16_t* out, int frames);

// ---- Decoding (sound_decode.cpp) ------------------------------------------------------
// Every sound file is opened here: KitIsOgg, KitReadWav and KitOpenOgg.
// 1 when the file begins as an Ogg stream does.
int KitIsOgg(const char* path);
// A WAV of any SDL format as 16-bit samples at the mix rate, mono kept mono;
// null when it does not read.
int16_t* KitReadWav(const char* path, int64_t* frames, int* channels);
// Reads the headers (and the loop comments into load), so that a file that is
// no Ogg Vorbis at all fails at once; the decode is left to the loader.
OggVorbis_File* KitOpenOgg(const char* path, KitOggLoad* load);
void KitCloseOgg(OggVorbis_File* file);
// A comment "NAME=digits" as a non-negative number, or -1.
int64_t KitCommentNumber(const vorbis_comment* comments, const char* name);
// Reads up to bytes of PCM at the decoder's position; 0 at the end and on
// anything wrong, a damaged page or a chained section in another format.
long KitReadPcm(OggVorbis_File* file, char* out, int64_t bytes, int channels, long rate);
// Decodes up to want frames from the decoder's position into samples at the
// mix rate, serving the streams between reads: a track at the mix rate as
// decoded, any other converted. Null when nothing decodes or the worker quits.
// *frames gets the frames at the mix rate, *decoded the frames read from the
// file, *channels those of the samples.
int16_t* KitDecodeOgg(OggVorbis_File* file, int64_t want, int64_t* frames, int64_t* decoded, int* channels);
// Loop points count source samples; honoured only inside the track, else the
// whole track loops. Sets the sound's loop from its frames.
void KitSetLoopPoints(KitSoundEntry* sound, int64_t loopStart, int64_t loopLength, int64_t sourceFrames,
                      int sourceRate);

// ---- Streaming (sound_stream.cpp) -----------------------------------------------------
// A stream with its rings for a long track, or -1 (it then decodes whole).
int KitNewStream(int bufferCount, int channels);
void KitFreeStreams();
// Main thread, under the audio lock: the buffer's play goes on from startPos.
void KitRequestStream(const KitSoundEntry* sound, int buffer, int64_t startPos, int head, int looped);
// The worker: takes up new requests and fills every ring.
void KitServeStreams();

// ---- The worker (sound_worker.cpp) ----------------------------------------------------
// Decodes queued Ogg files in load order and keeps the rings of streamed
// plays filled. It sleeps on wake, which loads, plays and the mixer (once a
// ring runs low) post.
struct KitSoundWorker {
    SDL_Thread* thread;
    SDL_mutex* mutex;
    SDL_cond* changed;  // a load finished
    SDL_sem* wake;
    KitOggLoad queue[KitMaxSounds];
    int head, count;
    int busy;     // a decode is under way
    int serving;  // the rings are being filled
    int held;     // tests: decode nothing until released
    std::atomic<int> quit;
};
extern KitSoundWorker g_kitWorker;

// 1 once the worker runs (it starts with the first Ogg).
int KitStartWorker();
// Cancels the decode under way and drops the queued ones, their sounds silent.
void KitStopWorker();
void KitWakeWorker();
// Hands the load to the worker; without a worker it is done here.
void KitQueueLoad(const KitOggLoad* load);
