/*
 * Writes 16-bit PCM WAV files and looped stereo Ogg Vorbis files, reads back the first channel of
 * a 16-bit WAV, and provides a repeatable noise source and two filters for synthesis. FinishVoice
 * connects the reader and writer: it reads a recorded voice, trims and brightens it, normalises
 * it, then writes it as a mono WAV at the rate it came in. Noise, OnePole and Svf keep their state
 * between calls, so each signal needs its own instance, fed one sample per call in time order.
 * OnePole and Svf take the cutoff on every call and compute their coefficients from kRate.
 */
#include "assets/gen/audio.h"

#include <vorbis/vorbisenc.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "assets/gen/raster.h"

// WAV fields are little-endian, so the bytes are split by shifting and the result does not depend
// on the host's byte order.
static void Put16(FILE* f, int v) {
    unsigned char b[2] = {static_cast<unsigned char>(v), static_cast<unsigned char>(v >> 8)};
    std::fwrite(b, 1, 2, f);
}
static void Put32(FILE* f, uint32_t v) {
    unsigned char b[4] = {static_cast<unsigned char>(v), static_cast<unsigned char>(v >> 8),
                          static_cast<unsigned char>(v >> 16), static_cast<unsigned char>(v >> 24)};
    std::fwrite(b, 1, 4, f);
}
// Clamps to -1..1 before scaling, so out-of-range samples saturate instead of wrapping. Full scale
// is ±32767, so -1.0 maps to -32767 and not -32768; for example 0.5 gives lround(16383.5) = 16384.
static int16_t ToPcm(float v) {
    v = std::max(-1.0f, std::min(1.0f, v));
    return static_cast<int16_t>(std::lround(v * 32767.0f));
}

// Only left's size sets the frame count, so a given right must be at least that long. Frames are
// written interleaved as left then right.
bool WriteWav(const std::string& path, const std::vector<float>& left, const std::vector<float>* right, int rate) {
    if (!MakeParentDirs(path)) return false;
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return false;
    int channels = right ? 2 : 1;
    uint32_t frames = static_cast<uint32_t>(left.size());
    // For example, 44100 stereo frames give 44100 * 2 * 2 = 176400 bytes of sample data.
    uint32_t bytes = frames * channels * 2;
    std::fwrite("RIFF", 1, 4, f);
    // The RIFF size counts everything after its own 8 bytes: 4 for "WAVE", 24 for the fmt chunk
    // and 8 for the data header make 36, plus the samples.
    Put32(f, 36 + bytes);
    std::fwrite("WAVEfmt ", 1, 8, f);
    // A 16-byte fmt chunk with format 1, plain PCM.
    Put32(f, 16);
    Put16(f, 1);
    Put16(f, channels);
    Put32(f, static_cast<uint32_t>(rate));
    // Byte rate and block align both assume 2 bytes per sample per channel, matching the 16 bits
    // written next.
    Put32(f, static_cast<uint32_t>(rate * channels * 2));
    Put16(f, channels * 2);
    Put16(f, 16);
    std::fwrite("data", 1, 4, f);
    Put32(f, bytes);
    std::vector<int16_t> buf;
    buf.reserve(static_cast<size_t>(frames) * channels);
    for (uint32_t i = 0; i < frames; ++i) {
        buf.push_back(ToPcm(left[i]));
        if (right) buf.push_back(ToPcm((*right)[i]));
    }
    for (int16_t v : buf) Put16(f, v);
    return std::fclose(f) == 0;
}

// Loads the whole file, then walks the RIFF chunks. It returns only the first channel, as floats
// in -1..1, and sets rate from the fmt chunk. A data chunk counts only after a 16-bit fmt chunk,
// so a file with data before fmt is rejected. rate may already have been changed when this returns
// false.
bool ReadWav(const std::string& path, std::vector<float>& out, int& rate) {
    FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) return false;
    std::vector<unsigned char> data;
    unsigned char buf[65536];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) data.insert(data.end(), buf, buf + n);
    std::fclose(f);
    auto get16 = [&](size_t at) { return static_cast<int>(data[at] | (data[at + 1] << 8)); };
    auto get32 = [&](size_t at) {
        return static_cast<uint32_t>(data[at] | (data[at + 1] << 8) | (data[at + 2] << 16) |
                                     (static_cast<uint32_t>(data[at + 3]) << 24));
    };
    if (data.size() < 12 || std::memcmp(data.data(), "RIFF", 4) || std::memcmp(data.data() + 8, "WAVE", 4))
        return false;
    int channels = 0, bits = 0;
    size_t at = 12;
    while (at + 8 <= data.size()) {
        uint32_t size = get32(at + 4);
        size_t body = at + 8;
        // espeak-ng streams its WAV and may leave the data size at 0xFFFFFFFF
        size_t avail = data.size() - body;
        // Clamping the declared size to the bytes present lets a streamed size such as 0xFFFFFFFF
        // read to the end of the file.
        size_t len = std::min<size_t>(size, avail);
        if (!std::memcmp(data.data() + at, "fmt ", 4) && len >= 16) {
            channels = get16(body + 2);
            rate = static_cast<int>(get32(body + 4));
            bits = get16(body + 14);
        } else if (!std::memcmp(data.data() + at, "data", 4)) {
            if (bits != 16 || channels < 1) return false;
            // Each frame is 2 bytes per channel; for example, 400 stereo bytes give 100 frames,
            // and reading at body + i * 4 takes only the left sample.
            size_t frames = len / (2 * channels);
            out.resize(frames);
            for (size_t i = 0; i < frames; ++i) {
                int v = get16(body + i * 2 * channels);
                // Turns the unsigned 16-bit value back into a signed one: 65535 becomes -1.
                if (v >= 32768) v -= 65536;
                out[i] = v / 32768.0f;
            }
            return true;
        }
        // RIFF pads odd-sized chunks with one byte, so an odd len skips one extra byte.
        at = body + len + (len & 1);
    }
    return false;
}

// Encodes st at kRate in variable bit rate at quality 0.5, and tags the loop points and title as
// comments. st.r must be at least as long as st.l, which alone sets the length.
bool WriteOgg(const std::string& path, const Stereo& st, long loopStart, long loopLength, const char* title) {
    if (!MakeParentDirs(path)) return false;
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return false;
    vorbis_info vi;
    vorbis_info_init(&vi);
    if (vorbis_encode_init_vbr(&vi, 2, kRate, 0.5f) != 0) {
        std::fclose(f);
        return false;
    }
    vorbis_comment vc;
    vorbis_comment_init(&vc);
    char num[32];
    std::snprintf(num, sizeof num, "%ld", loopStart);
    vorbis_comment_add_tag(&vc, "LOOPSTART", num);
    std::snprintf(num, sizeof num, "%ld", loopLength);
    vorbis_comment_add_tag(&vc, "LOOPLENGTH", num);
    vorbis_comment_add_tag(&vc, "TITLE", title);
    vorbis_comment_add_tag(&vc, "ARTIST", "korvel");
    vorbis_dsp_state vd;
    vorbis_block vb;
    vorbis_analysis_init(&vd, &vi);
    vorbis_block_init(&vd, &vb);
    ogg_stream_state os;
    ogg_stream_init(&os, 0x4b4f5256);  // fixed serial keeps the output the same every build
    ogg_packet hdr, hdrComm, hdrCode;
    // The three header packets must lead the stream. Flushing forces them onto pages of their own
    // before any audio is encoded.
    vorbis_analysis_headerout(&vd, &vc, &hdr, &hdrComm, &hdrCode);
    ogg_stream_packetin(&os, &hdr);
    ogg_stream_packetin(&os, &hdrComm);
    ogg_stream_packetin(&os, &hdrCode);
    ogg_page og;
    while (ogg_stream_flush(&os, &og)) {
        std::fwrite(og.header, 1, og.header_len, f);
        std::fwrite(og.body, 1, og.body_len, f);
    }
    const size_t total = st.l.size();
    size_t pos = 0;
    bool eos = false;
    // Audio goes in as blocks of up to 4096 frames. For example, 10000 frames go in as 4096, 4096
    // and 1808. After that a write of 0 marks the end, and the loop runs until the page flagged
    // end-of-stream is written.
    while (!eos) {
        size_t chunk = std::min<size_t>(4096, total - pos);
        if (chunk == 0) {
            vorbis_analysis_wrote(&vd, 0);
        } else {
            float** buf = vorbis_analysis_buffer(&vd, static_cast<int>(chunk));
            for (size_t i = 0; i < chunk; ++i) {
                buf[0][i] = std::max(-1.0f, std::min(1.0f, st.l[pos + i]));
                buf[1][i] = std::max(-1.0f, std::min(1.0f, st.r[pos + i]));
            }
            vorbis_analysis_wrote(&vd, static_cast<int>(chunk));
            pos += chunk;
        }
        while (vorbis_analysis_blockout(&vd, &vb) == 1) {
            vorbis_analysis(&vb, nullptr);
            vorbis_bitrate_addblock(&vb);
            ogg_packet op;
            while (vorbis_bitrate_flushpacket(&vd, &op)) {
                ogg_stream_packetin(&os, &op);
                // Testing eos here stops any page from being written after the final one.
                while (!eos && ogg_stream_pageout(&os, &og)) {
                    std::fwrite(og.header, 1, og.header_len, f);
                    std::fwrite(og.body, 1, og.body_len, f);
                    if (ogg_page_eos(&og)) eos = true;
                }
            }
        }
    }
    // Frees the libogg and libvorbis state in reverse order of set-up.
    ogg_stream_clear(&os);
    vorbis_block_clear(&vb);
    vorbis_dsp_clear(&vd);
    vorbis_comment_clear(&vc);
    vorbis_info_clear(&vi);
    return std::fclose(f) == 0;
}

// Xorshift with shifts 13, 17 and 5. A state of 0 stays 0 for ever, so s must start non-zero. The
// low 24 bits are scaled into [-1, 1): 0xFFFFFF gives about 0.99999988, and 0 gives -1.
float Noise::Next() {
    s ^= s << 13;
    s ^= s >> 17;
    s ^= s << 5;
    return (s & 0xFFFFFF) / 8388608.0f - 1.0f;
}

float OnePole::Run(float x, float cutoffHz) {
    // The smoothing coefficient follows from the cutoff. At 2500 Hz it is 1 - exp(-2π·2500/44100)
    // ≈ 0.30, so each output moves 30% of the way toward the input.
    float a = 1.0f - std::exp(-2.0f * 3.14159265f * cutoffHz / kRate);
    z += (x - z) * a;
    return z;
}

void Svf::Run(float x, float cutoffHz, float q, float& low, float& bp, float& high) {
    // Capping the cutoff at kRate/6 (7350 Hz) keeps f at most 2·sin(π/6) = 1. Flooring q at 0.5
    // keeps the damping at most 2.
    float f = 2.0f * std::sin(3.14159265f * std::min(cutoffHz, kRate / 6.0f) / kRate);
    float damp = 1.0f / std::max(q, 0.5f);
    // The low state advances from the previous band value before the high output and band are
    // updated; the outputs depend on this order.
    lo += f * band;
    float hi = x - lo - damp * band;
    band += f * hi;
    low = lo;
    bp = band;
    high = hi;
}

// Reports either failure on stderr as well as returning false.
bool FinishVoice(const std::string& in, const std::string& out) {
    std::vector<float> s;
    int rate = 0;
    if (!ReadWav(in, s, rate)) {
        std::fprintf(stderr, "cannot read %s\n", in.c_str());
        return false;
    }
    // trim the silence around the words
    size_t a = 0, b = s.size();
    while (a < b && std::fabs(s[a]) < 0.01f) ++a;
    while (b > a && std::fabs(s[b - 1]) < 0.01f) --b;
    // Keeps 10 ms before the first sample reaching 0.01 and 50 ms after the last one; at 22050 Hz
    // that is 220 and 1102 samples, limited by the ends of the file.
    a = a > static_cast<size_t>(rate / 100) ? a - rate / 100 : 0;
    b = std::min(s.size(), b + rate / 20);
    std::vector<float> v(s.begin() + a, s.begin() + b);
    // a touch of presence: lift the highs a little, then normalise
    OnePole lp;
    // Starting above zero keeps the gain finite when the trimmed voice is silent.
    float peak = 0.0001f;
    for (float& x : v) {
        // OnePole works at kRate, so the cutoff is scaled to keep 2500 Hz at the file's own rate;
        // at 22050 Hz it is passed 5000.
        float low = lp.Run(x, 2500.0f * kRate / rate);
        // Adds 35% of the part above the low pass, which lifts the highs.
        x = x + 0.35f * (x - low);
        peak = std::max(peak, std::fabs(x));
    }
    // Scales the loudest sample to 0.89.
    float gain = 0.89f / peak;
    for (size_t i = 0; i < v.size(); ++i) {
        // Linear 5 ms fades at both ends, reaching 0 on the first and last samples; at 22050 Hz a
        // fade lasts about 110 samples.
        float fade = std::min(1.0f, std::min(i, v.size() - 1 - i) / (rate * 0.005f));
        v[i] *= gain * fade;
    }
    bool ok = WriteWav(out, v, nullptr, rate);
    if (!ok) std::fprintf(stderr, "cannot write %s\n", out.c_str());
    return ok;
}
