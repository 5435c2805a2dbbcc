#include "kit/core/files.h"

#include <sys/stat.h>

#include <gtest/gtest.h>

#include "kit/core/errors.h"
#include "tests/support/temp_dir.h"

namespace hw {
namespace {

TEST(Files, FindsTheNameAsGivenThenIgnoringCase) {
    test::TempDir dir;
    dir.Write("door.sys", "x");
    EXPECT_EQ(FindFile(dir.File("door.sys")), dir.File("door.sys"));
    EXPECT_EQ(FindFile(dir.File("DOOR.SYS")), dir.File("door.sys"));
    EXPECT_EQ(FindFile(dir.File("DOOR.SY")), std::nullopt);
    EXPECT_EQ(ResolvePath(dir.File("NONE.SYS")), dir.File("NONE.SYS"));
    // Only the last component is matched loosely; the directory must be right.
    std::string upperDir = dir.path().parent_path().string() + "/HWTEST_NOPE/door.sys";
    EXPECT_EQ(FindFile(upperDir), std::nullopt);
}

TEST(Files, ReplaceKeepsPermissionsAndLeavesNoTemporaryFile) {
    test::TempDir dir;
    std::string p = dir.Write("DOOR.SYS", "old contents\r\n");
    ::chmod(p.c_str(), 0640);
    ReplaceFile(p, "new\r\n", 30);
    EXPECT_EQ(dir.Read("DOOR.SYS"), "new\r\n");
    struct stat st {};
    ::stat(p.c_str(), &st);
    EXPECT_EQ(st.st_mode & 07777, 0640u);
    int entries = 0;
    for (auto& e : std::filesystem::directory_iterator(dir.path())) (void)e, ++entries;
    EXPECT_EQ(entries, 1);
}

TEST(Files, ReplacingALinkedDropFileReplacesWhatItPointsTo) {
    test::TempDir dir;
    std::filesystem::create_directory(dir.File("store"));
    dir.Write("store/DOOR.SYS", "old\r\n");
    std::filesystem::create_symlink(dir.File("store/DOOR.SYS"), dir.File("DOOR.SYS"));
    ReplaceFile(dir.File("DOOR.SYS"), "new\r\n", 31);
    EXPECT_TRUE(std::filesystem::is_symlink(dir.File("DOOR.SYS")));
    EXPECT_EQ(dir.Read("store/DOOR.SYS"), "new\r\n");
}

TEST(Files, FailedReplaceLeavesTheOldFileWhole) {
    test::TempDir dir;
    std::string p = dir.Write("DOOR.SYS", "as the BBS wrote it");
    std::filesystem::create_directory(dir.File("sub"));
    // A directory in the way of the target: the rename fails, the temporary file goes.
    try {
        ReplaceFile(dir.File("sub"), "x", 30);
        FAIL() << "no error";
    } catch (const RuntimeError& e) {
        EXPECT_EQ(e.location, 30);
        EXPECT_NE(e.number, 0);
    }
    EXPECT_EQ(dir.Read("DOOR.SYS"), "as the BBS wrote it");
    EXPECT_TRUE(std::filesystem::is_directory(dir.File("sub")));
    try {
        ReadWholeFile(dir.File("missing"), 7);
        FAIL() << "no error";
    } catch (const RuntimeError& e) {
        EXPECT_EQ(e.number, 53);
    }
}

}  // namespace
}  // namespace hw
