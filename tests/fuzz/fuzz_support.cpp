/*
 * Gives each fuzz target a private work folder for its input files, moving into it for one input
 * and back to the start folder afterwards. FuzzMakeTempDir must run first, since it records both
 * folders.
 */
#include "tests/fuzz/fuzz_support.h"

#include <ftw.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>

// Holds the mkdtemp template, which mkdtemp turns into the made folder's path; it stays empty
// until FuzzMakeTempDir runs.
static char s_dir[4096];
static char s_startDir[4096];

// With FTW_DEPTH, nftw visits a folder's contents before the folder itself, so std::remove meets
// only empty folders.
static int RemoveEntry(const char* path, const struct stat*, int, struct FTW*) { return std::remove(path); }

// The folder goes when the fuzzer ends normally; a crash leaves it to look at.
static void RemoveTempDir() {
    if (s_dir[0] == '\0') return;
    // Leaves the folder before removing it, so it is not the working folder while it goes.
    if (chdir("/") == 0) nftw(s_dir, RemoveEntry, 16, FTW_DEPTH | FTW_PHYS);
}

void FuzzMakeTempDir(const char* tag) {
    const char* base = std::getenv("TMPDIR");
    if (!base || !*base) base = "/tmp";
    std::snprintf(s_dir, sizeof s_dir, "%s/korvel_fuzz_%s_XXXXXX", base, tag);
    if (!getcwd(s_startDir, sizeof s_startDir)) FuzzFail("no working folder");
    if (!mkdtemp(s_dir)) FuzzFail("cannot make a work folder");
    std::atexit(RemoveTempDir);
}

void FuzzEnterTempDir() {
    if (chdir(s_dir) != 0) FuzzFail("cannot enter the work folder");
}

void FuzzLeaveTempDir() {
    if (chdir(s_startDir) != 0) FuzzFail("cannot leave the work folder");
}

void FuzzWriteFile(const char* path, const uint8_t* data, size_t size) {
    FILE* f = std::fopen(path, "wb");
    if (!f) FuzzFail("cannot write the input file");
    // An empty input skips fwrite and leaves an empty file.
    if (size > 0 && std::fwrite(data, 1, size, f) != size) FuzzFail("short write");
    if (std::fclose(f) != 0) FuzzFail("cannot close the input file");
}

void FuzzFail(const char* what) {
    std::fprintf(stderr, "fuzz: %s\n", what);
    std::abort();
}
