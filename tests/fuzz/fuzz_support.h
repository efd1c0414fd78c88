// Shared by the fuzz targets: the readers under test take file paths, so each
// input is written to a file in a private folder first.
#pragma once

#include <cstddef>
#include <cstdint>

// Makes a fresh folder under $TMPDIR (or /tmp), enters it and returns its
// path; aborts if it cannot.
const char* FuzzEnterTempDir(const char* tag);
// Writes size bytes to path, replacing it; aborts if it cannot.
void FuzzWriteFile(const char* path, const uint8_t* data, size_t size);
// Stops the run as a crash, naming what went wrong.
[[noreturn]] void FuzzFail(const char* what);
