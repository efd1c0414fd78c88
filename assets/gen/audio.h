// Sound side of the generator: WAV and Ogg Vorbis writers, a few synthesis
// building blocks, the effects, the two music tracks and the voice finish.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

constexpr int kRate = 44100;

struct Mono {
    std::vector<float> s;
};
struct Stereo {
    std::vector<float> l, r;
};

bool WriteWav(const std::string& path, const std::vector<float>& left, const std::vector<float>* right, int rate);
bool ReadWav(const std::string& path, std::vector<float>& out, int& rate);
bool WriteOgg(const std::string& path, const Stereo& st, long loopStart, long loopLength, const char* title);

// Deterministic noise and filters.
struct Noise {
    uint32_t s;
    float Next();  // -1..1
};
struct OnePole {  // low pass; high pass = input minus its output
    float z = 0;
    float Run(float x, float cutoffHz);
};
struct Svf {  // state-variable filter
    float lo = 0, band = 0;
    void Run(float x, float cutoffHz, float q, float& low, float& bp, float& high);
};

bool WriteEffects(const std::string& runDir);
bool WriteMusic(const std::string& runDir);
bool FinishVoice(const std::string& in, const std::string& out);
