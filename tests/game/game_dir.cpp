/*
 * Sets up a per-test working directory under the system temp folder, optionally holding a copy of
 * the enemy data, and moves the process into it. LeaveGameDir goes back to the directory saved on
 * the first entry and deletes the last one made. Both functions share the two file-scope paths, so
 * each EnterGameDir should be paired with a LeaveGameDir.
 */
#include "tests/game/game_dir.h"

#include <unistd.h>
#include <cstdlib>
#include <filesystem>

namespace fs = std::filesystem;

namespace {

fs::path g_startDir;
fs::path g_gameDir;

// Tries each variable in order, checking the run layout before the source layout and skipping
// unset ones. An empty path means neither layout had enemy0.txt.
fs::path FindEnemyData() {
    for (const char* var : {"KORVEL_RUN_DIR", "KORVEL_SOURCE_DIR"}) {
        const char* base = std::getenv(var);
        if (!base) continue;
        fs::path run = fs::path(base) / "data" / "enemy";
        fs::path src = fs::path(base) / "assets" / "data" / "enemy";
        if (fs::exists(run / "enemy0.txt")) return run;
        if (fs::exists(src / "enemy0.txt")) return src;
    }
    return {};
}

}  // namespace

bool EnterGameDir(const std::string& name, bool withEnemyData) {
    fs::path data;
    if (withEnemyData) {
        data = FindEnemyData();
        if (data.empty()) return false;
    }
    // Saved only once, so later entries still lead back to where the program started.
    if (g_startDir.empty()) g_startDir = fs::current_path();
    // The process id in the name keeps test programs that run at the same time apart. remove_all
    // then clears anything left over from a crashed run.
    fs::path dir = fs::temp_directory_path() / ("korvel_game_test_" + std::to_string(::getpid()) + "_" + name);
    fs::remove_all(dir);
    fs::create_directories(dir / "data");
    if (withEnemyData) fs::copy(data, dir / "data" / "enemy", fs::copy_options::recursive);
    fs::current_path(dir);
    g_gameDir = dir;
    return true;
}

void LeaveGameDir() {
    if (!g_startDir.empty()) fs::current_path(g_startDir);
    std::error_code ignored;
    // The error_code overload makes cleanup report failures instead of throwing from TearDown.
    if (!g_gameDir.empty()) fs::remove_all(g_gameDir, ignored);
    g_gameDir.clear();
}
