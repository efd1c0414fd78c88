// Sound files the kit's sound tests write.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

#include "tests/kit/kit_test_support.h"

// A PCM WAV in the scratch folder: sample(i) on every channel of frame i, in
// 16 bits, or in 8 (unsigned) from its top byte.
template <typename Sample>
std::string WriteWav(const char* name, int rate, int channels, int bits, int frames, Sample sample) {
    std::string path = ScratchPath(name);
    FILE* f = fopen(path.c_str(), "wb");
    auto u32 = [&](uint32_t v) { fwrite(&v, 4, 1, f); };
    auto u16 = [&](uint16_t v) { fwrite(&v, 2, 1, f); };
    const int frameBytes = channels * bits / 8;
    uint32_t bytes = (uint32_t)(frames * frameBytes);
    fwrite("RIFF", 1, 4, f);
    u32(36 + bytes + (bytes & 1));
    fwrite("WAVEfmt ", 1, 8, f);
    u32(16);
    u16(1);
    u16((uint16_t)channels);
    u32((uint32_t)rate);
    u32((uint32_t)(rate * frameBytes));
    u16((uint16_t)frameBytes);
    u16((uint16_t)bits);
    fwrite("data", 1, 4, f);
    u32(bytes);
    for (int i = 0; i < frames; i++) {
        int16_t v = sample(i);
        uint8_t top = (uint8_t)((v >> 8) + 128);
        for (int c = 0; c < channels; c++) bits == 8 ? (void)fwrite(&top, 1, 1, f) : (void)fwrite(&v, 2, 1, f);
    }
    if (bytes & 1) fputc(0, f);
    fclose(f);
    return path;
}
