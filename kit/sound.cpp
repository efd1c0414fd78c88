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
// writer, the worker, and one reader, the mixer; see Ring.
#include <dlfcn.h>
#include <strings.h>
#include <vorbis/vorbisfile.h>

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
constexpr int MixChunkFrames = 1024;

// ---- Streamed tracks --------------------------------------------------------------
// A second: long enough for the worker to seek and start filling a ring after
// a play from the top, even on a busy machine.
constexpr int DefaultHeadFrames = KitMixRate;
constexpr int MaxStreams = 8;  // further long tracks decode whole
constexpr int RingFrames = 32768;

// One buffer's frames after the head, in the order that buffer plays them:
// the worker writes them ahead of the play, looping where the play loops; the
// mixer reads them. A play from the top, or a resume that changes whether the
// play loops, is a new request: until the worker has served it (emptied the
// ring and started anew) the mixer leaves the ring alone. The main thread
// changes a request only under both the audio lock and s_requestMutex, so it
// stays still while the mixer runs, and the worker reads it under the mutex.
struct Ring {
    int16_t* frames;               // RingFrames frames of the sound's channels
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
struct Stream {
    int used;
    OggVorbis_File* file;  // the worker's decoder, shared by the buffers
    int channels;
    int64_t decoderPos;  // where the decoder stands; -1 unknown
    Ring rings[MaxBuffers];
};
static Stream s_streams[MaxStreams];
static SDL_mutex* s_requestMutex;
static std::atomic<long> s_underruns;
static int s_headFrames = DefaultHeadFrames;

struct Voice {
    int playing;
    int looped;
    int head;     // still sounding the head after a play from the top
    int64_t pos;  // next frame to mix
};
struct Sound {
    int used;
    int channels;        // of samples and of the stream's rings: 1, or 2 interleaved
    int16_t* samples;    // at KitMixRate: the head, or the whole sound
    int64_t headFrames;  // frames in samples
    int64_t frames;
    int64_t loopStart, loopEnd;
    int stream;  // index into s_streams, -1 when decoded whole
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
// The sound worker: decodes queued Ogg files in load order and keeps the
// rings of streamed plays filled. It sleeps on wake, which loads, plays and
// the mixer (once a ring runs low) post.
struct Worker {
    SDL_Thread* thread;
    SDL_mutex* mutex;
    SDL_cond* changed;  // a load finished
    SDL_sem* wake;
    OggLoad queue[MaxSounds];
    int head, count;
    int busy;     // a decode is under way
    int serving;  // the rings are being filled
    int held;     // tests: decode nothing until released
    std::atomic<int> quit;
};
static Worker s_worker;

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

// ---- The limiter ------------------------------------------------------------------
// Where the summed mix would leave the 16-bit range, the whole mix is turned
// down so that those frames land on the ceiling: the gain falls in a straight
// ramp over the look-ahead before them (the mix is delayed by as much) and
// climbs back smoothly over about 0.1 s. Below full scale the gain is exactly
// one, so a sound that fits passes bit for bit.
constexpr int GainShift = 16;
constexpr int32_t GainOne = 1 << GainShift;
constexpr int LookaheadShift = 6;
constexpr int Lookahead = 1 << LookaheadShift;  // KitMixDelayFrames
static_assert(Lookahead == KitMixDelayFrames, "the mix delay is the limiter's look-ahead");
constexpr int32_t Ceiling = 32112;  // 98 % of full scale
constexpr int ReleaseShift = 12;    // climbs back with a time constant of 4096 frames

struct Limiter {
    int32_t delayed[Lookahead * KitMixChannels];  // the sum of the frames awaiting output
    int32_t needed[Lookahead + 1];                // the gain each of the latest frames needs
    int32_t released[Lookahead];                  // the released gain of the latest frames
    int64_t releasedSum;
    int32_t gain;      // the latest released gain
    int neededBelow;   // entries of needed below one
    int at, neededAt;  // the oldest entries
};
static Limiter s_limiter;

static void ResetLimiter() {
    Limiter& l = s_limiter;
    memset(l.delayed, 0, sizeof l.delayed);
    for (int32_t& g : l.needed) g = GainOne;
    for (int32_t& g : l.released) g = GainOne;
    l.releasedSum = (int64_t)GainOne * Lookahead;
    l.gain = GainOne;
    l.neededBelow = 0;
    l.at = l.neededAt = 0;
}

static int32_t NeededGain(int32_t left, int32_t right) {
    if (left >= -32768 && left <= 32767 && right >= -32768 && right <= 32767) return GainOne;
    int32_t peak = abs(left) > abs(right) ? abs(left) : abs(right);
    return (int32_t)(((int64_t)Ceiling << GainShift) / peak);
}

static int16_t Apply(int32_t v, int32_t gain) {
    if (gain != GainOne) v = (int32_t)(((int64_t)v * gain) >> GainShift);
    return (int16_t)(v > 32767 ? 32767 : (v < -32768 ? -32768 : v));
}

// Out gets the frames summed Lookahead frames earlier, at a gain no higher
// than any of the frames from then to now needs: the average of the released
// gains of the last Lookahead frames, each of which is at most the lowest need
// of the Lookahead + 1 frames before it.
static void Limit(const int32_t* sum, int16_t* out, int frames) {
    Limiter& l = s_limiter;
    for (int i = 0; i < frames; i++) {
        const int32_t left = sum[i * 2], right = sum[i * 2 + 1];
        const int32_t need = NeededGain(left, right);
        l.neededBelow += (need < GainOne) - (l.needed[l.neededAt] < GainOne);
        l.needed[l.neededAt] = need;
        l.neededAt = l.neededAt == Lookahead ? 0 : l.neededAt + 1;
        int32_t hold = GainOne;
        for (int k = 0; l.neededBelow > 0 && k <= Lookahead; k++) hold = l.needed[k] < hold ? l.needed[k] : hold;
        const int32_t rising = l.gain + ((GainOne - l.gain) >> ReleaseShift) + 1;
        l.gain = rising < hold ? rising : hold;
        l.releasedSum += l.gain - l.released[l.at];
        l.released[l.at] = l.gain;
        const int32_t gain = (int32_t)(l.releasedSum >> LookaheadShift);
        out[i * 2] = Apply(l.delayed[l.at * 2], gain);
        out[i * 2 + 1] = Apply(l.delayed[l.at * 2 + 1], gain);
        l.delayed[l.at * 2] = left;
        l.delayed[l.at * 2 + 1] = right;
        l.at = (l.at + 1) & (Lookahead - 1);
    }
}

// ---- The mix ------------------------------------------------------------------------
// A mono frame sounds on both channels alike.
static void AddFrame(int32_t* acc, const int16_t* s, int channels, int volume) {
    const int32_t left = s[0] * volume / FullVolume;
    acc[0] += left;
    acc[1] += channels == 1 ? left : s[1] * volume / FullVolume;
}

// Mixes one buffer's play; returns 1 when its ring wants refilling.
static int MixVoice(Sound* sound, int buffer, int32_t* acc, int frames) {
    Voice* voice = &sound->voices[buffer];
    // A stream without a decoder holds the whole track in its head.
    Stream* stream = sound->stream >= 0 ? &s_streams[sound->stream] : nullptr;
    Ring* ring = stream && stream->file ? &stream->rings[buffer] : nullptr;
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
            AddFrame(acc + i * 2, ring->frames + ((read + taken) % RingFrames) * sound->channels, sound->channels,
                     sound->volume);
            taken++;
        }
        voice->pos++;
    }
    if (voice->playing && !voice->looped && voice->pos >= sound->frames) voice->playing = 0;
    if (taken > 0) ring->read.store(read + taken, std::memory_order_release);
    return ring && !ended && (avail - taken < RingFrames / 2 || !served);
}

static void MixLocked(int16_t* out, int frames) {
    int32_t acc[MixChunkFrames * KitMixChannels];
    int wake = 0;
    while (frames > 0) {
        int chunk = frames < MixChunkFrames ? frames : MixChunkFrames;
        memset(acc, 0, sizeof(int32_t) * (size_t)chunk * KitMixChannels);
        for (int h = 0; h < MaxSounds; h++) {
            Sound& sound = s_sounds[h];
            // A play asked for while decoding waits here at its first frame.
            if (!sound.used || StateOf(h) != SoundReady) continue;
            for (int b = 0; b < sound.bufferCount; b++) {
                if (sound.voices[b].playing) wake |= MixVoice(&sound, b, acc, chunk);
            }
        }
        Limit(acc, out, chunk);
        out += chunk * KitMixChannels;
        frames -= chunk;
    }
    if (wake && s_worker.wake) SDL_SemPost(s_worker.wake);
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

long KitMixUnderruns() { return s_underruns.load(std::memory_order_relaxed); }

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

int KitSoundIsStreamed(int handle) { return FindSound(handle) && s_sounds[handle].stream >= 0; }

int KitSoundChannels(int handle) {
    if (!FindSound(handle)) return -1;
    KitWaitForSoundLoads();
    return StateOf(handle) == SoundReady ? s_sounds[handle].channels : 0;
}

void KitSetStreamHeadFrames(int frames) { s_headFrames = frames > 0 ? frames : DefaultHeadFrames; }

// ---- Loading ------------------------------------------------------------------------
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
    if (*outFrames <= 0 || *outFrames > MaxFrames) {
        free(cvt.buf);
        return nullptr;
    }
    int16_t* samples = (int16_t*)cvt.buf;
    *outChannels = channels == 1 && FoldToMono(samples, *outFrames) ? 1 : KitMixChannels;
    // The buffer was sized for the widest step of the conversion.
    void* fitted = realloc(samples, (size_t)*outFrames * *outChannels * sizeof(int16_t));
    return fitted ? (int16_t*)fitted : samples;
}

static void FreeWav(void* p) { SDL_FreeWAV((Uint8*)p); }

static int16_t* ReadWav(const char* path, int64_t* frames, int* channels) {
    SDL_AudioSpec wav;
    Uint8* data = nullptr;
    Uint32 bytes = 0;
    SDL_RWops* file = KitOpenRegularStream(path);
    if (!file || !SDL_LoadWAV_RW(file, 1, &wav, &data, &bytes)) return nullptr;
    return ConvertToMix(data, bytes, wav.format, wav.channels, wav.freq, frames, channels, FreeWav);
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
    FILE* stream = OpenRegularFile(path);
    if (!stream || ov_open(stream, file, nullptr, 0) != 0) {
        if (stream) fclose(stream);  // ov_clear closes it only once open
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

// Reads up to bytes of PCM at the decoder's position; 0 at the end and on
// anything wrong, a damaged page or a chained section in another format.
static long ReadPcm(OggVorbis_File* file, char* out, int64_t bytes, int channels, long rate) {
    int section = 0;
    long n = ov_read(file, out, (int)(bytes > OggReadBytes ? OggReadBytes : bytes), SDL_BYTEORDER == SDL_BIG_ENDIAN, 2,
                     1, &section);
    vorbis_info* now = n > 0 ? ov_info(file, section) : nullptr;
    if (!now || now->channels != channels || now->rate != rate) return 0;
    return n;
}

static void ServeStreams();

// Decodes up to maxFrames from the decoder's position, serving the streams
// between reads; stops early, failing, on shut-down.
static char* DecodePcm(OggVorbis_File* file, int64_t maxFrames, int64_t* gotFrames) {
    vorbis_info* info = ov_info(file, -1);
    int64_t frameBytes = info->channels * 2;
    int64_t bytes = maxFrames * frameBytes;
    char* pcm = (char*)malloc((size_t)bytes);
    int64_t got = 0;
    while (pcm && got < bytes) {
        if (s_worker.quit.load(std::memory_order_relaxed)) {
            got = 0;
            break;
        }
        long n = ReadPcm(file, pcm + got, bytes - got, info->channels, info->rate);
        if (n <= 0) break;
        got += n;
        ServeStreams();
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

// Fills the sound of a queued load and publishes it, ready or silent. A track
// at the mix rate is taken as decoded (the head alone when it streams), any
// other converted whole.
static void FinishLoad(const OggLoad* load) {
    Sound* sound = &s_sounds[load->slot];
    Stream* stream = sound->stream >= 0 ? &s_streams[sound->stream] : nullptr;
    vorbis_info* info = ov_info(load->file, -1);
    const int channels = info->channels;
    const int rate = (int)info->rate;
    const int64_t total = ov_pcm_total(load->file, -1);
    const int64_t want = stream ? sound->headFrames : total;
    int64_t got = 0;
    char* pcm = DecodePcm(load->file, want, &got);
    int16_t* samples = nullptr;
    int64_t frames = 0;
    int samplesChannels = channels;
    if (pcm && rate == KitMixRate && got <= MaxFrames) {
        samples = (int16_t*)pcm;
        pcm = nullptr;
        frames = got;
    } else if (pcm && rate != KitMixRate) {
        samples = ConvertToMix((Uint8*)pcm, got * channels * 2, AUDIO_S16SYS, channels, rate, &frames, &samplesChannels,
                               free);
        pcm = nullptr;
    }
    free(pcm);
    if (!stream) sound->headFrames = frames;
    if (stream && samples && got == want) {
        // The rest streams; the decoder stands right after the head.
        stream->file = load->file;
        stream->channels = channels;
        stream->decoderPos = got;
        frames = total;
    } else {
        // Decoded whole, or a track that ends within its head: nothing
        // streams, and every frame lies before the head's end.
        CloseOgg(load->file);
    }
    if (!samples) {
        s_state[load->slot].store(SoundSilent, std::memory_order_release);
        return;
    }
    sound->samples = samples;
    sound->channels = samplesChannels;
    sound->frames = frames;
    SetLoopPoints(sound, load->loopStart, load->loopLength, rate == KitMixRate ? frames : got, rate);
    s_state[load->slot].store(SoundReady, std::memory_order_release);
}

// ---- Streaming (the worker's side) --------------------------------------------------
static void EndRing(Ring* ring) { ring->ended.store(1, std::memory_order_release); }

// Takes up a new request: an empty ring, written from the first frame after
// the head (a play from the top) or from where the play stands.
static void BeginRequest(const Sound* sound, Ring* ring, int request, int64_t startPos, int head, int looped) {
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
static void FillRing(const Sound* sound, Stream* stream, Ring* ring) {
    const int64_t frameBytes = stream->channels * 2;
    long rate = ov_info(stream->file, -1)->rate;
    int64_t written = ring->written.load(std::memory_order_relaxed);
    int64_t sinceLoop = -1;  // frames written since the last jump to the loop start
    while (!s_worker.quit.load(std::memory_order_relaxed) && !ring->ended.load(std::memory_order_relaxed)) {
        int64_t space = RingFrames - (written - ring->read.load(std::memory_order_acquire));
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
        const int64_t contiguous = RingFrames - written % RingFrames;
        if (want > space) want = space;
        if (want > contiguous) want = contiguous;
        int16_t* at = ring->frames + (written % RingFrames) * stream->channels;
        long n = ReadPcm(stream->file, (char*)at, want * frameBytes, stream->channels, rate);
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

static void ServeStreams() {
    if (!s_worker.thread) return;
    SDL_LockMutex(s_worker.mutex);
    const int held = s_worker.held;
    s_worker.serving = !held;
    SDL_UnlockMutex(s_worker.mutex);
    if (held) return;
    for (int h = 0; h < MaxSounds; h++) {
        // A slot being loaded is not ready: its fields are not read.
        if (StateOf(h) != SoundReady) continue;
        const Sound* sound = &s_sounds[h];
        Stream* stream = sound->stream >= 0 ? &s_streams[sound->stream] : nullptr;
        if (!stream || !stream->file) continue;
        for (int b = 0; b < sound->bufferCount; b++) {
            Ring* ring = &stream->rings[b];
            SDL_LockMutex(s_requestMutex);
            const int request = ring->request;
            const int64_t startPos = ring->startPos;
            const int head = ring->head, looped = ring->looped;
            SDL_UnlockMutex(s_requestMutex);
            if (ring->served.load(std::memory_order_relaxed) != request)
                BeginRequest(sound, ring, request, startPos, head, looped);
            FillRing(sound, stream, ring);
        }
    }
    SDL_LockMutex(s_worker.mutex);
    s_worker.serving = 0;
    SDL_CondBroadcast(s_worker.changed);
    SDL_UnlockMutex(s_worker.mutex);
}

// Main thread, under the audio lock: the buffer's play goes on from startPos.
static void Request(Sound* sound, int buffer, int64_t startPos, int head, int looped) {
    Ring* ring = &s_streams[sound->stream].rings[buffer];
    SDL_LockMutex(s_requestMutex);
    ring->request++;
    ring->startPos = startPos;
    ring->head = head;
    ring->looped = looped;
    SDL_UnlockMutex(s_requestMutex);
}

static void FreeStream(Stream* stream) {
    CloseOgg(stream->file);
    stream->file = nullptr;
    for (Ring& ring : stream->rings) {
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

// A stream with its rings for a long track, or -1 (it then decodes whole).
static int NewStream(int bufferCount, int channels) {
    for (int i = 0; i < MaxStreams; i++) {
        Stream* stream = &s_streams[i];
        if (stream->used) continue;
        stream->used = 1;
        stream->decoderPos = -1;
        for (int b = 0; b < bufferCount; b++) {
            stream->rings[b].frames = (int16_t*)malloc(sizeof(int16_t) * channels * RingFrames);
            if (!stream->rings[b].frames) {
                FreeStream(stream);
                return -1;
            }
        }
        return i;
    }
    return -1;
}

// ---- The worker thread --------------------------------------------------------------
static int SDLCALL WorkerMain(void*) {
    while (!s_worker.quit.load()) {
        SDL_SemWait(s_worker.wake);
        for (;;) {
            SDL_LockMutex(s_worker.mutex);
            if (s_worker.quit.load() || s_worker.count == 0 || s_worker.held) {
                SDL_UnlockMutex(s_worker.mutex);
                break;
            }
            OggLoad load = s_worker.queue[s_worker.head];
            s_worker.head = (s_worker.head + 1) % MaxSounds;
            s_worker.count--;
            s_worker.busy = 1;
            SDL_UnlockMutex(s_worker.mutex);
            FinishLoad(&load);
            SDL_LockMutex(s_worker.mutex);
            s_worker.busy = 0;
            SDL_CondBroadcast(s_worker.changed);
            SDL_UnlockMutex(s_worker.mutex);
        }
        ServeStreams();
    }
    return 0;
}

static void WakeWorker() {
    if (s_worker.wake) SDL_SemPost(s_worker.wake);
}

static void DestroyWorkerSync() {
    Lock();
    SDL_sem* wake = s_worker.wake;
    s_worker.wake = nullptr;  // the mixer posts no more
    Unlock();
    if (wake) SDL_DestroySemaphore(wake);
    if (s_worker.changed) SDL_DestroyCond(s_worker.changed);
    if (s_worker.mutex) SDL_DestroyMutex(s_worker.mutex);
    if (s_requestMutex) SDL_DestroyMutex(s_requestMutex);
    s_worker.changed = nullptr;
    s_worker.mutex = nullptr;
    s_requestMutex = nullptr;
}

static int StartWorker() {
    if (s_worker.thread) return 1;
    s_worker.quit.store(0);
    s_worker.mutex = SDL_CreateMutex();
    s_worker.changed = SDL_CreateCond();
    s_requestMutex = SDL_CreateMutex();
    SDL_sem* wake = SDL_CreateSemaphore(0);
    Lock();
    s_worker.wake = wake;
    Unlock();
    if (s_worker.mutex && s_worker.changed && s_requestMutex && wake)
        s_worker.thread = SDL_CreateThread(WorkerMain, "kit sound worker", nullptr);
    if (s_worker.thread) return 1;
    DestroyWorkerSync();
    return 0;
}

// Cancels the decode under way and drops the queued ones, their sounds silent.
static void StopWorker() {
    if (s_worker.thread) {
        s_worker.quit.store(1);
        SDL_SemPost(s_worker.wake);
        SDL_WaitThread(s_worker.thread, nullptr);
        DestroyWorkerSync();
    }
    for (int i = 0; i < s_worker.count; i++) {
        const OggLoad& load = s_worker.queue[(s_worker.head + i) % MaxSounds];
        CloseOgg(load.file);
        s_state[load.slot].store(SoundSilent, std::memory_order_release);
    }
    s_worker.thread = nullptr;
    s_worker.head = 0;
    s_worker.count = 0;
    s_worker.busy = 0;
    s_worker.serving = 0;
    s_worker.held = 0;
}

// Hands the load to the worker; without a worker it is done here.
static void QueueLoad(const OggLoad* load) {
    if (!s_worker.thread) {
        FinishLoad(load);
        return;
    }
    SDL_LockMutex(s_worker.mutex);
    s_worker.queue[(s_worker.head + s_worker.count) % MaxSounds] = *load;
    s_worker.count++;
    SDL_UnlockMutex(s_worker.mutex);
    WakeWorker();
}

// A hold waits for the rings being filled, so no play asked for after it is
// served before the release.
void KitHoldSoundLoads(int held) {
    if (!s_worker.mutex) {
        s_worker.held = held != 0;
        return;
    }
    SDL_LockMutex(s_worker.mutex);
    s_worker.held = held != 0;
    while (s_worker.held && s_worker.serving) SDL_CondWait(s_worker.changed, s_worker.mutex);
    SDL_UnlockMutex(s_worker.mutex);
    WakeWorker();
}

void KitWaitForSoundLoads() {
    if (!s_worker.thread) return;
    SDL_LockMutex(s_worker.mutex);
    s_worker.held = 0;
    SDL_UnlockMutex(s_worker.mutex);
    WakeWorker();
    SDL_LockMutex(s_worker.mutex);
    while (s_worker.count > 0 || s_worker.busy) SDL_CondWait(s_worker.changed, s_worker.mutex);
    SDL_UnlockMutex(s_worker.mutex);
}

// Every request served and every ring full or at its end.
static int StreamsSettled() {
    for (int h = 0; h < MaxSounds; h++) {
        const Sound* sound = &s_sounds[h];
        if (!sound->used || sound->stream < 0 || StateOf(h) != SoundReady) continue;
        const Stream* stream = &s_streams[sound->stream];
        for (int b = 0; stream->file && b < sound->bufferCount; b++) {
            const Ring* ring = &stream->rings[b];
            if (ring->served.load(std::memory_order_acquire) != ring->request) return 0;
            if (ring->ended.load(std::memory_order_acquire)) continue;
            if (ring->written.load(std::memory_order_acquire) - ring->read.load() < RingFrames) return 0;
        }
    }
    return 1;
}

void KitWaitForStreams() {
    KitWaitForSoundLoads();
    if (!s_worker.thread) return;
    while (!StreamsSettled()) {
        WakeWorker();
        SDL_Delay(1);
    }
}

// ---- The calls ----------------------------------------------------------------------
static int IsOgg(const char* path) {
    unsigned char magic[4] = {0};
    FILE* file = OpenRegularFile(path);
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
    sound.stream = -1;
    sound.volume = FullVolume;
    sound.bufferCount = bufferCount < 1 ? 1 : (bufferCount > MaxBuffers ? MaxBuffers : bufferCount);
    sound.lastBuffer = -1;
    OggLoad load = {slot, nullptr, -1, -1};
    int state = SoundReady;
    if (IsOgg(path)) {
        load.file = OpenOgg(path, &load);
        if (!load.file) return -1;
        state = SoundDecoding;
        StartWorker();
        const int64_t total = ov_pcm_total(load.file, -1);
        const vorbis_info* info = ov_info(load.file, -1);
        if (s_worker.thread && info->rate == KitMixRate && total > s_headFrames && total <= MaxFrames) {
            sound.stream = NewStream(sound.bufferCount, info->channels);
            sound.headFrames = s_headFrames;
        }
    } else {
        sound.samples = ReadWav(path, &sound.frames, &sound.channels);
        if (!sound.samples) return -1;
        sound.headFrames = sound.frames;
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
    const int looped = playType == KitPlayLoop;
    Lock();
    Voice* voice;
    if (!fromTop && sound->lastBuffer >= 0) {
        // Go on where the last play stopped; a stream that loops otherwise
        // than asked is written anew from there.
        voice = &sound->voices[sound->lastBuffer];
        if (sound->stream >= 0 && voice->looped != looped) {
            voice->head = voice->head && voice->pos < sound->headFrames;
            Request(sound, sound->lastBuffer, voice->pos, voice->head, looped);
        }
    } else {
        sound->lastBuffer = sound->nextBuffer;
        sound->nextBuffer = (sound->nextBuffer + 1) % sound->bufferCount;
        voice = &sound->voices[sound->lastBuffer];
        voice->pos = 0;
        voice->head = 1;
        if (sound->stream >= 0) Request(sound, sound->lastBuffer, 0, 1, looped);
    }
    voice->looped = looped;
    voice->playing = 1;
    Unlock();
    if (sound->stream >= 0) WakeWorker();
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

// ---- The device ---------------------------------------------------------------------
typedef void (*AlsaErrorHandler)(const char* file, int line, const char* function, int err, const char* fmt, ...);
static void QuietAlsa(const char*, int, const char*, int, const char*, ...) {}

// ALSA reports a missing card in eight lines of its own; while the device
// opens they are kept back, and one line of ours says what it means.
static SDL_AudioDeviceID OpenDevice(SDL_AudioSpec* want) {
    void* alsa = nullptr;
    int (*setHandler)(AlsaErrorHandler) = nullptr;
    const char* driver = SDL_GetCurrentAudioDriver();
    if (driver && strcmp(driver, "alsa") == 0) alsa = dlopen("libasound.so.2", RTLD_LAZY | RTLD_NOLOAD);
    if (alsa) setHandler = (int (*)(AlsaErrorHandler))dlsym(alsa, "snd_lib_error_set_handler");
    if (setHandler) setHandler(QuietAlsa);
    SDL_AudioSpec have;
    SDL_AudioDeviceID device = SDL_OpenAudioDevice(nullptr, 0, want, &have, 0);
    if (setHandler) setHandler(nullptr);
    if (alsa) dlclose(alsa);
    return device;
}

static void NoDevice() { KitPrintError("no sound device, playing silent (%s)", SDL_GetError()); }

void KitSoundStart() {
    s_underruns.store(0);
    ResetLimiter();
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return NoDevice();  // silent, all else works
    SDL_AudioSpec want = {};
    want.freq = KitMixRate;
    want.format = AUDIO_S16SYS;
    want.channels = KitMixChannels;
    want.samples = MixChunkFrames;
    want.callback = AudioCallback;
    s_device = OpenDevice(&want);
    if (!s_device) {
        NoDevice();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return;
    }
    SDL_PauseAudioDevice(s_device, 0);
}

void KitSoundStop() {
    if (s_device) SDL_CloseAudioDevice(s_device);
    s_device = 0;
    StopWorker();
    for (Stream& stream : s_streams) FreeStream(&stream);
    for (int i = 0; i < MaxSounds; i++) {
        free(s_sounds[i].samples);
        s_sounds[i] = Sound{};
        s_state[i].store(SoundEmpty, std::memory_order_relaxed);
    }
    s_headFrames = DefaultHeadFrames;
    s_underruns.store(0);
    ResetLimiter();
}
