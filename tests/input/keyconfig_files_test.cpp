// What may lie at KeyConfig.txt and at the name a save writes first: only a
// regular file is read, only a regular file (or a link, which is replaced and
// never followed) is written over, and nothing found at the save's own names
// is opened, followed or removed.
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include <chrono>
#include <set>

#include "tests/input/input_test_support.h"
#include "tests/input/pipe_guard.h"

namespace {

using inputtest::FileOf;
using inputtest::FolderEntries;
using inputtest::kNewEntries;
using inputtest::kOldEntries;
using inputtest::ReadFile;
using inputtest::Same;
using inputtest::Show;
using inputtest::WriteFile;

const char kKeyConfig[] = "KeyConfig.txt";
const char kNewName[] = "KeyConfig.txt.new";  // the save's first choice
const char kVictim[] = "victim.txt";          // what the links point to
const char kMissing[] = "missing.txt";        // what a dangling link names
// Distinct from kVictimMode and from the 0640 a fresh save gets, so the test can tell whose
// permission bits a save kept.
const mode_t kFileMode = 0660;
const mode_t kVictimMode = 0600;
// A file the save creates with 0644 ends at 0644 & ~027 = 0640.
const mode_t kUmask = 027;

enum class Kind { Nothing, File, LinkToFile, DanglingLink, Pipe, Folder, LinkToDevice };

struct KindInfo {
    Kind kind;
    const char* name;
} const kKinds[] = {
    {Kind::Nothing, "nothing"},
    {Kind::File, "a regular file"},
    {Kind::LinkToFile, "a link to another file"},
    {Kind::DanglingLink, "a link to a missing file"},
    {Kind::Pipe, "a named pipe"},
    {Kind::Folder, "a folder"},
    {Kind::LinkToDevice, "a link to /dev/null"},
};

// Links are relative, so they resolve inside the current case folder; a failed assert returns
// here, and the caller stops through ASSERT_NO_FATAL_FAILURE.
void Plant(const char* path, Kind kind, const std::string& content) {
    switch (kind) {
    case Kind::Nothing: break;
    case Kind::File:
        WriteFile(path, content);
        ASSERT_EQ(chmod(path, kFileMode), 0);
        break;
    case Kind::LinkToFile: ASSERT_EQ(symlink(kVictim, path), 0); break;
    case Kind::DanglingLink: ASSERT_EQ(symlink(kMissing, path), 0); break;
    case Kind::Pipe: ASSERT_EQ(mkfifo(path, 0644), 0); break;
    case Kind::Folder: ASSERT_EQ(mkdir(path, 0755), 0); break;
    case Kind::LinkToDevice: ASSERT_EQ(symlink("/dev/null", path), 0); break;
    }
}

std::string LinkTarget(const char* path) {
    char target[256];
    // readlink adds no terminating zero, so the string is built from its count; a path that is no
    // link gives an empty string, which matches no expected target.
    ssize_t n = readlink(path, target, sizeof target);
    return n < 0 ? "" : std::string(target, static_cast<size_t>(n));
}

bool IsEmptyFolder(const char* path) {
    DIR* d = opendir(path);
    if (d == nullptr) return false;
    int entries = 0;
    while (readdir(d) != nullptr) ++entries;
    closedir(d);
    // readdir also lists . and .., so an empty folder counts two entries.
    return entries == 2;
}

// The thing planted at path is there as it was planted.
void ExpectUnchanged(const char* path, Kind kind, const std::string& content) {
    struct stat st;
    // lstat, so a link is looked at itself, never at its target.
    bool there = lstat(path, &st) == 0;
    switch (kind) {
    case Kind::Nothing: EXPECT_FALSE(there) << path << " appeared"; return;
    case Kind::File:
        ASSERT_TRUE(there && S_ISREG(st.st_mode)) << path;
        EXPECT_EQ(ReadFile(path), content) << path;
        EXPECT_EQ(st.st_mode & 0777, kFileMode) << path;
        return;
    case Kind::LinkToFile: EXPECT_EQ(LinkTarget(path), kVictim) << path; return;
    case Kind::DanglingLink: EXPECT_EQ(LinkTarget(path), kMissing) << path; return;
    case Kind::Pipe: EXPECT_TRUE(there && S_ISFIFO(st.st_mode)) << path; return;
    case Kind::Folder: EXPECT_TRUE(there && S_ISDIR(st.st_mode) && IsEmptyFolder(path)) << path; return;
    case Kind::LinkToDevice: EXPECT_EQ(LinkTarget(path), "/dev/null") << path; return;
    }
}

void ExpectAssignment(const KeyAssignment (&expected)[InputItemCount]) {
    for (int i = 0; i < InputItemCount; ++i) {
        EXPECT_TRUE(Same(g_keyAssignment[i], expected[i]))
            << "entry " << i << " is " << Show(g_keyAssignment[i]) << ", expected " << Show(expected[i]);
    }
}

class InputKeyConfigPlaces : public inputtest::InFreshFolder {
protected:
    void SetUp() override {
        inputtest::InFreshFolder::SetUp();
        // Set after the base class enters the fresh folder and restored in TearDown before it
        // leaves, so every save in the test creates files under 027.
        oldUmask_ = umask(kUmask);
    }
    void TearDown() override {
        umask(oldUmask_);
        inputtest::InFreshFolder::TearDown();
    }
    // A fresh folder of its own for one case, entered.
    void EnterCaseFolder(const std::string& name) {
        // The previous case left the process in its own folder; mkdir fails on a reused name, so
        // each case needs a new one.
        ASSERT_EQ(chdir(dir_.c_str()), 0);
        ASSERT_EQ(mkdir(name.c_str(), 0755), 0);
        ASSERT_EQ(chdir(name.c_str()), 0);
        caseDir_ = dir_ + "/" + name;
    }
    // Runs what might block on a pipe in this case's folder, within a limit.
    template <typename F>
    void Bounded(const char* what, F run) {
        // Watches both names by absolute path for up to ten seconds; a true result from Finish is
        // reported as a block on a named pipe.
        inputtest::PipeGuard guard({caseDir_ + "/" + kKeyConfig, caseDir_ + "/" + kNewName}, std::chrono::seconds(10));
        run();
        EXPECT_FALSE(guard.Finish()) << what << " blocked on a named pipe";
    }
    mode_t oldUmask_ = 0;
    std::string caseDir_;
};

TEST_F(InputKeyConfigPlaces, ReadsOnlyARegularFileAndSavesWithoutFollowingAnything) {
    const std::string oldText = FileOf(kOldEntries);
    const std::string staleText = "a stale file of an earlier save\n";
    int number = 0;
    // Every kind at KeyConfig.txt meets every kind at KeyConfig.txt.new: 7 × 7 = 49 cases, in
    // folders case0 to case48.
    for (const KindInfo& atConfig : kKinds) {
        for (const KindInfo& atNew : kKinds) {
            SCOPED_TRACE(std::string("KeyConfig.txt: ") + atConfig.name + "; KeyConfig.txt.new: " + atNew.name);
            ASSERT_NO_FATAL_FAILURE(EnterCaseFolder("case" + std::to_string(number++)));
            // The victim holds valid old entries with its own bits, so a followed link reads them,
            // and a write or chmod through a link shows.
            WriteFile(kVictim, oldText);
            ASSERT_EQ(chmod(kVictim, kVictimMode), 0);
            ASSERT_NO_FATAL_FAILURE(Plant(kKeyConfig, atConfig.kind, oldText));
            ASSERT_NO_FATAL_FAILURE(Plant(kNewName, atNew.kind, staleText));
            ResetPadInput();

            Bounded("reading", [] { LoadKeyConfig(); });
            // Only a regular file, or a link that reaches one, is loaded; anything else leaves the
            // built-in assignment.
            const bool readable = atConfig.kind == Kind::File || atConfig.kind == Kind::LinkToFile;
            ExpectAssignment(readable ? kOldEntries : g_builtInAssignment);

            memcpy(g_keyAssignment, kNewEntries, sizeof g_keyAssignment);
            Bounded("saving", [] { SaveKeyConfig(); });

            std::set<std::string> expectedEntries = {kVictim};
            if (atNew.kind != Kind::Nothing) expectedEntries.insert(kNewName);
            // A pipe, a folder or a link to /dev/null at KeyConfig.txt must stay as it was
            // planted.
            const bool replaced = atConfig.kind == Kind::Nothing || atConfig.kind == Kind::File ||
                                  atConfig.kind == Kind::LinkToFile || atConfig.kind == Kind::DanglingLink;
            if (replaced) {
                struct stat st;
                ASSERT_EQ(lstat(kKeyConfig, &st), 0);
                EXPECT_TRUE(S_ISREG(st.st_mode)) << "KeyConfig.txt is no regular file after the save";
                EXPECT_EQ(ReadFile(kKeyConfig), FileOf(kNewEntries));
                // A planted file keeps its 0660, a link to the victim yields the victim's 0600,
                // and any other case gets 0644 & ~027 = 0640.
                const mode_t mode = atConfig.kind == Kind::File         ? kFileMode
                                    : atConfig.kind == Kind::LinkToFile ? kVictimMode
                                                                        : (0644 & ~kUmask);
                EXPECT_EQ(st.st_mode & 0777, mode) << "permission bits of the saved file";
            } else {
                ExpectUnchanged(kKeyConfig, atConfig.kind, oldText);
            }
            // The name exists after the save whenever something was planted there or the save made
            // it.
            if (replaced || atConfig.kind != Kind::Nothing) expectedEntries.insert(kKeyConfig);

            // A stale file or anything else at KeyConfig.txt.new must survive the save untouched.
            ExpectUnchanged(kNewName, atNew.kind, staleText);
            struct stat victim;
            ASSERT_EQ(stat(kVictim, &victim), 0);
            EXPECT_EQ(ReadFile(kVictim), oldText) << "a link's target was written";
            EXPECT_EQ(victim.st_mode & 0777, kVictimMode) << "a link's target changed its permission bits";
            EXPECT_NE(access(kMissing, F_OK), 0) << "a dangling link's target was created";
            // Exactly the victim, KeyConfig.txt where expected and any planted KeyConfig.txt.new:
            // nothing left behind and nothing removed.
            EXPECT_EQ(FolderEntries(), expectedEntries) << "the save left something behind or removed something";
        }
    }
}

// A save that fails half way (here the file size limit) removes its own new
// file and leaves KeyConfig.txt exactly as it was.
TEST_F(InputKeyConfigPlaces, FailedWriteKeepsTheOldFileAndLeavesNothing) {
    ASSERT_NO_FATAL_FAILURE(EnterCaseFolder("limited"));
    const std::string oldText = FileOf(kOldEntries);
    // Written before the limit is set, so the old file is complete.
    WriteFile(kKeyConfig, oldText);
    memcpy(g_keyAssignment, kNewEntries, sizeof g_keyAssignment);

    struct sigaction ignore = {}, before = {};
    // With SIGXFSZ ignored, a write past the limit fails instead of ending the test process.
    ignore.sa_handler = SIG_IGN;
    ASSERT_EQ(sigaction(SIGXFSZ, &ignore, &before), 0);
    struct rlimit limit, oldLimit;
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &oldLimit), 0);
    limit = oldLimit;
    limit.rlim_cur = 100;  // less than two lines
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &limit), 0);
    SaveKeyConfig();
    // Restored right after the save, before the checks read any file.
    setrlimit(RLIMIT_FSIZE, &oldLimit);
    sigaction(SIGXFSZ, &before, nullptr);

    EXPECT_EQ(ReadFile(kKeyConfig), oldText);
    // Whatever new file the save began must be gone, leaving only KeyConfig.txt.
    EXPECT_EQ(FolderEntries(), std::set<std::string>{kKeyConfig});
}

}  // namespace
