// The mix: every play of every ready sound summed, from its samples or its
// stream's ring, into the limiter. It runs in the device callback under the
// audio lock, or in a test that renders it into a buffer.
#include <cstring>

#include "kit/sound_internal.h"

static std::atomic<long> s_underruns;

// A mono frame sounds on both channels alike.
static void AddFrame(int32_t* acc, const int16_t* s, int channels, int volume) {
    const int32_t left = s[0] * volume / KitFullVolume;
    acc[0] += left;
    acc[1] += channels == 1 ? left : s[1] * volume / KitFullVolume;
}

// Mixes one buffer's play; returns 1 when its ring wants refilling.
static int MixVoice(KitSoundEntry* sound, int buffer, int32_t* acc, int frames) {
    KitVoice* voice = &sound->voices[buffer];
    // A stream without a decoder holds the whole track in its head.
    KitStream* stream = sound->stream >= 0 ? &g_kitStreams[sound->stream] : nullptr;
    KitRing* ring = stream && stream->file ? &stream->rings[buffer] : nullptr;
    // The ring's frames, once the worker serves this play's request.
    int64_t read = 0, avail = 0;
    int served = ring && ring->served.load(std::memory_order_acquire) == ring->request;
    int ended = served && ring->ended.load(std::memory_order_acquire);
    if (served) {
        read = ring->read.load(std::memory_order_relaxed);
        avail = ring->written.load(std::memory_order_acquire) - read;
    }
    int64_t taken = 0;
    for (int i = 0; i < frames; i++) {
        if (voice->looped && voice->pos >= sound->loopEnd) voice->pos = sound->loopStart;
        if (voice->pos >= sound->frames) {
            voice->playing = 0;
            break;
        }
        if (!ring || (voice->head && voice->pos < sound->headFrames)) {
            AddFrame(acc + i * 2, sound->samples + voice->pos * sound->channels, sound->channels, sound->volume);
        } else {
            voice->head = 0;
            if (taken == avail) {
                // The track ended early (a damaged file); else the worker
                // fell behind: the play waits here, nothing is skipped.
                if (ended) voice->playing = 0;
                if (!ended) s_underruns.fetch_add(1, std::memory_order_relaxed);
                break;
            }
            AddFrame(acc + i * 2, ring->frames + ((read + taken) % KitRingFrames) * sound->channels, sound->channels,
                     sound->volume);
            taken++;
        }
        voice->pos++;
    }
    if (voice->playing && !voice->looped && voice->pos >= sound->frames) voice->playing = 0;
    if (taken > 0) ring->read.store(read + taken, std::memory_order_release);
    return ring && !ended && (avail - taken < KitRingFrames / 2 || !served);
}

void KitMixLocked(int16_t* out, int frames) {
    int32_t acc[KitMixChunkFrames * KitMixChannels];
    int wake = 0;
    while (frames > 0) {
        int chunk = frames < KitMixChunkFrames ? frames : KitMixChunkFrames;
        memset(acc, 0, sizeof(int32_t) * (size_t)chunk * KitMixChannels);
        for (int h = 0; h < KitMaxSounds; h++) {
            KitSoundEntry& sound = g_kitSounds[h];
            // A play asked for while decoding waits here at its first frame.
            if (!sound.used || KitSoundStateOf(h) != KitSoundReady) continue;
            for (int b = 0; b < sound.bufferCount; b++) {
                if (sound.voices[b].playing) wake |= MixVoice(&sound, b, acc, chunk);
            }
        }
        KitLimit(acc, out, chunk);
        out += chunk * KitMixChannels;
        frames -= chunk;
    }
    if (wake) KitWakeWorker();
}

void KitMixFrames(int16_t* out, int frames) {
    if (!out || frames <= 0) return;
    KitSoundLock();
    KitMixLocked(out, frames);
    KitSoundUnlock();
}

long KitMixUnderruns() { return s_underruns.load(std::memory_order_relaxed); }

void KitResetMix() {
    s_underruns.store(0);
    KitResetLimiter();
}
