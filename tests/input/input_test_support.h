// Helpers for the pad input and pad tool tests: a fresh working folder for
// KeyConfig.txt, and what an assignment looks like in the file and in text.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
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
