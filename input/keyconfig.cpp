// KeyConfig.txt: eight lines, one KeyAssignment each, read with the rules of
// formatted input (blanks match any white space, a mismatch stops the reads
// where they stand, unreached fields keep their value). The matcher is our
// own rather than fscanf so that a number too large for 32 bits is caught.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>

#include "input/padinput.h"

static const char KeyConfigPath[] = "KeyConfig.txt";
// A save writes a new file in full under a name of its own, then renames it
// over KeyConfigPath, so that a crash never leaves half a file; only where
// that cannot be done is KeyConfigPath written in place. The first name
// tried is the one earlier saves used; when anything lies there, mkostemp
// makes a unique one.
static const char KeyConfigNewPath[] = "KeyConfig.txt.new";
static const char KeyConfigUniquePath[] = "KeyConfig.txt.new-XXXXXX";
constexpr int TempPathSize = sizeof KeyConfigUniquePath;
constexpr mode_t NewFileMode = 0644;  // less the umask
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

// The bounds every reader of g_keyAssignment indexes with. A hat angle is
// no index: one that no hat reports is kept, never held, and saved back.
static bool IsWithinBounds(const KeyAssignment& e) {
    int type = e.DirectInputType;
    if (type < 0 || type >= ControlTypeCount) return false;
    if (type == TypeKey) return e.SubInfo0 >= 0 && e.SubInfo0 < KitKeyCount;
    if (e.PadNo < 0 || e.PadNo >= MaxPads) return false;
    if (type == TypePov) return e.SubInfo0 >= 0 && e.SubInfo0 < PadHatCount;
    if (type == TypeButton) return e.SubInfo0 >= 0 && e.SubInfo0 < PadButtonCount;
    return true;
}

static void TakeBuiltInAssignment() {
    for (int i = 0; i < InputItemCount; ++i) g_keyAssignment[i] = g_builtInAssignment[i];
}

void LoadKeyConfig() {
    FILE* f = OpenRegularFile(KeyConfigPath);
    if (f == nullptr) {
        TakeBuiltInAssignment();
        return;
    }
    for (int i = 0; i < InputItemCount; ++i) {
        bool fits = ReadEntry(f, &g_keyAssignment[i]);
        if (!fits || !IsWithinBounds(g_keyAssignment[i])) g_keyAssignment[i] = g_builtInAssignment[i];
    }
    // A file that fails while being read counts as unreadable, not as an
    // all-zero assignment.
    if (ferror(f)) TakeBuiltInAssignment();
    fclose(f);
}

// What the new file keeps of the KeyConfig.txt it replaces.
struct OldFile {
    bool there;   // false: none, the new file is the first
    mode_t mode;  // permission bits
    uid_t owner;
    gid_t group;
};

// Whether a save may replace KeyConfig.txt, and what of the old file the new
// one keeps. Only a regular file that we may write is replaced: a read-only
// one, a folder, a pipe or a device of that name is left alone. A link is
// replaced, never followed; its target is what we must be able to write.
static bool MayReplaceKeyConfig(OldFile* old) {
    *old = OldFile{};
    struct stat st;
    if (stat(KeyConfigPath, &st) != 0) return errno == ENOENT;
    if (!S_ISREG(st.st_mode)) return false;
    int fd = open(KeyConfigPath, O_WRONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) return false;
    bool regular = fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
    close(fd);
    *old = OldFile{true, st.st_mode & 0777, st.st_uid, st.st_gid};
    return regular;
}

// Creates a new file in the working folder and writes its name into path.
// It is always a file of our own: both ways create exclusively, so an
// existing name, a link included, is never opened.
static int CreateNewFile(char* path) {
    snprintf(path, TempPathSize, "%s", KeyConfigNewPath);
    int fd = open(path, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC, NewFileMode);
    if (fd >= 0 || errno != EEXIST) return fd;
    snprintf(path, TempPathSize, "%s", KeyConfigUniquePath);
    return mkostemp(path, O_CLOEXEC);
}

static mode_t CurrentUmask() {
    mode_t mask = umask(0);
    umask(mask);
    return mask;
}

// The new file takes the old one's owner and group, or the group alone, as
// far as we may set them: a save by root, or by another member of the file's
// group, must not take the file from its owner. Where we may set neither,
// the file stays ours.
static void KeepOwner(int fd, const OldFile& old) {
    if (fchown(fd, old.owner, old.group) != 0) (void)!fchown(fd, static_cast<uid_t>(-1), old.group);
}

// The eight lines as a save writes them, formatted once for either way of
// saving. A line holds 56 characters and four numbers of at most 11.
constexpr int LineTextSize = 128;
struct EntriesText {
    char bytes[InputItemCount * LineTextSize];
    size_t length;
};

static void FormatEntries(EntriesText* text) {
    text->length = 0;
    for (int i = 0; i < InputItemCount; ++i) {
        const KeyAssignment& e = g_keyAssignment[i];
        int n = snprintf(text->bytes + text->length, LineTextSize, KeyConfigLineFormat, e.PadNo, e.DirectInputType,
                         e.SubInfo0, e.SubInfo1);
        if (n > 0) text->length += static_cast<size_t>(n);
    }
}

// Writes bytes from the file's start; returns how many of them went in.
static size_t WriteFromStart(int fd, const char* bytes, size_t length) {
    size_t done = 0;
    while (done < length) {
        ssize_t n = pwrite(fd, bytes + done, length - done, static_cast<off_t>(done));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        done += static_cast<size_t>(n);
    }
    return done;
}

static bool ReadFromStart(int fd, char* bytes, size_t length) {
    size_t done = 0;
    while (done < length) {
        ssize_t n = pread(fd, bytes + done, length - done, static_cast<off_t>(done));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        done += static_cast<size_t>(n);
    }
    return true;
}

// Writes the new file in full and syncs it; closes fd.
static bool WriteNewFile(int fd, const EntriesText& text) {
    bool ok = WriteFromStart(fd, text.bytes, text.length) == text.length && fsync(fd) == 0;
    if (close(fd) != 0) ok = false;
    return ok;
}

// When no new file can take KeyConfig.txt's place (a folder we may not
// write, or a sticky one that keeps others' files), the regular file itself
// is written, as long as we may read and write it: never through a link.
// The bytes the new text covers are kept first, and put back when the write
// falls short or does not reach the disk, so that a failed save leaves the
// file as it was. Its tail is cut only once the new text is on the disk.
static void WriteInPlace(const EntriesText& text) {
    int fd = open(KeyConfigPath, O_RDWR | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) return;
    struct stat st;
    char old[sizeof text.bytes];
    size_t oldSize = 0;
    bool kept = fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
    if (kept) {
        oldSize = static_cast<size_t>(st.st_size);
        kept = ReadFromStart(fd, old, oldSize < text.length ? oldSize : text.length);
    }
    if (!kept) {
        close(fd);
        return;
    }
    size_t written = WriteFromStart(fd, text.bytes, text.length);
    bool saved = written == text.length && fsync(fd) == 0 && ftruncate(fd, static_cast<off_t>(text.length)) == 0;
    if (!saved) {
        WriteFromStart(fd, old, written < oldSize ? written : oldSize);
        if (written > oldSize) (void)!ftruncate(fd, static_cast<off_t>(oldSize));
    }
    fsync(fd);
    close(fd);
}

// So that the rename itself survives a power cut.
static void SyncWorkingFolder() {
    int fd = open(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    fsync(fd);
    close(fd);
}

// Only a refusal for want of permission sends a save to the in-place write;
// on any other failure (a full disk among them) the old file stays as it is.
static bool RefusedForPermission(int error) { return error == EACCES || error == EPERM; }

static void Save(const OldFile& old) {
    EntriesText text;
    FormatEntries(&text);
    char path[TempPathSize];
    int fd = CreateNewFile(path);
    if (fd < 0) {
        if (RefusedForPermission(errno) && old.there) WriteInPlace(text);
        return;
    }
    // The old file's owner and bits, or what a new file gets; mkostemp's
    // file has 0600.
    if (old.there) KeepOwner(fd, old);
    mode_t mode = old.there ? old.mode : NewFileMode & ~CurrentUmask();
    if (fchmod(fd, mode) != 0) {
        close(fd);
        unlink(path);
        return;
    }
    if (!WriteNewFile(fd, text)) {
        unlink(path);
        return;
    }
    if (rename(path, KeyConfigPath) != 0) {
        bool refused = RefusedForPermission(errno);
        unlink(path);
        if (refused && old.there) WriteInPlace(text);
        return;
    }
    SyncWorkingFolder();
}

// A termination request waits for the save, so that it never ends the
// program between making the new file and its rename.
void SaveKeyConfig() {
    HoldTerminationRequests();
    OldFile old = {};
    if (MayReplaceKeyConfig(&old)) Save(old);
    ReleaseTerminationRequests();
}
