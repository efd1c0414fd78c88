// The two looping music tracks: the stage theme (bright, D major) and the
// boss theme (faster, darker, D minor). A small sequencer renders melody,
// chords, bass, arpeggio and drums; everything after the loop end is folded
// back onto the loop start so the loop joins without a seam.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <sstream>

#include "assets/asset_list.h"
#include "assets/gen/audio.h"

namespace {

const float kTwoPi = 6.28318531f;

// The order of these enumerators matters: RenderSong indexes its 14-entry level table by Inst, so
// adding or moving an instrument means changing that table in step.
enum Inst { Lead, LeadDark, Pad, Bass, BassDark, Pluck, Stab, Kick, Snare, HatClosed, HatOpen, Crash, Tom, Riser };

// One note or drum hit. Beat and length are in beats; RenderSong and RenderEvent turn them into
// samples through the song's tempo.
struct Event {
    Inst inst;
    float beat;   // start, in beats from the top of the piece
    float beats;  // length
    // A MIDI note number (69 is A4). Drums added with AddDrum carry 60, and only Tom and the
    // pitched voices read it.
    int midi;
    float vel;
    // Feeds RenderSong's constant-power pan gains; echoes flip it to ±0.7.
    float pan;  // -1 left .. 1 right
};

// A piece is introBars bars played once and then loopBars bars that repeat, at four beats a bar;
// RenderSong derives the loop points from these counts.
struct Song {
    float bpm;
    int introBars;
    int loopBars;
    std::vector<Event> ev;
    // For example, 150 bpm gives 0.4 s per beat.
    float SecondsPerBeat() const { return 60.0f / bpm; }
};

// Parses a letter A–G (uppercase only, since it indexes the table by t[0] - 'A'), an optional # or
// b, then the octave. F#5 gives 5 + 1 = 6 plus 12 × 6 = 78. Bb1 gives 11 − 1 = 10 plus 24 = 34. C4
// gives 60.
int NoteNumber(const std::string& t) {
    static const int base[7] = {9, 11, 0, 2, 4, 5, 7};  // A B C D E F G
    int n = base[t[0] - 'A'];
    size_t i = 1;
    if (i < t.size() && t[i] == '#')
        n++, i++;
    else if (i < t.size() && t[i] == 'b')
        n--, i++;
    int oct = std::atoi(t.c_str() + i);
    return 12 * (oct + 1) + n;
}

// Equal temperament around MIDI 69 = 440 Hz, so 81 gives 880 Hz and 57 gives 220 Hz.
float Freq(int midi) { return 440.0f * std::pow(2.0f, (midi - 69) / 12.0f); }

// "F#5:2 r:1 A5:1" with lengths in eighth notes; returns the beats used.
float AddLine(Song& s, Inst inst, float beat, const char* text, float vel, float pan, int transpose = 0) {
    // Each whitespace-separated token is NAME:LEN. LEN is in eighth notes, so it is halved into
    // beats: "F#5:2" lasts 1 beat. The rest "r" only moves the time on.
    std::istringstream in(text);
    std::string tok;
    float at = beat;
    while (in >> tok) {
        size_t colon = tok.find(':');
        float len = std::atof(tok.c_str() + colon + 1) * 0.5f;
        std::string name = tok.substr(0, colon);
        // transpose shifts every parsed note by semitones. The boss theme uses −12 for its
        // octave-lower double.
        if (name != "r") s.ev.push_back({inst, at, len, NoteNumber(name) + transpose, vel, pan});
        at += len;
    }
    return at - beat;
}

// All tones share one start and length. Pans alternate by token order, starting left: in "D4 F#4
// A4", D is at −0.35, F# at +0.35 and A at −0.35.
void AddChord(Song& s, Inst inst, float beat, float beats, const char* notes, float vel) {
    std::istringstream in(notes);
    std::string tok;
    int k = 0;
    while (in >> tok) {
        float pan = (k % 2 ? 0.35f : -0.35f);
        s.ev.push_back({inst, beat, beats, NoteNumber(tok), vel, pan});
        ++k;
    }
}

void AddDrum(Song& s, Inst inst, float beat, float vel, float pan = 0) {
    // The 0.25-beat length has no effect for the drum voices, because RenderEvent sets their
    // length to zero and lets only their decay tail count.
    s.ev.push_back({inst, beat, 0.25f, 60, vel, pan});
}

// A ping-pong echo of one instrument, written as quieter delayed notes.
void AddEchoes(Song& s, Inst inst, float delayBeats, float gain) {
    // Only the events present on entry are scanned, so the appended echoes are never echoed again.
    // Each event is copied by value because push_back may reallocate s.ev.
    size_t n = s.ev.size();
    for (size_t i = 0; i < n; ++i) {
        Event e = s.ev[i];
        if (e.inst != inst) continue;
        e.beat += delayBeats;
        e.vel *= gain;
        // Any positive pan echoes at −0.7, and zero or negative pans echo at +0.7. A lead at 0.1
        // therefore answers from the left, and the −0.4 harmony answers from the right.
        e.pan = e.pan > 0 ? -0.7f : 0.7f;
        s.ev.push_back(e);
    }
}

// Diatonic third below within a scale given by its pitch classes.
int ThirdBelow(int midi, const int* scale) {
    // Walks down a semitone at a time and counts the pitches that belong to the scale, stopping on
    // the second one. In D major, F#5 (78) skips F (77), counts E (76), skips D# (75) and stops on
    // D (74). The double modulo keeps the pitch class in 0–11.
    int steps = 0, n = midi;
    while (steps < 2) {
        --n;
        for (int k = 0; k < 7; ++k)
            if (((n % 12) + 12) % 12 == scale[k]) {
                ++steps;
                break;
            }
    }
    return n;
}

// ---- Voices ----

float PolyBlep(float t, float dt) {
    // This is a polynomial correction that is nonzero only within one phase step (dt) of the wrap
    // at 0/1. Subtracting it smooths the saw's jump, so fewer aliased harmonics fold back.
    if (t < dt) {
        t /= dt;
        return t + t - t * t - 1;
    }
    if (t > 1 - dt) {
        t = (t - 1) / dt;
        return t * t + t + t + 1;
    }
    return 0;
}

// The phase runs in [0, 1) and advances by f / kRate on each call, so each oscillator must be
// called exactly once per sample for its pitch to be right. f may change on every call, which is
// how vibrato and sweeps are made.
struct Osc {
    float phase = 0;
    float Saw(float f) {
        float dt = f / kRate;
        float v = 2 * phase - 1 - PolyBlep(phase, dt);
        phase += dt;
        if (phase >= 1) phase -= 1;
        return v;
    }
    float Square(float f, float width = 0.5f) {
        float dt = f / kRate;
        // The rising edge sits at phase 0 and gets +blep. The falling edge sits at phase width, so
        // the phase is shifted to put that edge at 0 before its −blep.
        float v =
            (phase < width ? 1.0f : -1.0f) + PolyBlep(phase, dt) - PolyBlep(std::fmod(phase + 1 - width, 1.0f), dt);
        phase += dt;
        if (phase >= 1) phase -= 1;
        return v;
    }
    float Sine(float f) {
        float v = std::sin(kTwoPi * phase);
        phase += f / kRate;
        if (phase >= 1) phase -= 1;
        return v;
    }
};

// The envelope rises linearly to 1 over a, falls linearly to sus over d, then holds. Once t passes
// len, whatever level it has is scaled linearly down to 0 over r. With len 1 and r 0.25, the level
// at t = 1.125 is halved.
float Adsr(float t, float len, float a, float d, float sus, float r) {
    float v;
    if (t < a)
        v = t / a;
    else if (t < a + d)
        v = 1 - (1 - sus) * (t - a) / d;
    else
        v = sus;
    if (t > len) v *= std::max(0.0f, 1 - (t - len) / r);
    return v;
}

// Renders one event into out (mono), returns how many samples it fills.
void RenderEvent(const Event& e, float spb, uint32_t seed, std::vector<float>& out) {
    // The event is rendered into out, which is resized to its sounding length plus the
    // instrument's tail.
    float len = e.beats * spb;
    float f = Freq(e.midi);
    Osc o1, o2, o3;
    // The three oscillators start at different phases so that detuned copies do not peak together
    // on the first sample.
    o2.phase = 0.33f;
    o3.phase = 0.71f;
    // Multiplying by a large odd constant gives each consecutive seed from RenderSong its own
    // noise stream. The seeds come from event order, so reordering events changes the drums'
    // noise.
    Noise n{seed * 2654435761u + 12345u};
    Svf svf;
    OnePole lp, hp;
    float tail = 0;
    // The drum voices set len to 0, so their buffer is just the decay time. Pitched voices add a
    // release tail after the note's own length.
    switch (e.inst) {
    case Lead:
    case LeadDark: tail = 0.25f; break;
    case Pad: tail = 0.6f; break;
    case Bass:
    case BassDark: tail = 0.08f; break;
    case Pluck: tail = 0.25f; break;
    case Stab: tail = 0.15f; break;
    case Kick:
        len = 0;
        tail = 0.45f;
        break;
    case Snare:
        len = 0;
        tail = 0.3f;
        break;
    case HatClosed:
        len = 0;
        tail = 0.08f;
        break;
    case HatOpen:
        len = 0;
        tail = 0.35f;
        break;
    case Crash:
        len = 0;
        tail = 1.8f;
        break;
    case Tom:
        len = 0;
        tail = 0.4f;
        break;
    case Riser: tail = 0.05f; break;
    }
    size_t count = static_cast<size_t>((len + tail) * kRate);
    out.assign(count, 0.0f);
    float lo, bp, hi;
    for (size_t i = 0; i < count; ++i) {
        float t = i / static_cast<float>(kRate);
        float v = 0;
        switch (e.inst) {
        case Lead: {
            // The vibrato is 0.6% at 5.5 Hz. It fades in from 0.18 s over a further 0.25 s, so
            // short notes stay steady.
            float vib = 1 + 0.006f * std::sin(kTwoPi * 5.5f * t) * std::min(1.0f, std::max(0.0f, t - 0.18f) * 4);
            float x =
                o1.Saw(f * vib * 1.003f) * 0.5f + o2.Saw(f * vib * 0.997f) * 0.5f + o3.Square(f * vib * 0.5f) * 0.2f;
            // The cutoff starts near 5000 Hz above the pitch and settles toward 1200 Hz above it,
            // which gives a bright attack that tracks the note.
            svf.Run(x, 1200 + 3800 * std::exp(-t * 6) + f, 1.2f, lo, bp, hi);
            v = lo * Adsr(t, len, 0.01f, 0.2f, 0.75f, tail);
            break;
        }
        case LeadDark: {
            float vib = 1 + 0.008f * std::sin(kTwoPi * 6.0f * t) * std::min(1.0f, std::max(0.0f, t - 0.15f) * 4);
            float x = o1.Saw(f * vib * 1.004f) * 0.5f + o2.Square(f * vib * 0.996f, 0.3f) * 0.4f +
                      o3.Saw(f * vib * 2.0f) * 0.15f;
            // tanh adds soft saturation that grits the darker lead.
            x = std::tanh(x * 1.8f);
            svf.Run(x, 900 + 3000 * std::exp(-t * 5) + f * 1.5f, 1.6f, lo, bp, hi);
            v = lo * Adsr(t, len, 0.008f, 0.25f, 0.7f, tail);
            break;
        }
        case Pad: {
            float x = o1.Saw(f * 1.006f) + o2.Saw(f * 0.994f) + o3.Saw(f * 0.5f) * 0.5f;
            svf.Run(x, 900 + 300 * std::sin(kTwoPi * 0.3f * t), 0.8f, lo, bp, hi);
            v = lo * 0.35f * Adsr(t, len, 0.25f, 0.4f, 0.8f, tail);
            break;
        }
        case Bass: {
            float x = o1.Saw(f) * 0.6f + o2.Square(f * 0.5f) * 0.5f;
            svf.Run(x, 300 + 1500 * std::exp(-t * 18), 1.5f, lo, bp, hi);
            v = lo * Adsr(t, len, 0.004f, 0.1f, 0.7f, tail);
            break;
        }
        case BassDark: {
            float x = o1.Saw(f) * 0.6f + o2.Saw(f * 1.01f) * 0.4f + o3.Square(f * 0.5f) * 0.5f;
            x = std::tanh(x * 2.5f);
            svf.Run(x, 250 + 2200 * std::exp(-t * 22), 2.0f, lo, bp, hi);
            v = lo * Adsr(t, len, 0.003f, 0.08f, 0.6f, tail);
            break;
        }
        case Pluck: {
            float x = o1.Square(f, 0.25f);
            svf.Run(x, 600 + 5000 * std::exp(-t * 25), 1.0f, lo, bp, hi);
            // Pluck uses its own exponential decay with a 3 ms fade-in, which avoids a click, in
            // place of Adsr, and then releases linearly after len.
            v = lo * std::exp(-t * 9) * (t < 0.003f ? t / 0.003f : 1.0f);
            if (t > len) v *= std::max(0.0f, 1 - (t - len) / tail);
            break;
        }
        case Stab: {
            float x = o1.Saw(f * 1.005f) + o2.Saw(f * 0.995f);
            svf.Run(x, 500 + 4000 * std::exp(-t * 14), 1.0f, lo, bp, hi);
            v = lo * 0.5f * Adsr(t, len, 0.005f, 0.12f, 0.3f, tail);
            break;
        }
        case Kick: {
            // The pitch drops from 158 Hz toward 48 Hz within a few tens of milliseconds. A brief
            // noise click marks the beater.
            float pf = 48 + 110 * std::exp(-t * 28);
            v = o1.Sine(pf) * std::exp(-t * 7) * 1.1f + n.Next() * std::exp(-t * 300) * 0.3f;
            v = std::tanh(v * 1.5f);
            break;
        }
        case Snare: {
            float tone = o1.Sine(190 * (1 + 0.3f * std::exp(-t * 40))) * std::exp(-t * 25);
            svf.Run(n.Next(), 3500, 0.7f, lo, bp, hi);
            v = tone * 0.6f + (bp * 0.8f + hi * 0.4f) * std::exp(-t * 14);
            break;
        }
        case HatClosed:
        case HatOpen: {
            float x = n.Next();
            // Subtracting a low-passed copy leaves only the content above roughly 7 kHz.
            float h = x - lp.Run(x, 7000);
            // A closed hat dies at 60/s and an open one at 11/s, about 0.08 s against 0.35 s,
            // which matches their tails.
            v = h * std::exp(-t * (e.inst == HatClosed ? 60.0f : 11.0f));
            break;
        }
        case Crash: {
            float x = n.Next();
            float h = x - lp.Run(x, 4500);
            v = h * std::exp(-t * 2.2f) * (t < 0.002f ? t / 0.002f : 1);
            break;
        }
        case Tom: {
            float pf = f * (1 + 0.6f * std::exp(-t * 20));
            v = o1.Sine(pf) * std::exp(-t * 9) + n.Next() * std::exp(-t * 60) * 0.2f;
            break;
        }
        case Riser: {
            // x runs from 0 to 1 across the event. Cutoff and level both rise with x², and max()
            // keeps a zero-length riser from dividing by zero.
            float x = t / std::max(len, 0.01f);
            svf.Run(n.Next(), 300 + 7000 * x * x, 3.0f, lo, bp, hi);
            v = bp * x * x * (t > len ? std::max(0.0f, 1 - (t - len) / tail) : 1.0f);
            break;
        }
        }
        out[i] = v * e.vel;
    }
}

// Simple stereo reverb: parallel combs into allpasses per channel.
void Reverb(const std::vector<float>& in, std::vector<float>& outL, std::vector<float>& outR, float mix) {
    // The left and right delays differ slightly, so the channels decorrelate into a wide tail. The
    // wet signal is added into outL and outR, which must be at least as long as in.
    const int combL[4] = {1557, 1617, 1491, 1422}, combR[4] = {1581, 1641, 1515, 1446};
    const int apL[2] = {556, 441}, apR[2] = {579, 464};
    // The same four-comb, two-allpass network runs once per channel. Each delay line is a circular
    // buffer whose length is its delay in samples.
    auto run = [&](const int* combs, const int* aps, std::vector<float>& out) {
        std::vector<std::vector<float>> cb(4), ab(2);
        std::vector<size_t> ci(4, 0), ai(2, 0);
        std::vector<float> damp(4, 0);
        for (int k = 0; k < 4; ++k) cb[k].assign(combs[k], 0);
        for (int k = 0; k < 2; ++k) ab[k].assign(aps[k], 0);
        for (size_t i = 0; i < in.size(); ++i) {
            // The input is scaled by 0.2 so that the four summed combs stay in range.
            float x = in[i] * 0.2f, acc = 0;
            for (int k = 0; k < 4; ++k) {
                float y = cb[k][ci[k]];
                // A one-pole low-pass in each comb's feedback makes highs die sooner. The 0.82
                // feedback sets how long the tail rings.
                damp[k] = y * 0.6f + damp[k] * 0.4f;
                cb[k][ci[k]] = x + damp[k] * 0.82f;
                ci[k] = (ci[k] + 1) % cb[k].size();
                acc += y;
            }
            for (int k = 0; k < 2; ++k) {
                float b = ab[k][ai[k]];
                // This is an allpass stage with gain 0.5, which smears the comb echoes without
                // colouring the level.
                float y = -acc + b;
                ab[k][ai[k]] = acc + b * 0.5f;
                ai[k] = (ai[k] + 1) % ab[k].size();
                acc = y;
            }
            out[i] += acc * mix;
        }
    };
    run(combL, apL, outL);
    run(combR, apR, outR);
}

bool RenderSong(const Song& s, const std::string& path, const char* title) {
    const float spb = s.SecondsPerBeat();
    // For the stage theme, 2 × 4 × 0.4 s gives a loop start of 3.2 s. Its loop end is 26 × 4 × 0.4
    // = 41.6 s.
    const long loopStart = std::lround(s.introBars * 4 * spb * kRate);
    const long loopEnd = std::lround((s.introBars + s.loopBars) * 4 * spb * kRate);
    // Five spare seconds hold the notes, echoes and reverb that ring past the loop end; they are
    // folded back later.
    const size_t total = static_cast<size_t>(loopEnd + 5 * kRate);
    std::vector<float> dryL(total, 0), dryR(total, 0), send(total, 0);
    std::vector<float> buf;
    uint32_t seed = 1;
    for (const Event& e : s.ev) {
        RenderEvent(e, spb, seed++, buf);
        size_t at = static_cast<size_t>(std::lround(e.beat * spb * kRate));
        // mix levels: melody forward, low end held back so it does not mask it
        static const float level[] = {1.45f, 1.45f, 1.0f, 0.72f, 0.78f, 1.2f, 1.0f,
                                      0.72f, 0.9f,  1.0f, 1.0f,  0.8f,  0.9f, 1.0f};
        // The 14 entries follow the Inst order exactly.
        float g = level[e.inst];
        // This is constant-power panning. A pan of 0 gives √0.5 ≈ 0.707 per side, and a pan of 1
        // gives 0 left and the full g right.
        float gl = g * std::sqrt(0.5f * (1 - e.pan)), gr = g * std::sqrt(0.5f * (1 + e.pan));
        float wet = 0;
        switch (e.inst) {
        case Lead:
        case LeadDark: wet = 0.5f; break;
        case Pad:
        case Stab: wet = 0.6f; break;
        case Pluck: wet = 0.4f; break;
        case Snare:
        case Tom: wet = 0.35f; break;
        case Crash:
        case Riser: wet = 0.3f; break;
        default: wet = 0.05f; break;
        }
        // Anything that would run past the buffer's end is dropped.
        for (size_t i = 0; i < buf.size() && at + i < total; ++i) {
            dryL[at + i] += buf[i] * gl;
            dryR[at + i] += buf[i] * gr;
            send[at + i] += buf[i] * wet * g;
        }
    }
    // The reverb is added before the fold, so its tail crosses the seam too.
    Reverb(send, dryL, dryR, 0.9f);
    // fold everything past the loop end back onto the loop start
    for (size_t i = static_cast<size_t>(loopEnd); i < total; ++i) {
        size_t j = static_cast<size_t>(loopStart) + (i - static_cast<size_t>(loopEnd));
        dryL[j] += dryL[i];
        dryR[j] += dryR[i];
    }
    Stereo st;
    // Only up to loopEnd is kept; the folded spare seconds are dropped.
    st.l.assign(dryL.begin(), dryL.begin() + loopEnd);
    st.r.assign(dryR.begin(), dryR.begin() + loopEnd);
    float peak = 0.0001f;
    for (size_t i = 0; i < st.l.size(); ++i) peak = std::max(peak, std::max(std::fabs(st.l[i]), std::fabs(st.r[i])));
    // The peak is driven to 1.3 into tanh and then scaled by 0.85, so no sample can exceed 0.85 in
    // magnitude.
    float gain = 1.3f / peak;
    for (size_t i = 0; i < st.l.size(); ++i) {
        st.l[i] = std::tanh(st.l[i] * gain) * 0.85f;
        st.r[i] = std::tanh(st.r[i] * gain) * 0.85f;
    }
    // The loop is passed as a start and length in samples.
    bool ok = WriteOgg(path, st, loopStart, loopEnd - loopStart, title);
    if (!ok) std::fprintf(stderr, "cannot write %s\n", path.c_str());
    return ok;
}

// ---- The stage theme ----

Song StageTheme() {
    // The tempo is 150 bpm, with 2 intro bars and 24 loop bars. The 24 must match the bar loop
    // below, which forms three 8-bar sections: A, B, then A with harmony.
    Song s{150, 2, 24, {}};
    // These are the pitch classes D E F# G A B C# that ThirdBelow walks.
    const int major[7] = {2, 4, 6, 7, 9, 11, 1};  // D major
    // Each string sums to 8 eighths, which is 4 beats or one bar; "F#5:2 A5:2 D6:3 C#6:1" is 2 + 2
    // + 3 + 1.
    const char* melodyA[8] = {
        "F#5:2 A5:2 D6:3 C#6:1",      "B5:2 A5:2 E5:4",  "F#5:2 A5:2 B5:2 C#6:1 D6:1", "E6:3 D6:1 B5:4",
        "A5:2 F#5:1 A5:1 D6:2 F#6:2", "E6:3 C#6:1 A5:4", "B5:2 D6:2 G5:2 B5:2",        "A5:3 G5:1 E5:2 C#5:2",
    };
    const char* melodyB[8] = {
        "G5:3 F#5:1 E5:2 B4:2", "D5:2 G5:2 B5:3 A5:1", "F#5:4 A5:2 D5:2",      "E5:6 r:2",
        "G5:2 B5:2 E6:3 D6:1",  "D6:2 B5:2 G5:2 B5:2", "C#6:3 B5:1 A5:2 E5:2", "A5:2 B5:2 C#6:2 E6:2",
    };
    const char* chordsA[8] = {"D4 F#4 A4", "C#4 E4 A4", "D4 F#4 B4", "D4 G4 B4",
                              "D4 F#4 A4", "C#4 E4 A4", "D4 G4 B4",  "C#4 E4 A4"};
    const char* chordsB[8] = {"E4 G4 B4", "D4 G4 B4", "D4 F#4 A4", "C#4 E4 A4",
                              "E4 G4 B4", "D4 G4 B4", "C#4 E4 A4", "C#4 E4 G4"};
    const char* rootsA[8] = {"D2", "A1", "B1", "G1", "D2", "A1", "G1", "A1"};
    const char* rootsB[8] = {"E2", "G1", "D2", "A1", "E2", "G1", "A1", "A1"};

    // intro: pads swell, drums fill into the loop
    AddChord(s, Pad, 0, 4, "D4 F#4 A4", 0.5f);
    AddChord(s, Pad, 4, 4, "C#4 E4 A4", 0.5f);
    for (int i = 0; i < 8; ++i) AddDrum(s, HatClosed, i * 0.5f, 0.25f, 0.3f);
    // The snare roll grows from 0.3 to 0.79 over the second intro bar.
    for (int i = 0; i < 8; ++i) AddDrum(s, Snare, 4 + i * 0.5f, 0.3f + i * 0.07f);
    // The riser spans beats 4–8, ending on the loop start; its note number is not read.
    s.ev.push_back({Riser, 4, 4, 60, 0.35f, 0});

    for (int bar = 0; bar < 24; ++bar) {
        int sec = bar / 8, k = bar % 8;
        // The intro takes beats 0–7, so loop bar 0 starts at beat 8.
        float b0 = (2 + bar) * 4.0f;
        bool isB = sec == 1;
        const char* chord = isB ? chordsB[k] : chordsA[k];
        const char* root = isB ? rootsB[k] : rootsA[k];
        // melody; the last section doubles it with a third below
        const char* mel = isB ? melodyB[k] : melodyA[k];
        // The final bar gets a rising line that leads back into the loop's first bar.
        if (sec == 2 && k == 7) mel = "A5:2 C#6:2 E6:2 D6:2";
        AddLine(s, Lead, b0, mel, 0.32f, 0.1f);
        if (sec == 2) {
            size_t first = s.ev.size();
            AddLine(s, Lead, b0, mel, 0.18f, -0.4f);
            // Only the copy just added is lowered a third, which leaves the main line untouched.
            for (size_t i = first; i < s.ev.size(); ++i) s.ev[i].midi = ThirdBelow(s.ev[i].midi, major);
        }
        AddChord(s, Pad, b0, 4, chord, isB ? 0.5f : 0.38f);
        // bass: eighths with an octave lift
        int r = NoteNumber(root);
        for (int i = 0; i < 8; ++i) {
            int m = r + ((i == 3 || i == 6) ? 12 : 0);
            // At 0.42 beats the bass notes are a little shorter than an eighth (0.5 beats), so
            // they sound detached. The octave lifts fall on eighths 3 and 6.
            s.ev.push_back({Bass, b0 + i * 0.5f, 0.42f, m, 0.55f, 0});
        }
        // arpeggio of the chord over two octaves in sixteenths
        {
            std::istringstream in(chord);
            std::string tok;
            std::vector<int> tones;
            while (in >> tok) tones.push_back(NoteNumber(tok) + 12);
            const int order[16] = {0, 1, 2, 3, 2, 1, 0, 1, 2, 3, 4, 3, 2, 1, 2, 3};
            for (int i = 0; i < 16; ++i) {
                int idx = order[i];
                // Indexes 0–2 are the chord tones, and 3–4 wrap into the next octave: 3 is the
                // root +12 and 4 is the second tone +12.
                int m = tones[idx % 3] + 12 * (idx / 3);
                s.ev.push_back({Pluck, b0 + i * 0.25f, 0.2f, m, 0.12f, (i % 2) ? 0.5f : -0.5f});
            }
        }
        // drums
        if (k == 0) AddDrum(s, Crash, b0, 0.35f, -0.2f);
        AddDrum(s, Kick, b0, 0.9f);
        AddDrum(s, Kick, b0 + 1.5f, 0.6f);
        AddDrum(s, Kick, b0 + 2, 0.85f);
        AddDrum(s, Snare, b0 + 1, 0.6f);
        AddDrum(s, Snare, b0 + 3, 0.6f);
        // The last eighth of each bar is an open hat.
        for (int i = 0; i < 8; ++i) AddDrum(s, i == 7 ? HatOpen : HatClosed, b0 + i * 0.5f, i % 2 ? 0.22f : 0.3f, 0.3f);
        if (k == 7) {
            for (int i = 0; i < 4; ++i) AddDrum(s, Snare, b0 + 3 + i * 0.25f, 0.25f + i * 0.08f);
        }
    }
    // The echoes are added last, so they also cover the harmony line. The delay is 0.75 beats, a
    // dotted eighth.
    AddEchoes(s, Lead, 0.75f, 0.3f);
    return s;
}

// ---- The boss theme ----

Song BossTheme() {
    // The tempo is 172 bpm, with the same 2 + 24 bar layout as the stage theme.
    Song s{172, 2, 24, {}};
    // These are D E F G A Bb C#, the harmonic minor with its raised seventh.
    const int minor[7] = {2, 4, 5, 7, 9, 10, 1};  // D harmonic minor
    const char* melodyA[8] = {
        "D5:3 F5:3 A5:2",      "G5:2 F5:2 E5:2 C#5:2", "D5:3 F5:3 Bb5:2",      "A5:4 G5:2 E5:2",
        "D6:3 C6:1 A5:2 F5:2", "G5:2 A5:2 F5:2 D5:2",  "Bb5:3 A5:1 G5:2 D5:2", "C#5:4 E5:2 A5:2",
    };
    const char* melodyB[8] = {
        "F5:2 Bb5:2 D6:4",      "E6:2 D6:2 C6:2 G5:2", "A5:6 F5:2",       "D5:8",
        "D6:2 C6:2 Bb5:2 F5:2", "G5:2 A5:2 C6:2 E6:2", "F6:3 E6:3 C#6:2", "A5:4 E5:2 C#5:2",
    };
    const char* chordsA[8] = {"D4 F4 A4", "D4 F4 A4", "D4 F4 Bb4", "C4 E4 G4",
                              "D4 F4 A4", "D4 F4 A4", "D4 G4 Bb4", "C#4 E4 A4"};
    const char* chordsB[8] = {"D4 F4 Bb4", "C4 E4 G4", "D4 F4 A4",  "D4 F4 A4",
                              "D4 F4 Bb4", "C4 E4 G4", "C#4 E4 A4", "C#4 E4 A4"};
    const char* rootsA[8] = {"D2", "D2", "Bb1", "C2", "D2", "D2", "G1", "A1"};
    const char* rootsB[8] = {"Bb1", "C2", "D2", "D2", "Bb1", "C2", "A1", "A1"};

    // intro: a pulsing low D, toms and a rising sweep
    for (int i = 0; i < 16; ++i) s.ev.push_back({BassDark, i * 0.5f, 0.4f, NoteNumber("D2"), 0.5f, 0});
    for (int i = 0; i < 4; ++i) AddDrum(s, Kick, i * 1.0f, 0.8f);
    const char* toms[8] = {"A2", "A2", "F2", "F2", "D2", "D2", "A1", "A1"};
    for (int i = 0; i < 8; ++i)
        s.ev.push_back({Tom, 4 + i * 0.5f, 0.25f, NoteNumber(toms[i]), 0.6f, i % 2 ? 0.4f : -0.4f});
    // The riser spans beats 2–8 and ends on the loop start.
    s.ev.push_back({Riser, 2, 6, 60, 0.4f, 0});
    AddChord(s, Pad, 0, 8, "D3 A3 D4", 0.4f);

    for (int bar = 0; bar < 24; ++bar) {
        int sec = bar / 8, k = bar % 8;
        float b0 = (2 + bar) * 4.0f;
        bool isB = sec == 1;
        const char* chord = isB ? chordsB[k] : chordsA[k];
        const char* root = isB ? rootsB[k] : rootsA[k];
        const char* mel = isB ? melodyB[k] : melodyA[k];
        AddLine(s, LeadDark, b0, mel, 0.3f, 0.05f);
        if (sec == 2) {
            size_t first = s.ev.size();
            AddLine(s, LeadDark, b0, mel, 0.16f, -0.45f);
            for (size_t i = first; i < s.ev.size(); ++i) s.ev[i].midi = ThirdBelow(s.ev[i].midi, minor);
            // A third voice doubles the melody an octave below, unharmonised.
            AddLine(s, LeadDark, b0, mel, 0.1f, 0.45f, -12);
        }
        // off-beat chord stabs, a held pad in the middle section
        if (isB) AddChord(s, Pad, b0, 4, chord, 0.45f);
        // The stabs fall on the off-beats 0.5, 1.5, 2.5 and 3.5.
        for (int i = 0; i < 4; ++i) AddChord(s, Stab, b0 + i + 0.5f, 0.3f, chord, 0.22f);
        // galloping bass in sixteenths
        int r = NoteNumber(root);
        for (int i = 0; i < 16; ++i) {
            // The second sixteenth of each beat is dropped, giving the gallop: hit, rest, hit,
            // hit.
            if (i % 4 == 1) continue;
            int m = r + ((i % 8 == 6) ? 12 : 0);
            s.ev.push_back({BassDark, b0 + i * 0.25f, 0.2f, m, 0.55f, 0});
        }
        // drums: double kicks, backbeat snare, running hats
        if (k % 4 == 0) AddDrum(s, Crash, b0, 0.4f, 0.25f);
        const float kicks[6] = {0, 0.75f, 1.5f, 2, 2.75f, 3.5f};
        for (float kb : kicks) AddDrum(s, Kick, b0 + kb, 0.85f);
        AddDrum(s, Snare, b0 + 1, 0.7f);
        AddDrum(s, Snare, b0 + 3, 0.7f);
        for (int i = 0; i < 16; ++i) AddDrum(s, HatClosed, b0 + i * 0.25f, i % 2 ? 0.13f : 0.22f, -0.3f);
        if (k == 7) {
            // The fill reuses toms[2..7], descending from F2 to A1.
            for (int i = 0; i < 6; ++i)
                s.ev.push_back(
                    {Tom, b0 + 2.5f + i * 0.25f, 0.25f, NoteNumber(toms[i + 2]), 0.5f, i % 2 ? 0.4f : -0.4f});
        }
    }
    AddEchoes(s, LeadDark, 0.75f, 0.22f);
    return s;
}

}  // namespace

bool WriteMusic(const std::string& run) {
    bool ok = true;
    // Each slot of kMusicFiles is mapped to its song through MusicId, and the title is passed to
    // WriteOgg.
    for (size_t k = 0; k < std::size(kMusicFiles); ++k) {
        std::string path = run + "/" + InRunFolder(kMusicFiles[k]);
        switch (static_cast<MusicId>(k)) {
        case MusicId::Stage: ok &= RenderSong(StageTheme(), path, "Fairwind"); break;
        case MusicId::Boss: ok &= RenderSong(BossTheme(), path, "Crimson Warship"); break;
        }
    }
    return ok;
}
