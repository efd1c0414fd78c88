// Decoding: WAV through SDL, Ogg Vorbis through vorbisfile, to 16-bit
// samples at the mix rate. Every sound file is opened in the first section,
// and only as a regular file.
#include <strings.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "kit/kit_internal.h"
#include "kit/sound_internal.h"

constexpr int OggReadBytes = 65536;

static int16_t* ConvertToMix(Uint8* data, int64_t bytes, SDL_AudioFormat format, int channels, int rate,
                             int64_t* outFrames, int* outChannels, void (*freeData)(void*));
static void FreeWav(void* p) { SDL_FreeWAV((Uint8*)p); }

// ---- Opening the files ----------------------------------------------------------------
// OpenRegularFile as an SDL stream that closes the file with it; null if none.
static SDL_RWops* OpenRegularStream(const char* path) {
    FILE* file = OpenRegularFile(path);
    SDL_RWops* stream = file ? SDL_RWFromFP(file, SDL_TRUE) : nullptr;
    if (file && !stream) fclose(file);
    return stream;
}

int KitIsOgg(const char* path) {
    unsigned char magic[4] = {0};
    FILE* file = OpenRegularFile(path);
    if (!file) return 0;
    size_t got = fread(magic, 1, 4, file);
    fclose(file);
    return got == 4 && memcmp(magic, "OggS", 4) == 0;
}

int16_t* KitReadWav(const char* path, int64_t* frames, int* channels) {
    SDL_AudioSpec wav;
    Uint8* data = nullptr;
    Uint32 bytes = 0;
    SDL_RWops* file = OpenRegularStream(path);
    if (!file || !SDL_LoadWAV_RW(file, 1, &wav, &data, &bytes)) return nullptr;
    return ConvertToMix(data, bytes, wav.format, wav.channels, wav.freq, frames, channels, FreeWav);
}

OggVorbis_File* KitOpenOgg(const char* path, KitOggLoad* load) {
    OggVorbis_File* file = (OggVorbis_File*)malloc(sizeof(OggVorbis_File));
    if (!file) return nullptr;
    FILE* stream = OpenRegularFile(path);
    if (!stream || ov_open(stream, file, nullptr, 0) != 0) {
        if (stream) fclose(stream);  // ov_clear closes it only once open
        free(file);
        return nullptr;
    }
    vorbis_info* info = ov_info(file, -1);
    int64_t total = ov_pcm_total(file, -1);
    if (!info || info->channels < 1 || info->channels > 2 || info->rate <= 0 || total <= 0 ||
        total > KitMaxFrames * 2) {
        KitCloseOgg(file);
        return nullptr;
    }
    load->loopStart = KitCommentNumber(ov_comment(file, -1), "LOOPSTART=");
    load->loopLength = KitCommentNumber(ov_comment(file, -1), "LOOPLENGTH=");
    return file;
}

void KitCloseOgg(OggVorbis_File* file) {
    if (!file) return;
    ov_clear(file);
    free(file);
}

// ---- PCM at the mix rate --------------------------------------------------------------
// The left channel of stereo frames whose two channels are equal throughout,
// in place; 0, and nothing changed, if they differ anywhere.
static int FoldToMono(int16_t* samples, int64_t frames) {
    for (int64_t i = 0; i < frames; i++) {
        if (samples[i * 2] != samples[i * 2 + 1]) return 0;
    }
    for (int64_t i = 0; i < frames; i++) samples[i] = samples[i * 2];
    return 1;
}

// Converts PCM of any SDL format to 16 bits at the mix rate; takes ownership
// of data. SDL converts to the stereo mix format; a mono source then keeps
// one of its two equal channels. Converting it straight to one channel would
// give other samples: at the mix rate SDL would then skip the round trip
// through floats that the stereo conversion makes.
static int16_t* ConvertToMix(Uint8* data, int64_t bytes, SDL_AudioFormat format, int channels, int rate,
                             int64_t* outFrames, int* outChannels, void (*freeData)(void*)) {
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
    if (*outFrames <= 0 || *outFrames > KitMaxFrames) {
        free(cvt.buf);
        return nullptr;
    }
    int16_t* samples = (int16_t*)cvt.buf;
    *outChannels = channels == 1 && FoldToMono(samples, *outFrames) ? 1 : KitMixChannels;
    // The buffer was sized for the widest step of the conversion.
    void* fitted = realloc(samples, (size_t)*outFrames * *outChannels * sizeof(int16_t));
    return fitted ? (int16_t*)fitted : samples;
}

void KitSetLoopPoints(KitSoundEntry* sound, int64_t loopStart, int64_t loopLength, int64_t sourceFrames,
                      int sourceRate) {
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

// ---- Ogg Vorbis -----------------------------------------------------------------------
int64_t KitCommentNumber(const vorbis_comment* comments, const char* name) {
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
            if (v > KitMaxFrames * 8) return -1;
        }
        return *p == '\0' ? v : -1;
    }
    return -1;
}

long KitReadPcm(OggVorbis_File* file, char* out, int64_t bytes, int channels, long rate) {
    int section = 0;
    long n = ov_read(file, out, (int)(bytes > OggReadBytes ? OggReadBytes : bytes), SDL_BYTEORDER == SDL_BIG_ENDIAN, 2,
                     1, &section);
    vorbis_info* now = n > 0 ? ov_info(file, section) : nullptr;
    if (!now || now->channels != channels || now->rate != rate) return 0;
    return n;
}

// Decodes up to maxFrames from the decoder's position, serving the streams
// between reads; stops early, failing, on shut-down.
static char* DecodePcm(OggVorbis_File* file, int64_t maxFrames, int64_t* gotFrames) {
    vorbis_info* info = ov_info(file, -1);
    int64_t frameBytes = info->channels * 2;
    int64_t bytes = maxFrames * frameBytes;
    char* pcm = (char*)malloc((size_t)bytes);
    int64_t got = 0;
    while (pcm && got < bytes) {
        if (g_kitWorker.quit.load(std::memory_order_relaxed)) {
            got = 0;
            break;
        }
        long n = KitReadPcm(file, pcm + got, bytes - got, info->channels, info->rate);
        if (n <= 0) break;
        got += n;
        KitServeStreams();
    }
    *gotFrames = got / frameBytes;
    if (!pcm || *gotFrames <= 0) {
        free(pcm);
        return nullptr;
    }
    if (got < bytes) {
        // The file ends before its length said.
        char* fitted = (char*)realloc(pcm, (size_t)(*gotFrames * frameBytes));
        if (fitted) pcm = fitted;
    }
    return pcm;
}

int16_t* KitDecodeOgg(OggVorbis_File* file, int64_t want, int64_t* frames, int64_t* decoded, int* channels) {
    const vorbis_info* info = ov_info(file, -1);
    const int rate = (int)info->rate;
    *channels = info->channels;
    *frames = 0;
    char* pcm = DecodePcm(file, want, decoded);
    int16_t* samples = nullptr;
    if (pcm && rate == KitMixRate && *decoded <= KitMaxFrames) {
        samples = (int16_t*)pcm;
        pcm = nullptr;
        *frames = *decoded;
    } else if (pcm && rate != KitMixRate) {
        samples =
            ConvertToMix((Uint8*)pcm, *decoded * *channels * 2, AUDIO_S16SYS, *channels, rate, frames, channels, free);
        pcm = nullptr;
    }
    free(pcm);
    return samples;
}
