// The empty icon table for programs that link none of their own. Kept apart
// from the code that reads it, so the compiler cannot fold the empty count in.
#include "kit/kit.h"

__attribute__((weak)) extern const KitIconResource g_kitIconResources[] = {{0, 0, nullptr}};
__attribute__((weak)) extern const int g_kitIconResourceCount = 0;
