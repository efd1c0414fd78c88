/*
 * Checks that a run folder holds every file the shared asset list names, in a form the game can
 * use. Pictures are checked by header format and size rules, the blade also by its hit points, the
 * WAV sounds by their header, the music by its loop tags, and the six enemy data files by value
 * rules. CheckRunDir prints each fault on stderr and carries on, so one run reports them all, and
 * returns true only when none were found.
 */
#include "assets/gen/check.h"

#include <png.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <vector>

#include "assets/asset_list.h"

namespace {

// Width and height of the given picture files, from their headers.
bool BmpSize(const std::string& path, int& w, int& h) {
    FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) return false;
    unsigned char hdr[54];
    // 14 bytes of file header plus 40 of info header. Byte 28 is the low byte of the bit count and
    // must be 24; the width and height are read at bytes 18 and 22.
    bool ok = std::fread(hdr, 1, 54, f) == 54 && hdr[0] == 'B' && hdr[1] == 'M' && hdr[28] == 24;
    std::fclose(f);
    if (!ok) return false;
    auto get32 = [&](int at) {
        return static_cast<int>(hdr[at] | (hdr[at + 1] << 8) | (hdr[at + 2] << 16) | (hdr[at + 3] << 24));
    };
    w = get32(18);
    h = get32(22);
    // A negative height marks a top-down BMP; only its size matters here.
    if (h < 0) h = -h;
    return true;
}

// The blade's 22 hit points lie 8, 12, ... 92 pixels above the image centre:
// each must fall on a drawn (non-black) pixel of the centre column.
bool BladeCoversHitPoints(const std::string& path) {
    FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) return false;
    std::vector<unsigned char> data;
    unsigned char buf[4096];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) data.insert(data.end(), buf, buf + n);
    std::fclose(f);
    if (data.size() < 54) return false;
    auto get32 = [&](size_t at) {
        return static_cast<int>(data[at] | (data[at + 1] << 8) | (data[at + 2] << 16) | (data[at + 3] << 24));
    };
    int offset = get32(10), w = get32(18), h = get32(22);
    if (w <= 0 || h <= 0) return false;
    // Rows are padded to a multiple of 4 bytes: width 24 gives 72 bytes, and width 25 gives 75,
    // rounded up to 76.
    size_t row = (static_cast<size_t>(w) * 3 + 3) & ~static_cast<size_t>(3);
    for (int i = 0; i < 22; ++i) {
        // For the 24x208 blade, the points fall in column 12 at y = 96, 92, ... 12, and i = 21
        // gives 104 - 84 - 8 = 12. Rows are stored bottom-up, so y maps to row h - 1 - y.
        int x = w / 2, y = h / 2 - 4 * i - 8;
        if (y < 0) return false;
        size_t at = static_cast<size_t>(offset) + static_cast<size_t>(h - 1 - y) * row + static_cast<size_t>(x) * 3;
        if (at + 2 >= data.size()) return false;
        // A pixel counts as empty only when all three bytes are 0.
        if (data[at] == 0 && data[at + 1] == 0 && data[at + 2] == 0) return false;
    }
    return true;
}

// Reads only the header through libpng's simplified API. It returns true only when the format
// carries alpha, so an opaque PNG fails like a missing one, although w and h are set.
bool PngSize(const std::string& path, int& w, int& h) {
    png_image img = {};
    img.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&img, path.c_str())) return false;
    w = static_cast<int>(img.width);
    h = static_cast<int>(img.height);
    bool alpha = (img.format & PNG_FORMAT_FLAG_ALPHA) != 0;
    png_image_free(&img);
    return alpha;
}

bool HasLoopTags(const std::string& path) {
    // The comment header sits in the first pages: look for both tags there.
    FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) return false;
    char buf[8192];
    size_t n = std::fread(buf, 1, sizeof buf, f);
    std::fclose(f);
    bool start = false, length = false;
    // Stopping at i + 11 < n keeps every compare inside the bytes read; a tag starting in the last
    // 11 bytes is not found.
    for (size_t i = 0; i + 11 < n; ++i) {
        if (!std::memcmp(buf + i, "LOOPSTART=", 10)) start = true;
        if (!std::memcmp(buf + i, "LOOPLENGTH=", 11)) length = true;
    }
    return n > 4 && !std::memcmp(buf, "OggS", 4) && start && length;
}

// The enemy data: ten lines, each value from the 13th character on, with
// values that keep the game winnable.
bool CheckEnemyData(const std::string& path, int type, std::string& why) {
    FILE* f = std::fopen(path.c_str(), "r");
    if (!f) {
        why = "missing";
        return false;
    }
    char line[256];
    std::string values[10];
    int count = 0;
    while (count < 10 && std::fgets(line, sizeof line, f)) {
        line[std::strcspn(line, "\r\n")] = '\0';
        // A value starts at index 12. A line of 12 characters or fewer gives an empty value, which
        // atoi and atof read as 0.
        values[count++] = std::strlen(line) > 12 ? line + 12 : "";
    }
    std::fclose(f);
    if (count < 10) {
        why = "fewer than ten lines";
        return false;
    }
    const double attack = 255.0;  // the player's attack
    int kind = std::atoi(values[1].c_str());
    double hp = std::atof(values[2].c_str()), defence = std::atof(values[4].c_str());
    double sp = std::atof(values[8].c_str());
    long score = std::atol(values[9].c_str());
    const std::string& sound = values[5];
    // Must be exactly E_BURN followed by one digit from 0 to 4, one for each of the five Burn
    // effect rows.
    bool soundOk = sound.size() == 7 && sound.compare(0, 6, "E_BURN") == 0 && sound[6] >= '0' && sound[6] <= '4';
    // Only the first rule broken is reported. Type 5 is enemy5.txt, which must hold the boss.
    if (hp <= 0)
        why = "hit points not above 0";
    else if (defence >= attack)
        why = "defence not below the player's attack";
    else if (sp < 0 || score < 0)
        why = "negative reward";
    else if (!soundOk)
        why = "unknown explosion sound";
    else if (type == 5 && (kind != 11 || score < 100000))
        why = "boss must be kind 11 worth 100000 or more";
    else if (type != 5 && kind == 11)
        why = "only the boss may be kind 11";
    // why must be passed in empty; the result is true when no rule set it.
    return why.empty();
}

// The least size of each picture: a sheet must hold its tiles, and a few
// pictures have the exact size the game is built around.
struct SizeRule {
    int w, h;
    bool exact;
};

SizeRule SizeOf(PictureId id, const PictureFile& file) {
    switch (id) {
    // These three must match exactly. Any other sheet needs at least its grid, for example Bullet
    // needs 2·32 by 3·32 = 64x96, and the rest only a positive size.
    case PictureId::Player: return {32, 48, true};
    case PictureId::Blade: return {24, 208, true};
    case PictureId::Background: return {640, 480, true};
    default: break;
    }
    if (file.Kind == PictureKind::Sheet) return {file.Across * file.TileW, file.Down * file.TileH, false};
    return {0, 0, false};
}

}  // namespace

bool CheckRunDir(const std::string& run) {
    int faults = 0;
    auto fault = [&](const std::string& path, const char* what) {
        std::fprintf(stderr, "%s: %s\n", path.c_str(), what);
        ++faults;
    };
    // Row r is cast to its PictureId because kPictureFiles and the enum expand the same macro in
    // the same order.
    for (size_t r = 0; r < std::size(kPictureFiles); ++r) {
        const PictureFile& file = kPictureFiles[r];
        const PictureId id = static_cast<PictureId>(r);
        const SizeRule size = SizeOf(id, file);
        for (int i = 0; i < file.Files; ++i) {
            // For example, Enemy file 3 becomes run + "/material/graph/enemy/enemy03.bmp".
            std::string path = run + "/" + InRunFolder(PicturePath(file, i));
            int w = 0, h = 0;
            bool bmp = IsBmp(path);
            if (!(bmp ? BmpSize(path, w, h) : PngSize(path, w, h))) {
                fault(path, bmp ? "missing or not a 24-bit BMP" : "missing or not a PNG with alpha");
                // A file that cannot be read skips its size checks, so it is reported only once.
                continue;
            }
            bool fits = size.exact ? (w == size.w && h == size.h) : (w >= size.w && h >= size.h);
            if (!fits || w <= 0 || h <= 0) fault(path, "wrong size");
            // the V formation must fit nine type-0 images across the screen
            if (id == PictureId::Enemy && i == 0 && w > 71) fault(path, "wider than 71 pixels");
            if (id == PictureId::Enemy && i == 5 && (h < 150 || h > 200)) fault(path, "boss not 150 to 200 high");
            if (id == PictureId::Blade && !BladeCoversHitPoints(path)) fault(path, "hit points off the blade");
        }
    }
    // Checks only the 12-byte RIFF/WAVE header, not the audio inside.
    auto wav = [&](const char* file) {
        std::string path = run + "/" + InRunFolder(file);
        FILE* f = std::fopen(path.c_str(), "rb");
        char hdr[12] = {};
        bool ok =
            f && std::fread(hdr, 1, 12, f) == 12 && !std::memcmp(hdr, "RIFF", 4) && !std::memcmp(hdr + 8, "WAVE", 4);
        if (f) std::fclose(f);
        if (!ok) fault(path, "missing or not a WAV");
    };
    for (const char* file : kEffectFiles) wav(file);
    for (const char* file : kVoiceFiles) wav(file);
    for (const char* file : kMusicFiles) {
        std::string path = run + "/" + InRunFolder(file);
        if (!HasLoopTags(path)) fault(path, "missing, not Ogg or without LOOPSTART/LOOPLENGTH");
    }
    // Files enemy0.txt to enemy5.txt; n is passed as the type, so 5 gets the boss rules.
    for (int n = 0; n < 6; ++n) {
        char rel[64];
        std::snprintf(rel, sizeof rel, "/data/enemy/enemy%d.txt", n);
        std::string why;
        if (!CheckEnemyData(run + rel, n, why)) fault(run + rel, why.c_str());
    }
    if (faults == 0) std::printf("all material present\n");
    return faults == 0;
}
