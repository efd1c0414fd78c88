// KeyConfig.txt that opens but cannot be read counts as missing: the
// built-in assignment, as with no file at all.
#include <sys/stat.h>

#include "tests/input/input_test_support.h"

namespace {

using InputKeyConfigUnreadable = inputtest::InFreshFolder;

TEST_F(InputKeyConfigUnreadable, FolderNamedKeyConfigGivesTheBuiltInAssignment) {
    ASSERT_EQ(mkdir("KeyConfig.txt", 0755), 0);
    LoadKeyConfig();
    for (int i = 0; i < InputItemCount; ++i) {
        EXPECT_TRUE(inputtest::Same(g_keyAssignment[i], g_builtInAssignment[i]))
            << "entry " << i << " is " << inputtest::Show(g_keyAssignment[i]);
    }
}

}  // namespace
