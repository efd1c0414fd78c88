// Shared by the fuzz targets: the readers under test take file paths, so each
// input is written to a file in a private folder first.
#pragma once

#include <cstddef>
#include <cstdint>

// Makes a fresh folder under $TMPDIR (or /tmp) for the input files; aborts
// if it cannot. It is removed when the fuzzer ends normally.
void FuzzMakeTempDir(const char* tag);
// Into that folder for one input, and back: the readers open their files
// relative to the working folder, and libFuzzer reads and writes its own
// (relative) paths in the folder it was started from.
void FuzzEnterTempDir();
void FuzzLeaveTempDir();
// Writes size bytes to path, replacing it; aborts if it cannot.
void FuzzWriteFile(const char* path, const uint8_t* data, size_t size);
// Stops the run as a crash, naming what went wrong.
[[noreturn]] void FuzzFail(const char* what);
