// Replacing a file whole: the new text or, when that cannot be done, the old
// file untouched and no temporary file left behind.
#include "core/atomicfile.h"

#include "gamerun.h"
#include "scratchdir.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace
{
    TEST(AtomicFile, ReplacesTheWholeFileAndLeavesNoTemporary)
    {
        ScratchDir folder;
        const std::string path = folder.write("table.json", "an older and much longer text than the new one");
        EXPECT_EQ(AtomicFile::write(path, "new"), "");
        EXPECT_EQ(readFile(path), "new");
        EXPECT_FALSE(std::filesystem::exists(path + ".tmp"));
    }

    TEST(AtomicFile, AFailedRenameKeepsTheOldFileAndSaysWhy)
    {
        ScratchDir folder;
        // A folder in the way of the temporary's rename: a non-empty folder
        // cannot be replaced by a file.
        const std::string path = folder.path() + "/table.json";
        std::filesystem::create_directories(path + "/inside");
        const std::string problem = AtomicFile::write(path, "new");
        EXPECT_NE(problem.find("could not replace " + path), std::string::npos) << problem;
        EXPECT_TRUE(std::filesystem::is_directory(path + "/inside"));
        EXPECT_FALSE(std::filesystem::exists(path + ".tmp"));
    }
}
