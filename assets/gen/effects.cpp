// The twelve sound effects, synthesised: menu clink, decide zap, blade swing,
// power-up, hurt, five explosions, the player's death and the boss laser.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <iterator>

#include "assets/asset_list.h"
#include "assets/gen/audio.h"

namespace {

const float kTwoPi = 6.28318531f;

std::vector<float> Silence(float seconds) { return std::vector<float>(static_cast<size_t>(seconds * kRate), 0.0f); }

float Env(float t, float attack, float decay) {
    if (t < attack) return t / attack;
    return std::exp(-(t - attack) / decay);
}

void Normalise(std::vector<float>& v, float peak) {
    float m = 0.0001f;
    for (float x : v) m = std::max(m, std::fabs(x));
    for (float& x : v) x *= peak / m;
    // soften the last few milliseconds so no click ends the sound
    size_t fade = std::min(v.size(), static_cast<size_t>(kRate * 0.01f));
    for (size_t i = 0; i < fade; ++i) v[v.size() - 1 - i] *= i / static_cast<float>(fade);
}

// Menu cursor and blade hit: a bright metallic clink.
std::vector<float> Crash() {
    std::vector<float> v = Silence(0.22f);
    Noise n{101};
    Svf f;
    const float partials[5] = {1870, 2730, 3960, 5210, 7020};
    for (size_t i = 0; i < v.size(); ++i) {
        float t = i / static_cast<float>(kRate);
        float ring = 0;
        for (int k = 0; k < 5; ++k)
            ring += std::sin(kTwoPi * partials[k] * t) * std::exp(-t * (18 + 9 * k)) / (1 + k * 0.4f);
        float lo, bp, hi;
        f.Run(n.Next(), 4200, 2.0f, lo, bp, hi);
        v[i] = ring * 0.5f + bp * Env(t, 0.001f, 0.03f) * 1.2f;
    }
    Normalise(v, 0.8f);
    return v;
}

// Decide and special-attack hit: an electric crack with a falling zap.
std::vector<float> Lightning() {
    std::vector<float> v = Silence(0.55f);
    Noise n{202};
    Svf f;
    float phase = 0;
    for (size_t i = 0; i < v.size(); ++i) {
        float t = i / static_cast<float>(kRate);
        float freq = 1400 * std::exp(-t * 7) + 90;
        phase += freq / kRate;
        phase -= std::floor(phase);
        float saw = 2 * phase - 1;
        float crackle = n.Next();
        crackle = (std::fabs(crackle) > 0.93f ? crackle : crackle * 0.25f);
        float lo, bp, hi;
        f.Run(crackle + saw * 0.6f, 2500 + 3000 * std::exp(-t * 10), 1.5f, lo, bp, hi);
        v[i] = (hi * 0.7f + bp * 0.6f) * Env(t, 0.002f, 0.12f) + saw * 0.35f * Env(t, 0.001f, 0.06f);
    }
    Normalise(v, 0.85f);
    return v;
}

// A quarter turn of the blade: a quick rising-falling whoosh.
std::vector<float> Swing() {
    std::vector<float> v = Silence(0.28f);
    Noise n{303};
    Svf f;
    for (size_t i = 0; i < v.size(); ++i) {
        float t = i / static_cast<float>(kRate);
        float x = t / 0.28f;
        float cutoff = 500 + 3500 * std::sin(3.14159265f * std::min(1.0f, x * 1.3f));
        float lo, bp, hi;
        f.Run(n.Next(), cutoff, 3.0f, lo, bp, hi);
        float env = std::sin(3.14159265f * std::pow(x, 0.6f));
        v[i] = bp * env * env;
    }
    Normalise(v, 0.75f);
    return v;
}

// Special attack start: a rising arpeggio over a swelling sweep.
std::vector<float> PowerUp() {
    std::vector<float> v = Silence(1.0f);
    Noise n{404};
    Svf f;
    const float notes[8] = {523.25f, 659.25f, 783.99f, 1046.5f, 1318.5f, 1568.0f, 2093.0f, 2637.0f};
    float phase = 0;
    for (size_t i = 0; i < v.size(); ++i) {
        float t = i / static_cast<float>(kRate);
        int step = std::min(7, static_cast<int>(t / 0.055f));
        float local = t - step * 0.055f;
        float freq = notes[step];
        phase += freq / kRate;
        phase -= std::floor(phase);
        float sq = (phase < 0.5f ? 1.0f : -1.0f) * 0.3f + std::sin(kTwoPi * phase) * 0.5f;
        float tail = t > 0.44f ? std::exp(-(t - 0.44f) / 0.18f) : 1.0f;
        float note = sq * Env(local, 0.004f, 0.2f) * tail;
        float lo, bp, hi;
        f.Run(n.Next(), 300 + 6000 * std::min(1.0f, t / 0.6f), 4.0f, lo, bp, hi);
        float sweep = bp * 0.35f * std::sin(3.14159265f * std::min(1.0f, t / 0.9f));
        v[i] = note + sweep;
    }
    Normalise(v, 0.8f);
    return v;
}

// The player is hit: a dull club blow that cracks.
std::vector<float> Hurt() {
    std::vector<float> v = Silence(0.35f);
    Noise n{505};
    OnePole lp;
    float phase = 0;
    for (size_t i = 0; i < v.size(); ++i) {
        float t = i / static_cast<float>(kRate);
        float freq = 180 * std::exp(-t * 9) + 55;
        phase += freq / kRate;
        float thud = std::sin(kTwoPi * phase) * Env(t, 0.002f, 0.09f);
        float crunch = lp.Run(n.Next(), 2200) * Env(t, 0.001f, 0.05f);
        float crack = n.Next() * Env(t, 0.0005f, 0.012f);
        v[i] = thud * 0.9f + crunch * 1.6f + crack * 0.4f;
    }
    Normalise(v, 0.85f);
    return v;
}

// Explosions: noise through a closing low pass over a falling thump.
std::vector<float> Explosion(float seconds, float bright, float thumpHz, float decay, uint32_t seed, float crackle) {
    std::vector<float> v = Silence(seconds);
    Noise n{seed};
    OnePole lp1, lp2;
    float phase = 0;
    float held = 0;
    for (size_t i = 0; i < v.size(); ++i) {
        float t = i / static_cast<float>(kRate);
        float cutoff = 150 + bright * std::exp(-t / (decay * 0.5f));
        float body = lp2.Run(lp1.Run(n.Next(), cutoff), cutoff);
        phase += (thumpHz * std::exp(-t * 6) + 30) / kRate;
        float thump = std::sin(kTwoPi * phase) * Env(t, 0.002f, decay * 0.4f);
        // sample-and-hold crackle for debris
        if ((i % 37) == 0) held = n.Next();
        float deb = (std::fabs(held) > 0.8f ? held : 0.0f) * crackle * Env(t, 0.01f, decay * 0.5f);
        v[i] = body * 3.0f * Env(t, 0.003f, decay) + thump * 0.8f + deb * 0.3f;
    }
    Normalise(v, 0.9f);
    return v;
}

// A bullet cut by the blade: a short crisp pop (it plays very often).
std::vector<float> Pop() {
    std::vector<float> v = Silence(0.12f);
    Noise n{606};
    Svf f;
    float phase = 0;
    for (size_t i = 0; i < v.size(); ++i) {
        float t = i / static_cast<float>(kRate);
        float lo, bp, hi;
        f.Run(n.Next(), 1800 + 2500 * std::exp(-t * 40), 1.2f, lo, bp, hi);
        phase += (900 * std::exp(-t * 30) + 200) / kRate;
        v[i] = bp * Env(t, 0.0005f, 0.025f) + std::sin(kTwoPi * phase) * 0.6f * Env(t, 0.0005f, 0.03f);
    }
    Normalise(v, 0.7f);
    return v;
}

// The player dies: a long roaring blast with rumble and a second burst.
std::vector<float> Death() {
    std::vector<float> a = Explosion(2.2f, 4500, 90, 0.7f, 707, 1.0f);
    std::vector<float> b = Explosion(1.6f, 3000, 60, 0.6f, 708, 0.8f);
    size_t off = static_cast<size_t>(0.35f * kRate);
    for (size_t i = 0; i < b.size() && off + i < a.size(); ++i) a[off + i] += b[i] * 0.7f;
    OnePole lp;
    Noise n{709};
    for (size_t i = 0; i < a.size(); ++i) {
        float t = i / static_cast<float>(kRate);
        a[i] += lp.Run(n.Next(), 90) * 4.0f * std::exp(-t / 1.0f);
    }
    Normalise(a, 0.92f);
    return a;
}

// The boss laser. The game restarts it every frame while the beam lasts, so
// its waveform repeats exactly every 735 samples (one frame at 60 frames per
// second): the restarts join up into a steady, seamless hum.
std::vector<float> Laser() {
    std::vector<float> v = Silence(0.6f);
    const int period = 735;  // 44100 / 60
    for (size_t i = 0; i < v.size(); ++i) {
        float t = i / static_cast<float>(kRate);
        float p = static_cast<float>(i % period) / period;
        float s = 0;
        // harmonics of 60 Hz only: 300, 420, 600, 900 and 1500 Hz
        s += std::sin(kTwoPi * 5 * p) * 0.5f;
        s += std::sin(kTwoPi * 7 * p) * 0.35f;
        s += std::sin(kTwoPi * 10 * p + 1.0f) * 0.3f;
        s += std::sin(kTwoPi * 15 * p) * 0.2f;
        s += std::sin(kTwoPi * 25 * p + 0.5f) * 0.12f;
        float wobble = 0.8f + 0.2f * std::sin(kTwoPi * 2 * p);
        float tail = t > 0.1f ? std::exp(-(t - 0.1f) / 0.2f) : 1.0f;
        v[i] = s * wobble * tail;
    }
    // the beam is restarted by three buffers at once, so keep it quiet
    Normalise(v, 0.3f);
    return v;
}

// What each effect of the list sounds like.
std::vector<float> Make(EffectId id) {
    switch (id) {
    case EffectId::Crash: return Crash();
    case EffectId::Lightning: return Lightning();
    case EffectId::Swing: return Swing();
    case EffectId::PowerUp: return PowerUp();
    case EffectId::Hurt: return Hurt();
    case EffectId::Burn0: return Explosion(0.7f, 3500, 120, 0.22f, 1000, 0.6f);
    case EffectId::Burn1: return Explosion(0.8f, 5000, 90, 0.28f, 1001, 0.9f);
    case EffectId::Burn2: return Explosion(0.35f, 7000, 200, 0.08f, 1002, 0.5f);
    case EffectId::Burn3: return Pop();
    case EffectId::Burn4: return Explosion(1.3f, 4000, 70, 0.45f, 1005, 1.0f);
    case EffectId::Death: return Death();
    case EffectId::Laser: return Laser();
    }
    return {};
}

}  // namespace

bool WriteEffects(const std::string& run) {
    bool ok = true;
    for (size_t k = 0; k < std::size(kEffectFiles); ++k) {
        std::string path = run + "/" + InRunFolder(kEffectFiles[k]);
        bool written = WriteWav(path, Make(static_cast<EffectId>(k)), nullptr, kRate);
        if (!written) std::fprintf(stderr, "cannot write %s\n", path.c_str());
        ok &= written;
    }
    return ok;
}
