// The hold a job takes on its folder: a second hold on the same folder, from this process
// too, waits and then gives up; other folders are free; a released folder is free again.

#include "platform/folder_lock.h"

#include <gtest/gtest.h>

#include <chrono>

#include "support/temp_folder.h"

namespace rivenor::testing {
namespace {

using platform::FolderLock;
using namespace std::chrono_literals;

TEST(FolderLock, OneJobAFolderAndNoWaitForOtherFolders) {
    TempFolder one, two;
    FolderLock first, second, other;
    ASSERT_EQ(first.Acquire(one.Folder(), 0ms), FolderLock::Outcome::Held);
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(second.Acquire(one.Folder(), 100ms), FolderLock::Outcome::Busy);
    EXPECT_LT(std::chrono::steady_clock::now() - start, 2s);
    EXPECT_FALSE(second.Held());
    EXPECT_EQ(other.Acquire(two.Folder(), 0ms), FolderLock::Outcome::Held);
    first.Release();
    EXPECT_EQ(second.Acquire(one.Folder(), 0ms), FolderLock::Outcome::Held);
    // A folder that is not there is not held, and not waited for.
    EXPECT_EQ(first.Acquire(one.Folder() + u"missing", 1s), FolderLock::Outcome::Unavailable);
}

}  // namespace
}  // namespace rivenor::testing
