// Test helpers for the start-up tests: a working directory holding the enemy
// data, the way korvel finds it next to itself.
#pragma once

#include <string>

// Makes a fresh folder under the test's temporary directory and enters it;
// with withEnemyData it gets data/enemy from the run folder or the sources.
// Returns false (and stays put) if the enemy data cannot be found.
bool EnterGameDir(const std::string& name, bool withEnemyData);
// Back to the directory the test program started in.
void LeaveGameDir();
