/*
 * The process exit status is whatever RunKorvel returns.
 */
#include "game/frame.h"

int main() { return RunKorvel(); }
