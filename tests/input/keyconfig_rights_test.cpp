// Saves where folders, links and owners decide: a KeyConfig.txt the saver may
// write is saved even where no new file can take its place, and a save by
// another user leaves the file with its owner and group where the saver may
// set them. The saves run in a child process as the user each case names:
// root ignores permission bits, so the suite, run as root, drops to others.
#include <grp.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <vector>

#include "tests/input/input_test_support.h"

namespace {

const char kKeyConfig[] = "KeyConfig.txt";
const char kTarget[] = "target.txt";  // what a link at KeyConfig.txt names

// Users and a group that exist only as numbers: nobody, and a file's owner.
const uid_t kNobody = 65534;
const gid_t kNogroup = 65534;
const uid_t kOwner = 4243;
const gid_t kOwnersGroup = 4242;

const KeyAssignment kSavedAgain[InputItemCount] = {
    {1, TypeAxisX, -1, 0}, {1, TypeAxisX, 1, 0},  {1, TypeAxisY, -1, 0}, {1, TypeAxisY, 1, 0},
    {1, TypeButton, 0, 0}, {1, TypeButton, 1, 0}, {1, TypeButton, 2, 0}, {1, TypeButton, 3, 0},
};

struct User {
    uid_t uid;
    gid_t gid;
    std::vector<gid_t> groups;  // supplementary
};

// One whom permission bits bind: nobody when the suite runs as root, else
// the user running it.
User Unprivileged() { return geteuid() == 0 ? User{kNobody, kNogroup, {}} : User{getuid(), getgid(), {}}; }

// Saves entries in folder as user, in a child process; its exit code (0 once
// the save has run), or minus the signal that ended it. A file size limit
// makes its writes stop there, and SIGXFSZ end it (as a shell's ulimit -f
// leaves it) once the save is over.
int SaveAs(const User& user, const std::string& folder, const KeyAssignment (&entries)[InputItemCount],
           rlim_t sizeLimit = RLIM_INFINITY) {
    pid_t pid = fork();
    if (pid < 0) return -1;
    if (pid == 0) {
        if (geteuid() == 0 && user.uid != 0) {
            if (setgroups(user.groups.size(), user.groups.data()) != 0 || setgid(user.gid) != 0 ||
                setuid(user.uid) != 0)
                _exit(2);
        }
        if (chdir(folder.c_str()) != 0) _exit(3);
        if (sizeLimit != RLIM_INFINITY) {
            const struct rlimit limit = {sizeLimit, sizeLimit}, noCore = {0, 0};
            if (signal(SIGXFSZ, SIG_DFL) == SIG_ERR || setrlimit(RLIMIT_FSIZE, &limit) != 0 ||
                setrlimit(RLIMIT_CORE, &noCore) != 0)
                _exit(4);
        }
        memcpy(g_keyAssignment, entries, sizeof g_keyAssignment);
        SaveKeyConfig();
        _exit(0);
    }
    int status = 0;
    if (waitpid(pid, &status, 0) != pid) return -1;
    if (WIFSIGNALED(status)) return -WTERMSIG(status);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

struct stat StatOf(const std::string& path) {
    struct stat st = {};
    lstat(path.c_str(), &st);
    return st;
}

class InputKeyConfigRights : public inputtest::InFreshFolder {
protected:
    void SetUp() override {
        inputtest::InFreshFolder::SetUp();
        ASSERT_EQ(chmod(dir_.c_str(), 0755), 0);  // the other users reach their folders
    }
    void TearDown() override {
        // Folders a case left read-only must not keep their files.
        std::string command = "chmod -R u+rwx '" + dir_ + "'";
        (void)system(command.c_str());
        inputtest::InFreshFolder::TearDown();
    }
    std::string NewFolder(const std::string& name) {
        std::string folder = dir_ + "/" + name;
        EXPECT_EQ(mkdir(folder.c_str(), 0755), 0) << folder;
        return folder;
    }
};

enum class AtConfig { File, ReadOnlyFile, LinkToFile, LinkToReadOnlyFile };

// Where no new file can take KeyConfig.txt's place, a regular file the saver
// may write is written in place (the same file, its bits kept); a link is
// never written through, a file the saver may not write is never written.
TEST_F(InputKeyConfigRights, SavesInPlaceWhenNoNewFileCanTakeItsPlace) {
    struct Case {
        const char* what;
        AtConfig at;
        mode_t folderMode;
        bool saved;
    } const cases[] = {
        {"a writable file in a read-only folder", AtConfig::File, 0555, true},
        {"a read-only file in a read-only folder", AtConfig::ReadOnlyFile, 0555, false},
        {"a link to a writable file in a read-only folder", AtConfig::LinkToFile, 0555, false},
        {"a link to a file the saver may not write", AtConfig::LinkToReadOnlyFile, 0777, false},
    };
    const std::string oldText = inputtest::FileOf(inputtest::kOldEntries);
    int number = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string folder = NewFolder("case" + std::to_string(number++));
        const std::string config = folder + "/" + kKeyConfig, target = folder + "/" + kTarget;
        const bool link = c.at == AtConfig::LinkToFile || c.at == AtConfig::LinkToReadOnlyFile;
        const mode_t fileMode = c.at == AtConfig::File || c.at == AtConfig::LinkToFile ? 0666 : 0444;
        const std::string& file = link ? target : config;
        inputtest::WriteFile(file.c_str(), oldText);
        ASSERT_EQ(chmod(file.c_str(), fileMode), 0);
        if (link) {
            ASSERT_EQ(symlink(kTarget, config.c_str()), 0);
        }
        const std::set<std::string> entries = inputtest::FolderEntries(folder);
        const struct stat before = StatOf(file);
        ASSERT_EQ(chmod(folder.c_str(), c.folderMode), 0);

        ASSERT_EQ(SaveAs(Unprivileged(), folder, inputtest::kNewEntries), 0);

        EXPECT_EQ(inputtest::ReadFile(config.c_str()), c.saved ? inputtest::FileOf(inputtest::kNewEntries) : oldText);
        const struct stat after = StatOf(file);
        EXPECT_EQ(after.st_ino, before.st_ino) << "KeyConfig.txt was replaced";
        EXPECT_EQ(after.st_mode, before.st_mode);
        if (link) {
            EXPECT_TRUE(S_ISLNK(StatOf(config).st_mode)) << "the link was replaced";
        }
        EXPECT_EQ(inputtest::FolderEntries(folder), entries) << "the save left something behind or removed something";
    }
}

// A save that stops part way, wherever that is, leaves the file as it was:
// in place it puts back the bytes it wrote over and cuts off what it added;
// beside it, it removes its new file. The file size limit's signal ends the
// program only once the save is over, as it would have.
TEST_F(InputKeyConfigRights, ASaveCutShortLeavesTheOldBytes) {
    const std::string newText = inputtest::FileOf(inputtest::kNewEntries);
    const std::string longer = inputtest::FileOf(inputtest::kOldEntries) + "a line of the user's own\n";
    const std::string shorter = inputtest::Line(inputtest::kOldEntries[0]) + inputtest::Line(inputtest::kOldEntries[1]);
    ASSERT_GT(longer.size(), newText.size());
    ASSERT_LT(shorter.size(), newText.size());
    struct Case {
        const char* what;
        const std::string& oldText;
        rlim_t limit;
        mode_t folderMode;  // 0555: no new file can be made, the save writes in place
    } const cases[] = {
        {"in place, nothing goes in", longer, 0, 0555},
        {"in place, it stops inside the second line", longer, 100, 0555},
        {"in place, one byte is missing", longer, newText.size() - 1, 0555},
        {"in place, a shorter file, nothing goes in", shorter, 0, 0555},
        {"in place, a shorter file, it stops inside the old bytes", shorter, shorter.size() - 7, 0555},
        {"in place, a shorter file, it stops after growing it", shorter, shorter.size() + 50, 0555},
        {"in place, a shorter file, one byte is missing", shorter, newText.size() - 1, 0555},
        {"a new file beside it, it stops inside the second line", longer, 100, 0777},
    };
    int number = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.what) + ", limit " + std::to_string(c.limit));
        const std::string folder = NewFolder("case" + std::to_string(number++));
        const std::string config = folder + "/" + kKeyConfig;
        inputtest::WriteFile(config.c_str(), c.oldText);
        ASSERT_EQ(chmod(config.c_str(), 0666), 0);
        const ino_t inode = StatOf(config).st_ino;
        ASSERT_EQ(chmod(folder.c_str(), c.folderMode), 0);

        EXPECT_EQ(SaveAs(Unprivileged(), folder, inputtest::kNewEntries, c.limit), -SIGXFSZ)
            << "the save did not end by the file size limit once over";

        EXPECT_EQ(inputtest::ReadFile(config.c_str()), c.oldText);
        EXPECT_EQ(StatOf(config).st_ino, inode) << "KeyConfig.txt was replaced";
        EXPECT_EQ(inputtest::FolderEntries(folder), std::set<std::string>{kKeyConfig});
    }
}

// A group the user running the suite belongs to, other than the one a new
// file of theirs gets where there is one: keeping it then shows.
gid_t AnotherGroupOfMine() {
    gid_t groups[256];
    int count = getgroups(256, groups);
    for (int i = 0; i < count; ++i) {
        if (groups[i] != getegid()) return groups[i];
    }
    return getegid();
}

// Only root makes the files of other users. Anyone else saves a file of
// their own, in a group of theirs, and the new file keeps that group and the
// permission bits.
void CheckAnOwnSaveKeepsTheGroupAndBits(const std::string& folder) {
    const gid_t group = AnotherGroupOfMine();
    printf(
        "checked as uid %u, not root: a save of the user's own file keeps its permission bits and group %u; "
        "the saves as other users are checked only as root\n",
        static_cast<unsigned>(getuid()), static_cast<unsigned>(group));
    const std::string config = folder + "/" + kKeyConfig;
    for (const mode_t fileMode : {mode_t{0640}, mode_t{0604}, mode_t{0600}}) {
        SCOPED_TRACE("permission bits " + std::to_string(fileMode));
        inputtest::WriteFile(config.c_str(), inputtest::FileOf(inputtest::kOldEntries));
        ASSERT_EQ(chown(config.c_str(), static_cast<uid_t>(-1), group), 0);
        ASSERT_EQ(chmod(config.c_str(), fileMode), 0);

        ASSERT_EQ(SaveAs(Unprivileged(), folder, inputtest::kNewEntries), 0);
        EXPECT_EQ(inputtest::ReadFile(config.c_str()), inputtest::FileOf(inputtest::kNewEntries));
        const struct stat st = StatOf(config);
        EXPECT_EQ(st.st_uid, getuid()) << "owner";
        EXPECT_EQ(st.st_gid, group) << "group";
        EXPECT_EQ(st.st_mode & 07777, fileMode) << "permission bits";
        EXPECT_EQ(inputtest::FolderEntries(folder), std::set<std::string>{kKeyConfig});
    }
}

// The file stays its owner's: the new file takes the old one's owner and
// group where the saver may set them (root both, a member of the file's
// group that group), and in a sticky folder, where no one may replace
// another's file, the file is written in place. Each time its owner can
// save again afterwards.
TEST_F(InputKeyConfigRights, AnotherUsersSaveKeepsTheOwnerAndGroupItMaySet) {
    if (geteuid() != 0) {
        CheckAnOwnSaveKeepsTheGroupAndBits(NewFolder("own"));
        return;
    }
    printf("checked as root: saves as other users keep the owner and group they may set\n");
    const User root = {0, 0, {}}, owner = {kOwner, kOwnersGroup, {}};
    struct Case {
        const char* what;
        User saver;
        mode_t fileMode, folderMode;
        uid_t folderOwner;
        uid_t ownerAfter;
        gid_t groupAfter;
        bool inPlace;
    } const cases[] = {
        {"root in the owner's folder", root, 0640, 0755, kOwner, kOwner, kOwnersGroup, false},
        {"a member of the file's group", User{kNobody, kNogroup, {kOwnersGroup}}, 0664, 0777, 0, kNobody, kOwnersGroup,
         false},
        {"anyone else, where the file lets everybody write", User{kNobody, kNogroup, {}}, 0666, 0777, 0, kNobody,
         kNogroup, false},
        {"anyone else, in a sticky folder", User{kNobody, kNogroup, {}}, 0666, 01777, 0, kOwner, kOwnersGroup, true},
    };
    int number = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string folder = NewFolder("case" + std::to_string(number++));
        const std::string config = folder + "/" + kKeyConfig;
        inputtest::WriteFile(config.c_str(), inputtest::FileOf(inputtest::kOldEntries));
        ASSERT_EQ(chown(config.c_str(), kOwner, kOwnersGroup), 0);
        ASSERT_EQ(chmod(config.c_str(), c.fileMode), 0);
        ASSERT_EQ(chown(folder.c_str(), c.folderOwner, c.folderOwner == 0 ? 0 : kOwnersGroup), 0);
        ASSERT_EQ(chmod(folder.c_str(), c.folderMode), 0);
        const ino_t inode = StatOf(config).st_ino;

        ASSERT_EQ(SaveAs(c.saver, folder, inputtest::kNewEntries), 0);
        EXPECT_EQ(inputtest::ReadFile(config.c_str()), inputtest::FileOf(inputtest::kNewEntries));
        const struct stat st = StatOf(config);
        EXPECT_EQ(st.st_uid, c.ownerAfter) << "owner";
        EXPECT_EQ(st.st_gid, c.groupAfter) << "group";
        EXPECT_EQ(st.st_mode & 07777, c.fileMode) << "permission bits";
        EXPECT_EQ(st.st_ino == inode, c.inPlace) << (c.inPlace ? "replaced" : "written in place");
        EXPECT_EQ(inputtest::FolderEntries(folder), std::set<std::string>{kKeyConfig});

        ASSERT_EQ(SaveAs(owner, folder, kSavedAgain), 0);
        EXPECT_EQ(inputtest::ReadFile(config.c_str()), inputtest::FileOf(kSavedAgain)) << "the owner's next save";
    }
}

}  // namespace
