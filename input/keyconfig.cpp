// KeyConfig.txt: eight lines, one KeyAssignment each, read with the rules of
// formatted input (blanks match any white space, a mismatch stops the reads
// where they stand, unreached fields keep their value). The matcher is our
// own rather than fscanf so that a number too large for 32 bits is caught.
#include <fcntl.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstdio>

#include "input/padinput.h"

static const char KeyConfigPath[] = "KeyConfig.txt";
// Written in full first, then renamed over KeyConfigPath.
static const char KeyConfigNewPath[] = "KeyConfig.txt.new";
static const char KeyConfigLineFormat[] = "PadNo = %d  DirectInputType = %d  SubInfo0 = %d  SubInfo1 = %d \n";

static void SkipWhiteSpace(FILE* f) {
    int c = getc(f);
    while (c != EOF && isspace(c)) c = getc(f);
    if (c != EOF) ungetc(c, f);
}

// One %d: white space, an optional sign, decimal digits. A sign with no
// digit after it is consumed, as formatted input does. A number too large
// for 32 bits is read to its end and flagged.
static bool ReadNumber(FILE* f, int32_t* out, bool* tooLarge) {
    SkipWhiteSpace(f);
    int c = getc(f);
    bool negative = false;
    if (c == '+' || c == '-') {
        negative = (c == '-');
        c = getc(f);
    }
    if (c == EOF || !isdigit(c)) {
        if (c != EOF) ungetc(c, f);
        return false;
    }
    int64_t magnitude = 0;
    const int64_t limit = negative ? -static_cast<int64_t>(INT32_MIN) : INT32_MAX;
    for (; c != EOF && isdigit(c); c = getc(f)) {
        if (magnitude <= limit) magnitude = magnitude * 10 + (c - '0');
    }
    if (c != EOF) ungetc(c, f);
    if (magnitude > limit) {
        *tooLarge = true;
        return true;
    }
    *out = static_cast<int32_t>(negative ? -magnitude : magnitude);
    return true;
}

// Reads one entry with KeyConfigLineFormat; returns false if a number did
// not fit in 32 bits.
static bool ReadEntry(FILE* f, KeyAssignment* e) {
    int32_t* fields[4] = {&e->PadNo, &e->DirectInputType, &e->SubInfo0, &e->SubInfo1};
    int next = 0;
    bool tooLarge = false;
    for (const char* p = KeyConfigLineFormat; *p != '\0'; ++p) {
        if (isspace(static_cast<unsigned char>(*p))) {
            SkipWhiteSpace(f);
        } else if (p[0] == '%' && p[1] == 'd') {
            ++p;
            if (!ReadNumber(f, fields[next++], &tooLarge)) break;
        } else {
            int c = getc(f);
            if (c != static_cast<unsigned char>(*p)) {
                if (c != EOF) ungetc(c, f);
                break;
            }
        }
    }
    return !tooLarge;
}

// The bounds every reader of g_keyAssignment relies on.
static bool IsWithinBounds(const KeyAssignment& e) {
    int type = e.DirectInputType;
    if (type < 0 || type >= ControlTypeCount) return false;
    if (type == TypeKey) return e.SubInfo0 >= 0 && e.SubInfo0 < KitKeyCount;
    if (e.PadNo < 0 || e.PadNo >= MaxPads) return false;
    if (type == TypePov) {
        return e.SubInfo0 >= 0 && e.SubInfo0 < PadHatCount && e.SubInfo1 >= 0 && e.SubInfo1 < PadHatAngleLimit;
    }
    if (type == TypeButton) return e.SubInfo0 >= 0 && e.SubInfo0 < PadButtonCount;
    return true;
}

static void TakeBuiltInAssignment() {
    for (int i = 0; i < InputItemCount; ++i) g_keyAssignment[i] = g_builtInAssignment[i];
}

void LoadKeyConfig() {
    FILE* f = fopen(KeyConfigPath, "r");
    if (f == nullptr) {
        TakeBuiltInAssignment();
        return;
    }
    for (int i = 0; i < InputItemCount; ++i) {
        bool fits = ReadEntry(f, &g_keyAssignment[i]);
        if (!fits || !IsWithinBounds(g_keyAssignment[i])) g_keyAssignment[i] = g_builtInAssignment[i];
    }
    // A folder opens but cannot be read: like a missing file, not an
    // all-zero assignment.
    if (ferror(f)) TakeBuiltInAssignment();
    fclose(f);
}

// False when KeyConfig.txt exists but could not be written in place (a
// read-only file, a folder): then the save must leave it alone.
static bool MayReplaceKeyConfig() {
    int fd = open(KeyConfigPath, O_WRONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return errno == ENOENT;
    close(fd);
    return true;
}

void SaveKeyConfig() {
    if (!MayReplaceKeyConfig()) return;
    FILE* f = fopen(KeyConfigNewPath, "w");
    if (f == nullptr) return;
    bool ok = true;
    for (int i = 0; i < InputItemCount; ++i) {
        const KeyAssignment& e = g_keyAssignment[i];
        if (fprintf(f, KeyConfigLineFormat, e.PadNo, e.DirectInputType, e.SubInfo0, e.SubInfo1) < 0) {
            ok = false;
        }
    }
    if (fflush(f) != 0 || fsync(fileno(f)) != 0) ok = false;
    if (fclose(f) != 0) ok = false;
    if (!ok || rename(KeyConfigNewPath, KeyConfigPath) != 0) remove(KeyConfigNewPath);
}
