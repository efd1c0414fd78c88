/*
 * Entry point: runs the pad setup and returns its exit code.
 */
#include "tools/padsetup.h"

int main() { return RunPadSetup(); }
