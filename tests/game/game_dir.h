// Test helpers for the start-up tests: a working directory holding the enemy
// data, the way korvel finds it next to itself.
#pragma once

#include <string>

// Makes a fresh folder under the test's temporary directory and enters it;
// with withEnemyData it gets data/enemy from the run folder or the sources.
// Returns false (and stays put) if the enemy data cannot be found.
bool EnterGameDir(const std::string& name, bool withEnemyData);
// Why EnterGameDir found no enemy data, and how to get it.
inline const char* const NoEnemyData =
    "no enemy data in $KORVEL_RUN_DIR/data/enemy or $KORVEL_SOURCE_DIR/assets/data/enemy: run the tests through "
    "ctest, which sets both (./build.sh test)";
// Back to the directory the test program started in.
void LeaveGameDir();
