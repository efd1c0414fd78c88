// The Yes/No question box, shown before the kit has a window.
#include <SDL.h>

#include "kit/kit.h"

int AskYesNo(const char* utf8Caption, const char* utf8Text) {
    const SDL_MessageBoxButtonData buttons[] = {
        {SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT, KitAnswerYes, "Yes"},
        {SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT, KitAnswerNo, "No"},
    };
    SDL_MessageBoxData box = {};
    box.flags = SDL_MESSAGEBOX_INFORMATION;
    box.title = utf8Caption ? utf8Caption : "";
    box.message = utf8Text ? utf8Text : "";
    box.numbuttons = 2;
    box.buttons = buttons;
    int answer = -1;
    // With no display this fails at once.
    if (SDL_ShowMessageBox(&box, &answer) != 0) return KitAnswerFailed;
    if (answer == KitAnswerYes || answer == KitAnswerNo) return answer;
    return KitAnswerFailed;
}
