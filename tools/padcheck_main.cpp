/*
 * Entry point: runs the pad check and returns its exit code.
 */
#include "tools/padcheck.h"

int main() { return RunPadCheck(); }
