// Sound: the calls programs make, the table of sounds, the loads and the
// device. The other subjects of the kit's sound live in the files that
// kit/sound_internal.h lists.
#include <dlfcn.h>

#include <cstdlib>
#include <cstring>

#include "kit/kit_internal.h"
#include "kit/sound_internal.h"

// The table of sounds, indexed by handle; a slot is free while its used is 0, and its data is read
// by the mixer only once its state reads ready.
KitSoundEntry g_kitSounds[KitMaxSounds];
// Each slot's load state, stored with release order only after the slot's data is written, so an
// acquire load that reads ready also sees the data.
std::atomic<int> g_kitSoundStates[KitMaxSounds];
static SDL_AudioDeviceID s_device;
// Frames decoded up front for a streamed track; later loads use it, and KitSoundStop puts it back
// to the default.
static int s_headFrames = KitDefaultHeadFrames;

// Without a device no callback runs, so these do nothing.
void KitSoundLock() {
    if (s_device) SDL_LockAudioDevice(s_device);
}
void KitSoundUnlock() {
    if (s_device) SDL_UnlockAudioDevice(s_device);
}

static KitSoundEntry* FindSound(int handle) {
    // Null before the kit runs, for a handle outside the table or an unused slot; the state is not
    // checked, so a sound still decoding is found.
    if (!g_kit.running || handle < 0 || handle >= KitMaxSounds || !g_kitSounds[handle].used) return nullptr;
    return &g_kitSounds[handle];
}

// ---- Loading ------------------------------------------------------------------------
static int FreeSlot() {
    // The lowest free slot, or -1 once all KitMaxSounds slots are used.
    for (int i = 0; i < KitMaxSounds; i++) {
        if (!g_kitSounds[i].used) return i;
    }
    return -1;
}

// Returns the slot as the handle, or -1; the third argument is ignored.
int LoadSound(const char* path, int bufferCount, int /*unionHandle*/) {
    if (!g_kit.running || !path) return -1;
    int slot = FreeSlot();
    if (slot < 0) return -1;
    KitSoundEntry sound = {};
    sound.used = 1;
    sound.stream = -1;
    sound.volume = KitFullVolume;
    // Clamped to 1..KitMaxBuffers: 0 gives 1, 5 gives 3.
    sound.bufferCount = bufferCount < 1 ? 1 : (bufferCount > KitMaxBuffers ? KitMaxBuffers : bufferCount);
    sound.lastBuffer = -1;
    KitOggLoad load = {slot, nullptr, -1, -1};
    int state = KitSoundReady;
    if (KitIsOgg(path)) {
        load.file = KitOpenOgg(path, &load);
        // Nothing is written to the table yet, so a failed open leaves the slot free.
        if (!load.file) return -1;
        state = KitSoundDecoding;
        KitStartWorker();
        const int64_t total = ov_pcm_total(load.file, -1);
        const vorbis_info* info = ov_info(load.file, -1);
        // A track streams only with a running worker, at the mix rate, longer than the head and no
        // longer than KitMaxFrames; when KitNewStream returns -1 the track decodes whole.
        if (g_kitWorker.thread && info->rate == KitMixRate && total > s_headFrames && total <= KitMaxFrames) {
            sound.stream = KitNewStream(sound.bufferCount, info->channels);
            sound.headFrames = s_headFrames;
        }
    } else {
        // A WAV is read and converted here, so it is ready at once.
        sound.samples = KitReadWav(path, &sound.frames, &sound.channels);
        if (!sound.samples) return -1;
        sound.headFrames = sound.frames;
        // With no loop comments, the loop spans the whole sound.
        KitSetLoopPoints(&sound, -1, -1, sound.frames, KitMixRate);
    }
    // The entry is copied under the audio lock so the callback never mixes a half-written entry.
    KitSoundLock();
    g_kitSounds[slot] = sound;
    g_kitSoundStates[slot].store(state, std::memory_order_release);
    KitSoundUnlock();
    // Queued only after the slot holds the entry, since the finish writes into g_kitSounds[slot].
    if (load.file) KitQueueLoad(&load);
    return slot;
}

// A track at the mix rate is taken as decoded (the head alone when it
// streams), any other converted whole.
void KitFinishLoad(const KitOggLoad* load) {
    KitSoundEntry* sound = &g_kitSounds[load->slot];
    KitStream* stream = sound->stream >= 0 ? &g_kitStreams[sound->stream] : nullptr;
    vorbis_info* info = ov_info(load->file, -1);
    const int channels = info->channels;
    const int rate = (int)info->rate;
    const int64_t total = ov_pcm_total(load->file, -1);
    // A streamed track decodes only its head; any other decodes its whole length.
    const int64_t want = stream ? sound->headFrames : total;
    int64_t frames = 0, got = 0;
    int samplesChannels = channels;
    int16_t* samples = KitDecodeOgg(load->file, want, &frames, &got, &samplesChannels);
    // Decoded whole, the head is every frame, so the mix reads samples throughout.
    if (!stream) sound->headFrames = frames;
    // A short count means the track ended inside its head; the file is closed, the stream gets no
    // decoder, and the mixer then plays the head as the whole track.
    if (stream && samples && got == want) {
        // The rest streams; the decoder stands right after the head.
        stream->file = load->file;
        stream->channels = channels;
        stream->decoderPos = got;
        // The sound's length is the whole track, the rest coming through the rings.
        frames = total;
    } else {
        // Decoded whole, or a track that ends within its head: nothing
        // streams, and every frame lies before the head's end.
        KitCloseOgg(load->file);
    }
    // The file is already closed; a failed decode leaves the sound silent, with no samples.
    if (!samples) {
        g_kitSoundStates[load->slot].store(KitSoundSilent, std::memory_order_release);
        return;
    }
    sound->samples = samples;
    sound->channels = samplesChannels;
    sound->frames = frames;
    // Loop points count source frames: at the mix rate the whole track, else the frames decoded at
    // the source rate, which KitSetLoopPoints scales to the mix rate.
    KitSetLoopPoints(sound, load->loopStart, load->loopLength, rate == KitMixRate ? frames : got, rate);
    // Published last, so the mixer sees samples, frames and loop together.
    g_kitSoundStates[load->slot].store(KitSoundReady, std::memory_order_release);
}

// ---- The calls ----------------------------------------------------------------------
int PlaySound(int handle, int playType, int fromTop) {
    KitSoundEntry* sound = FindSound(handle);
    if (!sound || (playType != KitPlayBack && playType != KitPlayLoop)) return -1;
    // A failed sound reports success and plays nothing; a decoding one gets its voice set and the
    // mixer holds it until ready.
    if (KitSoundStateOf(handle) == KitSoundSilent) return 0;
    const int looped = playType == KitPlayLoop;
    KitSoundLock();
    KitVoice* voice;
    // Resuming needs fromTop 0 and an earlier play; otherwise the next buffer starts from the top.
    if (!fromTop && sound->lastBuffer >= 0) {
        // Go on where the last play stopped; a stream that loops otherwise
        // than asked is written anew from there.
        voice = &sound->voices[sound->lastBuffer];
        if (sound->stream >= 0 && voice->looped != looped) {
            // The voice keeps sounding the head only if its position is still inside it.
            voice->head = voice->head && voice->pos < sound->headFrames;
            KitRequestStream(sound, sound->lastBuffer, voice->pos, voice->head, looped);
        }
    } else {
        // Buffers are taken in turn: with three, plays use 0, 1, 2, then 0 again, restarting that
        // voice.
        sound->lastBuffer = sound->nextBuffer;
        sound->nextBuffer = (sound->nextBuffer + 1) % sound->bufferCount;
        voice = &sound->voices[sound->lastBuffer];
        voice->pos = 0;
        voice->head = 1;
        if (sound->stream >= 0) KitRequestStream(sound, sound->lastBuffer, 0, 1, looped);
    }
    voice->looped = looped;
    voice->playing = 1;
    KitSoundUnlock();
    // The worker is woken after the lock is released.
    if (sound->stream >= 0) KitWakeWorker();
    return 0;
}

int StopSound(int handle) {
    KitSoundEntry* sound = FindSound(handle);
    if (!sound) return -1;
    KitSoundLock();
    // Positions are kept, so a later play with fromTop 0 goes on from there.
    for (KitVoice& voice : sound->voices) voice.playing = 0;
    KitSoundUnlock();
    return 0;
}

int SetSoundVolume(int volume, int handle) {
    KitSoundEntry* sound = FindSound(handle);
    if (!sound) return -1;
    KitSoundLock();
    // Clamped to 0..KitFullVolume: 300 gives 255.
    sound->volume = volume < 0 ? 0 : (volume > KitFullVolume ? KitFullVolume : volume);
    KitSoundUnlock();
    return 0;
}

// A play asked for while the file decodes counts as playing: it will sound.
int IsSoundPlaying(int handle) {
    KitSoundEntry* sound = FindSound(handle);
    if (!sound) return -1;
    // A failed sound is never playing; a decoding one counts its asked-for plays.
    if (KitSoundStateOf(handle) == KitSoundSilent) return 0;
    KitSoundLock();
    int playing = 0;
    for (const KitVoice& voice : sound->voices) playing |= voice.playing;
    KitSoundUnlock();
    return playing;
}

// ---- What tests and benchmarks look at ----------------------------------------------
void KitMixerPauseDevice(int paused) {
    if (s_device) SDL_PauseAudioDevice(s_device, paused ? 1 : 0);
}

// Waits for every queued load so the state is final; a sound that is not ready reports zeros.
int KitSoundLoop(int handle, int* start, int* end, int* frames) {
    if (!FindSound(handle)) return -1;
    KitWaitForSoundLoads();
    const KitSoundEntry* sound = &g_kitSounds[handle];
    int ready = KitSoundStateOf(handle) == KitSoundReady;
    *start = ready ? (int)sound->loopStart : 0;
    *end = ready ? (int)sound->loopEnd : 0;
    *frames = ready ? (int)sound->frames : 0;
    return 0;
}

// True from LoadSound on, since the stream index is set there.
int KitSoundIsStreamed(int handle) { return FindSound(handle) && g_kitSounds[handle].stream >= 0; }

int KitSoundChannels(int handle) {
    if (!FindSound(handle)) return -1;
    KitWaitForSoundLoads();
    return KitSoundStateOf(handle) == KitSoundReady ? g_kitSounds[handle].channels : 0;
}

// Zero or less restores the default; only later loads use it.
void KitSetStreamHeadFrames(int frames) { s_headFrames = frames > 0 ? frames : KitDefaultHeadFrames; }

// ---- The device ---------------------------------------------------------------------
typedef void (*AlsaErrorHandler)(const char* file, int line, const char* function, int err, const char* fmt, ...);
// Swallows every ALSA message handed to it.
static void QuietAlsa(const char*, int, const char*, int, const char*, ...) {}

// ALSA reports a missing card in eight lines of its own; while the device
// opens they are kept back, and one line of ours says what it means.
static SDL_AudioDeviceID OpenDevice(SDL_AudioSpec* want) {
    void* alsa = nullptr;
    int (*setHandler)(AlsaErrorHandler) = nullptr;
    const char* driver = SDL_GetCurrentAudioDriver();
    // RTLD_NOLOAD only returns a handle when the library is already loaded, so nothing new is
    // loaded; dlclose drops just that extra reference.
    if (driver && strcmp(driver, "alsa") == 0) alsa = dlopen("libasound.so.2", RTLD_LAZY | RTLD_NOLOAD);
    if (alsa) setHandler = (int (*)(AlsaErrorHandler))dlsym(alsa, "snd_lib_error_set_handler");
    if (setHandler) setHandler(QuietAlsa);
    SDL_AudioSpec have;
    // No changes are allowed, so SDL converts to the asked-for format and have goes unused.
    SDL_AudioDeviceID device = SDL_OpenAudioDevice(nullptr, 0, want, &have, 0);
    // Null is passed once the device is open, so messages are kept back only during the open.
    if (setHandler) setHandler(nullptr);
    if (alsa) dlclose(alsa);
    return device;
}

static void SDLCALL AudioCallback(void*, Uint8* stream, int len) {
    // Bytes to frames: 4096 bytes of stereo 16-bit give 1024 frames.
    KitMixLocked((int16_t*)stream, len / (int)(sizeof(int16_t) * KitMixChannels));
}

static void NoDevice() { KitPrintError("no sound device, playing silent (%s)", SDL_GetError()); }

void KitSoundStart() {
    KitResetMix();
    // s_device stays 0, so locks and pauses do nothing and the mix never runs.
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return NoDevice();  // silent, all else works
    SDL_AudioSpec want = {};
    want.freq = KitMixRate;
    want.format = AUDIO_S16SYS;
    want.channels = KitMixChannels;
    want.samples = KitMixChunkFrames;
    want.callback = AudioCallback;
    s_device = OpenDevice(&want);
    if (!s_device) {
        NoDevice();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return;
    }
    // The device opens paused; unpausing starts the callback.
    SDL_PauseAudioDevice(s_device, 0);
}

// The device closes first so the callback stops before the worker, streams and samples go.
void KitSoundStop() {
    if (s_device) {
        SDL_CloseAudioDevice(s_device);
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
    }
    s_device = 0;
    KitStopWorker();
    KitFreeStreams();
    for (int i = 0; i < KitMaxSounds; i++) {
        free(g_kitSounds[i].samples);
        g_kitSounds[i] = KitSoundEntry{};
        // Relaxed order will do here: the callback and the worker have stopped by now.
        g_kitSoundStates[i].store(KitSoundEmpty, std::memory_order_relaxed);
    }
    s_headFrames = KitDefaultHeadFrames;
    KitResetMix();
}
