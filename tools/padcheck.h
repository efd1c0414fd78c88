// padcheck: shows each assignment and a mark while its control is held.
#pragma once

// The whole program; its exit code.
int RunPadCheck();

// Its pieces, in the order RunPadCheck calls them.
// The pad input's reset, window, kit and KeyConfig.txt; negative if the kit won't start.
int PadCheckStart();
// One frame: poll, screen, flip.
void PadCheckFrame();
