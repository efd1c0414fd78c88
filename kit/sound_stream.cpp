// Streaming: a long Ogg track keeps only its head decoded; each buffer's play
// has a ring the worker fills from the file ahead of the mixer. The rings are
// filled here, on the worker; the mixer reads them (sound_mix.cpp).
#include <cstdlib>

#include "kit/sound_internal.h"

KitStream g_kitStreams[KitMaxStreams];
SDL_mutex* g_kitRequestMutex;

void KitRequestStream(const KitSoundEntry* sound, int buffer, int64_t startPos, int head, int looped) {
    KitRing* ring = &g_kitStreams[sound->stream].rings[buffer];
    SDL_LockMutex(g_kitRequestMutex);
    ring->request++;
    ring->startPos = startPos;
    ring->head = head;
    ring->looped = looped;
    SDL_UnlockMutex(g_kitRequestMutex);
}

static void FreeStream(KitStream* stream) {
    KitCloseOgg(stream->file);
    stream->file = nullptr;
    for (KitRing& ring : stream->rings) {
        free(ring.frames);
        ring.frames = nullptr;
        ring.written.store(0, std::memory_order_relaxed);
        ring.read.store(0, std::memory_order_relaxed);
        ring.served.store(0, std::memory_order_relaxed);
        ring.ended.store(1, std::memory_order_relaxed);
        ring.request = 0;
    }
    stream->used = 0;
}

void KitFreeStreams() {
    for (KitStream& stream : g_kitStreams) FreeStream(&stream);
}

int KitNewStream(int bufferCount, int channels) {
    for (int i = 0; i < KitMaxStreams; i++) {
        KitStream* stream = &g_kitStreams[i];
        if (stream->used) continue;
        stream->used = 1;
        stream->decoderPos = -1;
        for (int b = 0; b < bufferCount; b++) {
            stream->rings[b].frames = (int16_t*)malloc(sizeof(int16_t) * channels * KitRingFrames);
            if (!stream->rings[b].frames) {
                FreeStream(stream);
                return -1;
            }
        }
        return i;
    }
    return -1;
}

// ---- The worker's side ------------------------------------------------------------------
static void EndRing(KitRing* ring) { ring->ended.store(1, std::memory_order_release); }

// Takes up a new request: an empty ring, written from the first frame after
// the head (a play from the top) or from where the play stands.
static void BeginRequest(const KitSoundEntry* sound, KitRing* ring, int request, int64_t startPos, int head,
                         int looped) {
    ring->ended.store(0, std::memory_order_relaxed);
    ring->read.store(0, std::memory_order_relaxed);
    ring->written.store(0, std::memory_order_relaxed);
    ring->nextPos = startPos;
    ring->looping = looped;
    if (head && startPos < sound->headFrames) {
        // A loop that lies within the head never leaves it.
        if (looped && sound->loopEnd <= sound->headFrames) ring->ended.store(1, std::memory_order_relaxed);
        ring->nextPos = sound->headFrames;
    }
    ring->served.store(request, std::memory_order_release);
}

// Writes frames into the ring until it is full or the play's end is reached.
// A loop's end is followed by its start, sample for sample; a file that reads
// no further than some point ends there (a looped play goes on from its loop
// start, if it has played anything since).
static void FillRing(const KitSoundEntry* sound, KitStream* stream, KitRing* ring) {
    const int64_t frameBytes = stream->channels * 2;
    long rate = ov_info(stream->file, -1)->rate;
    int64_t written = ring->written.load(std::memory_order_relaxed);
    int64_t sinceLoop = -1;  // frames written since the last jump to the loop start
    while (!g_kitWorker.quit.load(std::memory_order_relaxed) && !ring->ended.load(std::memory_order_relaxed)) {
        int64_t space = KitRingFrames - (written - ring->read.load(std::memory_order_acquire));
        if (space <= 0) return;
        const int64_t end = ring->looping ? sound->loopEnd : sound->frames;
        if (ring->nextPos >= end) {
            if (!ring->looping || sinceLoop == 0) return EndRing(ring);
            ring->nextPos = sound->loopStart;
            sinceLoop = 0;
        }
        if (stream->decoderPos != ring->nextPos) {
            stream->decoderPos = -1;
            if (ov_pcm_seek(stream->file, ring->nextPos) != 0) return EndRing(ring);
            stream->decoderPos = ring->nextPos;
        }
        int64_t want = end - ring->nextPos;
        const int64_t contiguous = KitRingFrames - written % KitRingFrames;
        if (want > space) want = space;
        if (want > contiguous) want = contiguous;
        int16_t* at = ring->frames + (written % KitRingFrames) * stream->channels;
        long n = KitReadPcm(stream->file, (char*)at, want * frameBytes, stream->channels, rate);
        const int64_t got = n / frameBytes;
        if (got <= 0) {
            // The file ends early, or is damaged here.
            stream->decoderPos = -1;
            if (!ring->looping || sinceLoop == 0) return EndRing(ring);
            ring->nextPos = end;
            continue;
        }
        written += got;
        ring->written.store(written, std::memory_order_release);
        ring->nextPos += got;
        stream->decoderPos += got;
        if (sinceLoop >= 0) sinceLoop += got;
    }
}

void KitServeStreams() {
    if (!g_kitWorker.thread) return;
    SDL_LockMutex(g_kitWorker.mutex);
    const int held = g_kitWorker.held;
    g_kitWorker.serving = !held;
    SDL_UnlockMutex(g_kitWorker.mutex);
    if (held) return;
    for (int h = 0; h < KitMaxSounds; h++) {
        // A slot being loaded is not ready: its fields are not read.
        if (KitSoundStateOf(h) != KitSoundReady) continue;
        const KitSoundEntry* sound = &g_kitSounds[h];
        KitStream* stream = sound->stream >= 0 ? &g_kitStreams[sound->stream] : nullptr;
        if (!stream || !stream->file) continue;
        for (int b = 0; b < sound->bufferCount; b++) {
            KitRing* ring = &stream->rings[b];
            SDL_LockMutex(g_kitRequestMutex);
            const int request = ring->request;
            const int64_t startPos = ring->startPos;
            const int head = ring->head, looped = ring->looped;
            SDL_UnlockMutex(g_kitRequestMutex);
            if (ring->served.load(std::memory_order_relaxed) != request)
                BeginRequest(sound, ring, request, startPos, head, looped);
            FillRing(sound, stream, ring);
        }
    }
    SDL_LockMutex(g_kitWorker.mutex);
    g_kitWorker.serving = 0;
    SDL_CondBroadcast(g_kitWorker.changed);
    SDL_UnlockMutex(g_kitWorker.mutex);
}

// ---- Waiting for the streams (tests) ----------------------------------------------------
// Every request served and every ring full or at its end.
static int StreamsSettled() {
    for (int h = 0; h < KitMaxSounds; h++) {
        const KitSoundEntry* sound = &g_kitSounds[h];
        if (!sound->used || sound->stream < 0 || KitSoundStateOf(h) != KitSoundReady) continue;
        const KitStream* stream = &g_kitStreams[sound->stream];
        for (int b = 0; stream->file && b < sound->bufferCount; b++) {
            const KitRing* ring = &stream->rings[b];
            if (ring->served.load(std::memory_order_acquire) != ring->request) return 0;
            if (ring->ended.load(std::memory_order_acquire)) continue;
            if (ring->written.load(std::memory_order_acquire) - ring->read.load() < KitRingFrames) return 0;
        }
    }
    return 1;
}

void KitWaitForStreams() {
    KitWaitForSoundLoads();
    if (!g_kitWorker.thread) return;
    while (!StreamsSettled()) {
        KitWakeWorker();
        SDL_Delay(1);
    }
}
