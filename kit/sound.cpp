// Sound: WAV through SDL, Ogg Vorbis through vorbisfile, each decoded and
// converted once to the mix format; our own mixer runs in the SDL audio
// callback. Playing allocates nothing and touches no file.
//
// A WAV decodes inside LoadSound. An Ogg only has its headers read there; one
// loader thread decodes the files in load order, so the music does not hold
// up the start. The loader writes a sound's data, then publishes it through
// the sound's state with release order; the mixer and the calls read the
// state with acquire order and touch the data only once it reads ready.
#include <vorbis/vorbisfile.h>

#include <strings.h>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "kit/kit_internal.h"
#include "kit/mixer.h"

constexpr int MaxSounds = 512;
constexpr int MaxBuffers = 3;
constexpr int FullVolume = 255;
// Longer tracks are refused: ten minutes of stereo at the mix rate.
constexpr int64_t MaxFrames = (int64_t)KitMixRate * 600;
constexpr int OggReadBytes = 65536;

struct Voice {
    int playing;
    int looped;
    int64_t pos;  // next frame to mix
};
struct Sound {
    int used;
    int16_t* samples;  // interleaved stereo at KitMixRate
    int64_t frames;
    int64_t loopStart, loopEnd;
    int volume;
    int bufferCount;
    int nextBuffer;
    int lastBuffer;
    Voice voices[MaxBuffers];
};
static Sound s_sounds[MaxSounds];
static SDL_AudioDeviceID s_device;

// samples, frames and the loop of a sound are read only once it is ready.
enum SoundState { SoundEmpty, SoundDecoding, SoundReady, SoundSilent };
static std::atomic<int> s_state[MaxSounds];

// An Ogg waiting for the loader: its headers are read, the file stays open.
struct OggLoad {
    int slot;
    OggVorbis_File* file;
    int64_t loopStart, loopLength;  // -1 where the comment is missing
};
struct Loader {
    SDL_Thread* thread;
    SDL_mutex* mutex;
    SDL_cond* changed;  // work queued, work done, hold lifted or quit
    OggLoad queue[MaxSounds];
    int head, count;
    int busy;  // a decode is under way
    int held;  // tests: decode nothing until released
    std::atomic<int> quit;
};
static Loader s_loader;

static void Lock() {
    if (s_device) SDL_LockAudioDevice(s_device);
}
static void Unlock() {
    if (s_device) SDL_UnlockAudioDevice(s_device);
}

static Sound* FindSound(int handle) {
    if (!g_kit.running || handle < 0 || handle >= MaxSounds || !s_sounds[handle].used) return nullptr;
    return &s_sounds[handle];
}

static int StateOf(int handle) { return s_state[handle].load(std::memory_order_acquire); }

// ---- The mix ------------------------------------------------------------------------
static void MixVoice(const Sound* sound, Voice* voice, int32_t* acc, int frames) {
    for (int i = 0; i < frames && voice->playing; i++) {
        if (voice->looped && voice->pos >= sound->loopEnd) voice->pos = sound->loopStart;
        if (voice->pos >= sound->frames) {
            voice->playing = 0;
            break;
        }
        const int16_t* s = sound->samples + voice->pos * 2;
        acc[i * 2] += s[0] * sound->volume / FullVolume;
        acc[i * 2 + 1] += s[1] * sound->volume / FullVolume;
        voice->pos++;
    }
    if (voice->playing && !voice->looped && voice->pos >= sound->frames) voice->playing = 0;
}

static void MixLocked(int16_t* out, int frames) {
    int32_t acc[1024 * KitMixChannels];
    while (frames > 0) {
        int chunk = frames < 1024 ? frames : 1024;
        memset(acc, 0, sizeof(int32_t) * (size_t)chunk * KitMixChannels);
        for (int h = 0; h < MaxSounds; h++) {
            Sound& sound = s_sounds[h];
            // A play asked for while decoding waits here at its first frame.
            if (!sound.used || StateOf(h) != SoundReady) continue;
            for (int b = 0; b < sound.bufferCount; b++) {
                if (sound.voices[b].playing) MixVoice(&sound, &sound.voices[b], acc, chunk);
            }
        }
        for (int i = 0; i < chunk * KitMixChannels; i++) {
            int32_t v = acc[i];
            out[i] = (int16_t)(v > 32767 ? 32767 : (v < -32768 ? -32768 : v));
        }
        out += chunk * KitMixChannels;
        frames -= chunk;
    }
}

static void SDLCALL AudioCallback(void*, Uint8* stream, int len) {
    MixLocked((int16_t*)stream, len / (int)(sizeof(int16_t) * KitMixChannels));
}

void KitMixFrames(int16_t* out, int frames) {
    if (!out || frames <= 0) return;
    Lock();
    MixLocked(out, frames);
    Unlock();
}

void KitMixerPauseDevice(int paused) {
    if (s_device) SDL_PauseAudioDevice(s_device, paused ? 1 : 0);
}

int KitSoundLoop(int handle, int* start, int* end, int* frames) {
    if (!FindSound(handle)) return -1;
    KitWaitForSoundLoads();
    const Sound* sound = &s_sounds[handle];
    int ready = StateOf(handle) == SoundReady;
    *start = ready ? (int)sound->loopStart : 0;
    *end = ready ? (int)sound->loopEnd : 0;
    *frames = ready ? (int)sound->frames : 0;
    return 0;
}

// ---- Loading ------------------------------------------------------------------------
// Converts PCM of any SDL format into the mix format; takes ownership of data.
static int16_t* ConvertToMix(Uint8* data, int64_t bytes, SDL_AudioFormat format, int channels, int rate,
                             int64_t* outFrames, void (*freeData)(void*)) {
    SDL_AudioCVT cvt;
    if (bytes <= 0 || bytes > INT32_MAX / 16 ||
        SDL_BuildAudioCVT(&cvt, format, (Uint8)channels, rate, AUDIO_S16SYS, KitMixChannels, KitMixRate) < 0) {
        freeData(data);
        return nullptr;
    }
    cvt.len = (int)bytes;
    cvt.buf = (Uint8*)malloc((size_t)bytes * (size_t)(cvt.len_mult > 0 ? cvt.len_mult : 1));
    if (!cvt.buf) {
        freeData(data);
        return nullptr;
    }
    memcpy(cvt.buf, data, (size_t)bytes);
    freeData(data);
    if (cvt.needed && SDL_ConvertAudio(&cvt) != 0) {
        free(cvt.buf);
        return nullptr;
    }
    int len = cvt.needed ? cvt.len_cvt : cvt.len;
    *outFrames = len / (int)(sizeof(int16_t) * KitMixChannels);
    if (*outFrames <= 0 || *outFrames > MaxFrames) {
        free(cvt.buf);
        return nullptr;
    }
    return (int16_t*)cvt.buf;
}

static void FreeWav(void* p) { SDL_FreeWAV((Uint8*)p); }

static int16_t* ReadWav(const char* path, int64_t* frames) {
    SDL_AudioSpec spec;
    Uint8* data = nullptr;
    Uint32 bytes = 0;
    if (!SDL_LoadWAV(path, &spec, &data, &bytes)) return nullptr;
    return ConvertToMix(data, bytes, spec.format, spec.channels, spec.freq, frames, FreeWav);
}

// Loop points count source samples; honoured only inside the track, else the
// whole track loops.
static void SetLoopPoints(Sound* sound, int64_t loopStart, int64_t loopLength, int64_t sourceFrames, int sourceRate) {
    sound->loopStart = 0;
    sound->loopEnd = sound->frames;
    if (loopStart < 0 || loopStart >= sourceFrames) return;
    if (loopLength < 0) loopLength = sourceFrames - loopStart;
    if (loopLength <= 0 || loopStart + loopLength > sourceFrames) return;
    int64_t start = loopStart * KitMixRate / sourceRate;
    int64_t end = (loopStart + loopLength) * KitMixRate / sourceRate;
    if (end > sound->frames) end = sound->frames;
    if (start >= end) return;
    sound->loopStart = start;
    sound->loopEnd = end;
}

// A comment "NAME=digits" as a non-negative number, or -1.
static int64_t CommentNumber(const vorbis_comment* comments, const char* name) {
    size_t nameLen = strlen(name);
    for (int i = 0; comments && i < comments->comments; i++) {
        const char* c = comments->user_comments[i];
        if (!c || (size_t)comments->comment_lengths[i] <= nameLen) continue;
        if (strncasecmp(c, name, nameLen) != 0) continue;
        int64_t v = 0;
        const char* p = c + nameLen;
        if (*p < '0' || *p > '9') return -1;
        for (; *p >= '0' && *p <= '9'; p++) {
            v = v * 10 + (*p - '0');
            if (v > MaxFrames * 8) return -1;
        }
        return *p == '\0' ? v : -1;
    }
    return -1;
}

static void CloseOgg(OggVorbis_File* file) {
    if (!file) return;
    ov_clear(file);
    free(file);
}

// Reads the headers, so that a file that is no Ogg Vorbis at all fails at
// once; the decode is left to the loader.
static OggVorbis_File* OpenOgg(const char* path, OggLoad* load) {
    OggVorbis_File* file = (OggVorbis_File*)malloc(sizeof(OggVorbis_File));
    if (!file) return nullptr;
    if (ov_fopen(path, file) != 0) {
        free(file);
        return nullptr;
    }
    vorbis_info* info = ov_info(file, -1);
    int64_t total = ov_pcm_total(file, -1);
    if (!info || info->channels < 1 || info->channels > 2 || info->rate <= 0 || total <= 0 || total > MaxFrames * 2) {
        CloseOgg(file);
        return nullptr;
    }
    load->loopStart = CommentNumber(ov_comment(file, -1), "LOOPSTART=");
    load->loopLength = CommentNumber(ov_comment(file, -1), "LOOPLENGTH=");
    return file;
}

// Decodes the whole file and closes it; stops early, failing, on shut-down.
static int16_t* DecodeOgg(OggVorbis_File* file, int64_t* frames, int* sourceRate, int64_t* sourceFrames) {
    vorbis_info* info = ov_info(file, -1);
    int channels = info->channels;
    long rate = info->rate;
    int64_t bytes = ov_pcm_total(file, -1) * channels * 2;
    char* pcm = (char*)malloc((size_t)bytes);
    int64_t got = 0;
    int section = 0;
    while (pcm && got < bytes) {
        if (s_loader.quit.load(std::memory_order_relaxed)) {
            got = 0;
            break;
        }
        int64_t want = bytes - got > OggReadBytes ? OggReadBytes : bytes - got;
        long n = ov_read(file, pcm + got, (int)want, SDL_BYTEORDER == SDL_BIG_ENDIAN, 2, 1, &section);
        if (n <= 0) break;
        vorbis_info* now = ov_info(file, section);
        if (!now || now->channels != channels || now->rate != rate) break;
        got += n;
    }
    CloseOgg(file);
    if (!pcm || got <= 0) {
        free(pcm);
        return nullptr;
    }
    *sourceRate = (int)rate;
    *sourceFrames = got / (channels * 2);
    return ConvertToMix((Uint8*)pcm, got, AUDIO_S16SYS, channels, (int)rate, frames, free);
}

// Fills the sound of a queued load and publishes it, ready or silent.
static void FinishLoad(const OggLoad* load) {
    int64_t frames = 0, sourceFrames = 0;
    int sourceRate = KitMixRate;
    int16_t* samples = DecodeOgg(load->file, &frames, &sourceRate, &sourceFrames);
    if (!samples) {
        s_state[load->slot].store(SoundSilent, std::memory_order_release);
        return;
    }
    Sound* sound = &s_sounds[load->slot];
    sound->samples = samples;
    sound->frames = frames;
    SetLoopPoints(sound, load->loopStart, load->loopLength, sourceFrames, sourceRate);
    s_state[load->slot].store(SoundReady, std::memory_order_release);
}

static int SDLCALL LoaderMain(void*) {
    SDL_LockMutex(s_loader.mutex);
    for (;;) {
        while (!s_loader.quit.load() && (s_loader.count == 0 || s_loader.held))
            SDL_CondWait(s_loader.changed, s_loader.mutex);
        if (s_loader.quit.load()) break;
        OggLoad load = s_loader.queue[s_loader.head];
        s_loader.head = (s_loader.head + 1) % MaxSounds;
        s_loader.count--;
        s_loader.busy = 1;
        SDL_UnlockMutex(s_loader.mutex);
        FinishLoad(&load);
        SDL_LockMutex(s_loader.mutex);
        s_loader.busy = 0;
        SDL_CondBroadcast(s_loader.changed);
    }
    SDL_UnlockMutex(s_loader.mutex);
    return 0;
}

static int StartLoader() {
    if (s_loader.thread) return 1;
    s_loader.quit.store(0);
    s_loader.mutex = SDL_CreateMutex();
    s_loader.changed = SDL_CreateCond();
    if (s_loader.mutex && s_loader.changed) s_loader.thread = SDL_CreateThread(LoaderMain, "kit sound loader", nullptr);
    if (s_loader.thread) return 1;
    if (s_loader.changed) SDL_DestroyCond(s_loader.changed);
    if (s_loader.mutex) SDL_DestroyMutex(s_loader.mutex);
    s_loader.changed = nullptr;
    s_loader.mutex = nullptr;
    return 0;
}

// Cancels the decode under way and drops the queued ones, their sounds silent.
static void StopLoader() {
    if (s_loader.thread) {
        SDL_LockMutex(s_loader.mutex);
        s_loader.quit.store(1);
        SDL_CondBroadcast(s_loader.changed);
        SDL_UnlockMutex(s_loader.mutex);
        SDL_WaitThread(s_loader.thread, nullptr);
        SDL_DestroyCond(s_loader.changed);
        SDL_DestroyMutex(s_loader.mutex);
    }
    for (int i = 0; i < s_loader.count; i++) {
        const OggLoad& load = s_loader.queue[(s_loader.head + i) % MaxSounds];
        CloseOgg(load.file);
        s_state[load.slot].store(SoundSilent, std::memory_order_release);
    }
    s_loader.thread = nullptr;
    s_loader.mutex = nullptr;
    s_loader.changed = nullptr;
    s_loader.head = 0;
    s_loader.count = 0;
    s_loader.busy = 0;
    s_loader.held = 0;
}

// Hands the load to the loader; without a loader thread it is done here.
static void QueueLoad(const OggLoad* load) {
    if (!StartLoader()) {
        FinishLoad(load);
        return;
    }
    SDL_LockMutex(s_loader.mutex);
    s_loader.queue[(s_loader.head + s_loader.count) % MaxSounds] = *load;
    s_loader.count++;
    SDL_CondBroadcast(s_loader.changed);
    SDL_UnlockMutex(s_loader.mutex);
}

void KitHoldSoundLoads(int held) {
    if (s_loader.mutex) SDL_LockMutex(s_loader.mutex);
    s_loader.held = held != 0;
    if (s_loader.mutex) {
        SDL_CondBroadcast(s_loader.changed);
        SDL_UnlockMutex(s_loader.mutex);
    }
}

void KitWaitForSoundLoads() {
    if (!s_loader.thread) return;
    SDL_LockMutex(s_loader.mutex);
    s_loader.held = 0;
    SDL_CondBroadcast(s_loader.changed);
    while (s_loader.count > 0 || s_loader.busy) SDL_CondWait(s_loader.changed, s_loader.mutex);
    SDL_UnlockMutex(s_loader.mutex);
}

static int IsOgg(const char* path) {
    unsigned char magic[4] = {0};
    FILE* file = fopen(path, "rb");
    if (!file) return 0;
    size_t got = fread(magic, 1, 4, file);
    fclose(file);
    return got == 4 && memcmp(magic, "OggS", 4) == 0;
}

static int FreeSlot() {
    for (int i = 0; i < MaxSounds; i++) {
        if (!s_sounds[i].used) return i;
    }
    return -1;
}

int LoadSound(const char* path, int bufferCount, int unionHandle) {
    (void)unionHandle;  // sounds never share their data
    if (!g_kit.running || !path) return -1;
    int slot = FreeSlot();
    if (slot < 0) return -1;
    Sound sound = {};
    sound.used = 1;
    sound.volume = FullVolume;
    sound.bufferCount = bufferCount < 1 ? 1 : (bufferCount > MaxBuffers ? MaxBuffers : bufferCount);
    sound.lastBuffer = -1;
    OggLoad load = {slot, nullptr, -1, -1};
    int state = SoundReady;
    if (IsOgg(path)) {
        load.file = OpenOgg(path, &load);
        if (!load.file) return -1;
        state = SoundDecoding;
    } else {
        sound.samples = ReadWav(path, &sound.frames);
        if (!sound.samples) return -1;
        SetLoopPoints(&sound, -1, -1, sound.frames, KitMixRate);
    }
    Lock();
    s_sounds[slot] = sound;
    s_state[slot].store(state, std::memory_order_release);
    Unlock();
    if (load.file) QueueLoad(&load);
    return slot;
}

int PlaySound(int handle, int playType, int fromTop) {
    Sound* sound = FindSound(handle);
    if (!sound || (playType != KitPlayBack && playType != KitPlayLoop)) return -1;
    if (StateOf(handle) == SoundSilent) return 0;
    Lock();
    Voice* voice;
    if (!fromTop && sound->lastBuffer >= 0) {
        // Go on where the last play stopped.
        voice = &sound->voices[sound->lastBuffer];
    } else {
        sound->lastBuffer = sound->nextBuffer;
        sound->nextBuffer = (sound->nextBuffer + 1) % sound->bufferCount;
        voice = &sound->voices[sound->lastBuffer];
        voice->pos = 0;
    }
    voice->looped = playType == KitPlayLoop;
    voice->playing = 1;
    Unlock();
    return 0;
}

int StopSound(int handle) {
    Sound* sound = FindSound(handle);
    if (!sound) return -1;
    Lock();
    for (Voice& voice : sound->voices) voice.playing = 0;
    Unlock();
    return 0;
}

int SetSoundVolume(int volume, int handle) {
    Sound* sound = FindSound(handle);
    if (!sound) return -1;
    Lock();
    sound->volume = volume < 0 ? 0 : (volume > FullVolume ? FullVolume : volume);
    Unlock();
    return 0;
}

// A play asked for while the file decodes counts as playing: it will sound.
int IsSoundPlaying(int handle) {
    Sound* sound = FindSound(handle);
    if (!sound) return -1;
    if (StateOf(handle) == SoundSilent) return 0;
    Lock();
    int playing = 0;
    for (const Voice& voice : sound->voices) playing |= voice.playing;
    Unlock();
    return playing;
}

void KitSoundStart() {
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return;  // silent, all else works
    SDL_AudioSpec want = {};
    want.freq = KitMixRate;
    want.format = AUDIO_S16SYS;
    want.channels = KitMixChannels;
    want.samples = 1024;
    want.callback = AudioCallback;
    SDL_AudioSpec have;
    s_device = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
    if (s_device) SDL_PauseAudioDevice(s_device, 0);
}

void KitSoundStop() {
    StopLoader();
    if (s_device) SDL_CloseAudioDevice(s_device);
    s_device = 0;
    for (int i = 0; i < MaxSounds; i++) {
        free(s_sounds[i].samples);
        s_sounds[i] = Sound{};
        s_state[i].store(SoundEmpty, std::memory_order_relaxed);
    }
}
