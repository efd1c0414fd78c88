// korvel's material generator. Each mode writes one family of files; the
// build runs them all (see assets/CMakeLists.txt).
#include <cstdio>
#include <cstring>
#include <string>

#include "assets/gen/audio.h"
#include "assets/gen/check.h"
#include "assets/gen/icons.h"
#include "assets/gen/pictures.h"

// Prints the accepted command lines to stderr and returns 2, which main passes straight out as the
// exit status, so a usage error stays distinct from a mode that ran and failed (1).
static int Usage() {
    std::fprintf(stderr,
                 "usage: korvel_assetgen pictures RUN_DIR\n"
                 "       korvel_assetgen effects RUN_DIR\n"
                 "       korvel_assetgen music RUN_DIR\n"
                 "       korvel_assetgen voice IN.wav OUT.wav\n"
                 "       korvel_assetgen icons KORVEL_OUT.cpp TOOLS_OUT.cpp\n"
                 "       korvel_assetgen check RUN_DIR\n");
    return 2;
}

int main(int argc, char** argv) {
    // Every mode needs a path after the mode name. The voice and icons modes need a second one,
    // checked with argc >= 4 below; with only one they fall through to Usage.
    if (argc < 3) return Usage();
    const char* mode = argv[1];
    bool ok = false;
    if (!std::strcmp(mode, "pictures"))
        ok = WritePictures(argv[2]);
    else if (!std::strcmp(mode, "effects"))
        ok = WriteEffects(argv[2]);
    else if (!std::strcmp(mode, "music"))
        ok = WriteMusic(argv[2]);
    else if (!std::strcmp(mode, "voice") && argc >= 4)
        ok = FinishVoice(argv[2], argv[3]);
    else if (!std::strcmp(mode, "icons") && argc >= 4)
        ok = WriteIconSources(argv[2], argv[3]);
    else if (!std::strcmp(mode, "check"))
        ok = CheckRunDir(argv[2]);
    else
        return Usage();
    // Each mode's writer reports its own failures on stderr, so only the exit code is decided
    // here.
    return ok ? 0 : 1;
}
