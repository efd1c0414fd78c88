// The build's list of generated material, printed for CMake, which runs this
// at configure time: one line per file, "family|path under the run folder",
// and for a voice also how espeak-ng speaks it, "|pitch|speed|line".
#include <cstdio>
#include <iterator>
#include <string>

#include "assets/asset_list.h"

namespace {

struct Speech {
    int pitch, speed;
    const char* line;  // in kana: espeak-ng reads kanji wrongly
};

Speech SpeechOf(VoiceId id) {
    switch (id) {
    case VoiceId::Atare: return {75, 190, "あたれっ"};
    case VoiceId::Eiya: return {80, 200, "えいやっ"};
    case VoiceId::Ta: return {85, 190, "たあっ"};
    case VoiceId::Torya: return {78, 200, "とりゃあっ"};
    case VoiceId::U: return {70, 160, "うっ"};
    case VoiceId::Itata: return {72, 190, "いたたっ"};
    case VoiceId::Ita: return {76, 180, "いたっ"};
    case VoiceId::Himei: return {99, 130, "きゃあああっ"};
    case VoiceId::Tugihauma: return {62, 150, "つぎわ、うまくやるもん"};
    case VoiceId::Yarareta: return {58, 140, "やられたあ"};
    }
    return {0, 0, ""};
}

void Print(const char* family, const std::string& path) { std::printf("%s|%s\n", family, InRunFolder(path).c_str()); }

}  // namespace

int main() {
    for (const PictureFile& file : kPictureFiles) {
        for (int i = 0; i < file.Files; ++i) Print("picture", PicturePath(file, i));
    }
    for (const char* path : kEffectFiles) Print("effect", path);
    for (const char* path : kMusicFiles) Print("music", path);
    for (size_t k = 0; k < std::size(kVoiceFiles); ++k) {
        Speech s = SpeechOf(static_cast<VoiceId>(k));
        std::printf("voice|%s|%d|%d|%s\n", InRunFolder(kVoiceFiles[k]).c_str(), s.pitch, s.speed, s.line);
    }
    return 0;
}
