// Helpers for the pad input and pad tool tests: a fresh working folder for
// KeyConfig.txt, and what an assignment looks like in the file and in text.
#pragma once

#include <dirent.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <set>
#include <sstream>
#include <string>

#include "input/assignment.h"
#include "input/padinput.h"
#include "tests/double/kit_double.h"

namespace inputtest {

inline std::string ReadFile(const char* path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

inline void WriteFile(const char* path, const std::string& content) {
    std::ofstream out(path, std::ios::binary);
    out << content;
}

inline bool Exists(const char* path) { return access(path, F_OK) == 0; }

inline std::string Line(const KeyAssignment& e) {
    char line[128];
    snprintf(line, sizeof line, "PadNo = %d  DirectInputType = %d  SubInfo0 = %d  SubInfo1 = %d \n", e.PadNo,
             e.DirectInputType, e.SubInfo0, e.SubInfo1);
    return line;
}

// The whole file a save writes for these entries.
inline std::string FileOf(const KeyAssignment (&entries)[InputItemCount]) {
    std::string text;
    for (const KeyAssignment& e : entries) text += Line(e);
    return text;
}

// The names in a folder, "." and ".." aside.
inline std::set<std::string> FolderEntries(const std::string& folder = ".") {
    std::set<std::string> names;
    DIR* d = opendir(folder.c_str());
    if (d == nullptr) return names;
    while (dirent* e = readdir(d)) {
        std::string name = e->d_name;
        if (name != "." && name != "..") names.insert(name);
    }
    closedir(d);
    return names;
}

// Two assignments of every kind of entry, as a file holds them before a save
// and as the save writes them.
inline const KeyAssignment kOldEntries[InputItemCount] = {
    {-1, TypeKey, KeyLeft, 0}, {-1, TypeKey, KeyRight, 0}, {1, TypeAxisZ, -1, 0}, {3, TypePov, 2, 27000},
    {15, TypeButton, 31, 0},   {0, TypeAxisRz, 1, 0},      {7, TypeKey, 0xFF, 0}, {-1, TypeKey, KeyEscape, 0},
};
inline const KeyAssignment kNewEntries[InputItemCount] = {
    {0, TypeButton, 1, 0}, {0, TypeButton, 2, 0}, {0, TypeButton, 3, 0}, {0, TypeButton, 4, 0},
    {0, TypeButton, 5, 0}, {0, TypeButton, 6, 0}, {0, TypeButton, 7, 0}, {0, TypeButton, 8, 0},
};

inline bool Same(const KeyAssignment& a, const KeyAssignment& b) {
    return a.PadNo == b.PadNo && a.DirectInputType == b.DirectInputType && a.SubInfo0 == b.SubInfo0 &&
           a.SubInfo1 == b.SubInfo1;
}

inline std::string Show(const KeyAssignment& e) {
    return "{" + std::to_string(e.PadNo) + ", " + std::to_string(e.DirectInputType) + ", " +
           std::to_string(e.SubInfo0) + ", " + std::to_string(e.SubInfo1) + "}";
}

// Runs each test in a fresh empty working folder, with the double and the
// pad input reset.
class InFreshFolder : public ::testing::Test {
protected:
    void SetUp() override {
        char cwd[4096];
        ASSERT_NE(getcwd(cwd, sizeof cwd), nullptr);
        oldDir_ = cwd;
        char pattern[] = "/tmp/korvel-input-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        dir_ = pattern;
        ASSERT_EQ(chdir(dir_.c_str()), 0);
        kd::Reset();
        ResetPadInput();
    }
    void TearDown() override {
        if (!oldDir_.empty()) chdir(oldDir_.c_str());
        if (!dir_.empty()) {
            std::string cmd = "rm -rf '" + dir_ + "'";
            (void)system(cmd.c_str());
        }
    }
    std::string oldDir_;
    std::string dir_;
};

}  // namespace inputtest
