// Sound: WAV through SDL, Ogg Vorbis through vorbisfile, each decoded and
// converted once at load to the mix format; our own mixer runs in the SDL
// audio callback. Playing allocates nothing and touches no file.
#include <vorbis/vorbisfile.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <strings.h>

#include "kit/kit_internal.h"
#include "kit/mixer.h"

constexpr int MaxSounds = 512;
constexpr int MaxBuffers = 3;
constexpr int FullVolume = 255;
// Longer tracks are refused: ten minutes of stereo at the mix rate.
constexpr int64_t MaxFrames = (int64_t)KitMixRate * 600;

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

static void Lock() {
    if (s_device) SDL_LockAudioDevice(s_device);
}
static void Unlock() {
    if (s_device) SDL_UnlockAudioDevice(s_device);
}

static Sound* FindSound(int handle) {
    if (!g_kit.running || handle < 0 || handle >= MaxSounds || !s_sounds[handle].used)
        return nullptr;
    return &s_sounds[handle];
}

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
        for (Sound& sound : s_sounds) {
            if (!sound.used) continue;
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
    Sound* sound = FindSound(handle);
    if (!sound) return -1;
    *start = (int)sound->loopStart;
    *end = (int)sound->loopEnd;
    *frames = (int)sound->frames;
    return 0;
}

// ---- Loading ------------------------------------------------------------------------
// Converts PCM of any SDL format into the mix format; takes ownership of data.
static int16_t* ConvertToMix(Uint8* data, int64_t bytes, SDL_AudioFormat format,
                             int channels, int rate, int64_t* outFrames,
                             void (*freeData)(void*)) {
    SDL_AudioCVT cvt;
    if (bytes <= 0 || bytes > INT32_MAX / 16 ||
        SDL_BuildAudioCVT(&cvt, format, (Uint8)channels, rate, AUDIO_S16SYS,
                          KitMixChannels, KitMixRate) < 0) {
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

static int16_t* ReadOgg(const char* path, int64_t* frames, int64_t* loopStart,
                        int64_t* loopLength, int* sourceRate, int64_t* sourceFrames) {
    OggVorbis_File vf;
    if (ov_fopen(path, &vf) != 0) return nullptr;
    vorbis_info* info = ov_info(&vf, -1);
    int64_t total = ov_pcm_total(&vf, -1);
    if (!info || info->channels < 1 || info->channels > 2 || info->rate <= 0 ||
        total <= 0 || total > MaxFrames * 2) {
        ov_clear(&vf);
        return nullptr;
    }
    int channels = info->channels;
    long rate = info->rate;
    *loopStart = CommentNumber(ov_comment(&vf, -1), "LOOPSTART=");
    *loopLength = CommentNumber(ov_comment(&vf, -1), "LOOPLENGTH=");
    int64_t bytes = total * channels * 2;
    char* pcm = (char*)malloc((size_t)bytes);
    int64_t got = 0;
    int section = 0;
    while (pcm && got < bytes) {
        long n = ov_read(&vf, pcm + got, (int)((bytes - got) > 65536 ? 65536 : (bytes - got)),
                         SDL_BYTEORDER == SDL_BIG_ENDIAN, 2, 1, &section);
        if (n <= 0) break;
        vorbis_info* now = ov_info(&vf, section);
        if (!now || now->channels != channels || now->rate != rate) break;
        got += n;
    }
    ov_clear(&vf);
    if (!pcm || got <= 0) {
        free(pcm);
        return nullptr;
    }
    *sourceRate = (int)rate;
    *sourceFrames = got / (channels * 2);
    return ConvertToMix((Uint8*)pcm, got, AUDIO_S16SYS, channels, (int)rate, frames, free);
}

static int IsOgg(const char* path) {
    unsigned char magic[4] = {0};
    FILE* file = fopen(path, "rb");
    if (!file) return 0;
    size_t got = fread(magic, 1, 4, file);
    fclose(file);
    return got == 4 && memcmp(magic, "OggS", 4) == 0;
}

int LoadSound(const char* path, int bufferCount, int unionHandle) {
    (void)unionHandle;  // sounds never share their data
    if (!g_kit.running || !path) return -1;
    int slot = -1;
    for (int i = 0; i < MaxSounds && slot < 0; i++) {
        if (!s_sounds[i].used) slot = i;
    }
    if (slot < 0) return -1;
    int64_t frames = 0, loopStart = -1, loopLength = -1, sourceFrames = 0;
    int sourceRate = KitMixRate;
    int16_t* samples = IsOgg(path)
        ? ReadOgg(path, &frames, &loopStart, &loopLength, &sourceRate, &sourceFrames)
        : ReadWav(path, &frames);
    if (!samples) return -1;
    Sound sound = {};
    sound.used = 1;
    sound.samples = samples;
    sound.frames = frames;
    sound.loopStart = 0;
    sound.loopEnd = frames;
    // Loop points count source samples; honoured only inside the track.
    if (loopStart >= 0 && loopStart < sourceFrames) {
        if (loopLength < 0) loopLength = sourceFrames - loopStart;
        if (loopLength > 0 && loopStart + loopLength <= sourceFrames) {
            sound.loopStart = loopStart * KitMixRate / sourceRate;
            sound.loopEnd = (loopStart + loopLength) * KitMixRate / sourceRate;
            if (sound.loopEnd > frames) sound.loopEnd = frames;
            if (sound.loopStart >= sound.loopEnd) {
                sound.loopStart = 0;
                sound.loopEnd = frames;
            }
        }
    }
    sound.volume = FullVolume;
    sound.bufferCount = bufferCount < 1 ? 1 : (bufferCount > MaxBuffers ? MaxBuffers : bufferCount);
    sound.lastBuffer = -1;
    Lock();
    s_sounds[slot] = sound;
    Unlock();
    return slot;
}

int PlaySound(int handle, int playType, int fromTop) {
    Sound* sound = FindSound(handle);
    if (!sound || (playType != KitPlayBack && playType != KitPlayLoop)) return -1;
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

int IsSoundPlaying(int handle) {
    Sound* sound = FindSound(handle);
    if (!sound) return -1;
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
    if (s_device) SDL_CloseAudioDevice(s_device);
    s_device = 0;
    for (Sound& sound : s_sounds) {
        free(sound.samples);
        sound = Sound{};
    }
}
