/*
 * Checks WorkFolderLock: while one lock holds a folder, another lock on the same folder reports it
 * in use, a lock on another folder does not, and the folder is free again once the first lock is
 * destroyed.
 */
#include "app/WorkFolderLock.h"

#include "fakes/TempDir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>

namespace harkwell {
namespace {

TEST(WorkFolderLock, ASecondCopyFindsTheFolderInUseUntilTheFirstEnds)
{
    testing::TempDir dir;
    // Held through a unique_ptr so that reset can end the first lock partway through the test.
    auto first = std::make_unique<WorkFolderLock>(dir.Path().string());
    EXPECT_FALSE(first->InUse());
    {
        const WorkFolderLock second(dir.Path().string());
        EXPECT_TRUE(second.InUse());
    }
    std::filesystem::create_directory(dir.Path() / "other");
    const WorkFolderLock elsewhere((dir.Path() / "other").string());
    EXPECT_FALSE(elsewhere.InUse()) << "another folder is free";
    first.reset();
    const WorkFolderLock after(dir.Path().string());
    EXPECT_FALSE(after.InUse());
}

}  // namespace
}  // namespace harkwell
