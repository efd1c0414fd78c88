#pragma once

#include <string>

// Checks that every file the game loads exists under the run folder, with
// the picture sizes its loaders need; prints each fault, true when none.
bool CheckRunDir(const std::string& runDir);
