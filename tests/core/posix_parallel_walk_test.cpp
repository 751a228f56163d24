// The walk with one reading thread and with many on the same trees and the same faults:
// the entries, their order and the list's bytes never depend on the threads.

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>
#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <string>
#include <vector>

#include "common/strings.h"
#include "listup/name_list_writer.h"
#include "platform/fault_injection.h"
#include "platform/folder_reader.h"
#include "platform/folder_walk.h"
#include "reliability_fixture.h"

namespace rivenor::testing {
namespace {

namespace fs = std::filesystem;
using platform::FsCall;

std::vector<std::u16string> Walked(const TempFolder& dir, unsigned threads) {
    platform::WalkOptions options;
    options.threads = threads;
    std::vector<std::u16string> found;
    EXPECT_TRUE(
        platform::WalkFolder(dir.Folder(), options, [&](std::u16string_view path, std::uint32_t) {
            found.emplace_back(path.substr(dir.Folder().size()));
        }).ok());
    return found;
}

// A tree wide and deep enough that the readers run ahead of the calling thread, with
// names that are not UTF-8 and links that lead back up.
void MakeTree(TempFolder& dir) {
    std::vector<std::string> paths;
    for (int a = 0; a < 12; ++a) {
        for (int b = 0; b < 6; ++b) {
            const std::string folder = "d" + std::to_string(a) + "/e" + std::to_string(b);
            paths.push_back(folder + "/f.txt");
            paths.push_back(folder + "/\xFF-" + std::to_string(b));
            paths.push_back(folder + "/deep/er/still/x");
        }
    }
    dir.Create(paths);
    fs::create_directory_symlink("..", dir.path() / "d3/loop");
    fs::create_directory_symlink(dir.path(), dir.path() / "d5/e1/self");
}

TEST(ParallelWalk, SameEntriesInTheSameOrderWithAnyThreads) {
    struct Case {
        const char* what;
        RaceStep step;  // the fault; one folder only, whichever thread reads it first
    };
    const Case cases[] = {
        {"no fault", {FsCall::Rename, "-", Intrusion::Refuse, "", ""}},
        {"a folder locked", {FsCall::OpenDir, "d6/e2", Intrusion::Refuse, "", ""}},
        {"a folder lost before it is read",
         {FsCall::OpenDir, "d4/e3/deep/er", Intrusion::Remove, "", ""}},
    };
    for (const Case& c : cases) {
        std::vector<std::u16string> single;
        for (const unsigned threads : {1u, 3u, 8u}) {
            TempFolder dir;
            MakeTree(dir);
            std::vector<std::u16string> found;
            {
                platform::ScopedFaultHook race(Race(dir, c.step));
                found = Walked(dir, threads);
            }
            if (threads == 1) {
                single = found;
                EXPECT_GT(single.size(), 300u) << c.what;
            } else {
                EXPECT_EQ(found, single) << c.what << ", " << threads << " threads";
            }
        }
    }
}

// Swaps d7 for a link to `outside` just as the walk opens it: nothing behind the link
// may be listed.
void ExpectFolderSwappedForALinkRefused(const TempFolder& dir, const TempFolder& outside,
                                        unsigned threads) {
    platform::ScopedFaultHook swap([&, done = false](FsCall call, std::string_view path) mutable {
        if (done || call != FsCall::OpenDir || !path.ends_with("/d7/")) return 0;
        done = true;
        fs::remove_all(dir.path() / "d7");
        fs::create_directory_symlink(outside.path(), dir.path() / "d7");
        return 0;
    });
    for (const std::u16string& path : Walked(dir, threads)) {
        EXPECT_FALSE(path.ends_with(u"secret.txt")) << threads << " threads";
    }
}

TEST(ParallelWalk, FolderSwappedForALinkIsRefusedOnAnyThread) {
    for (const unsigned threads : {1u, 8u}) {
        TempFolder dir;
        TempFolder outside;
        MakeTree(dir);
        outside.Create({"secret.txt"});
        ExpectFolderSwappedForALinkRefused(dir, outside, threads);
    }
}

// Kernels without openat2 get today's full-path opens: the same entries, and a folder
// swapped for a link is still refused.
TEST(ParallelWalk, KernelWithoutOpenat2WalksTheSameAndRefusesASwappedFolder) {
    struct Openat2Gone {
        Openat2Gone() { platform::PretendOpenat2MissingForTesting(true); }
        ~Openat2Gone() { platform::PretendOpenat2MissingForTesting(false); }
    };
    for (const unsigned threads : {1u, 8u}) {
        TempFolder dir;
        TempFolder outside;
        MakeTree(dir);
        outside.Create({"secret.txt"});
        const std::vector<std::u16string> withOpenat2 = Walked(dir, threads);
        const Openat2Gone gone;
        EXPECT_EQ(Walked(dir, threads), withOpenat2) << threads << " threads";
        ExpectFolderSwappedForALinkRefused(dir, outside, threads);
    }
}

// A file the program closes while a walk runs is closed for good: the reading threads
// hold no copy of it. A lock taken through it is free again at once.
TEST(ParallelWalk, FileClosedDuringTheWalkIsNotHeldByTheReadingThreads) {
    TempFolder dir;
    MakeTree(dir);
    const std::string locked = (dir.path() / "d0/e0/f.txt").string();
    int held = open(locked.c_str(), O_RDWR | O_CLOEXEC);
    ASSERT_GE(held, 0);
    ASSERT_EQ(flock(held, LOCK_EX | LOCK_NB), 0);
    bool freed = false;
    int folders = 0;
    platform::WalkOptions options;
    options.threads = 8;
    options.onFolder = [&] {
        // By then the readers run ahead of the calling thread.
        if (++folders != 40) return true;
        close(held);
        const int again = open(locked.c_str(), O_RDWR | O_CLOEXEC);
        freed = again >= 0 && flock(again, LOCK_EX | LOCK_NB) == 0;
        if (again >= 0) close(again);
        return true;
    };
    platform::EntryTable entries;
    ASSERT_TRUE(platform::WalkFolder(dir.Folder(), options, entries).ok());
    EXPECT_GT(folders, 40);
    EXPECT_TRUE(freed);
}

TEST(ParallelWalk, NameListBytesAreTheSameWithAnyThreadsAndAStopEndsIt) {
    TempFolder dir;
    MakeTree(dir);
    std::string single;
    for (const unsigned threads : {1u, 2u, 4u, 15u}) {
        ListNamesHooks hooks;
        hooks.threads = threads;
        for (const ListedKind kind : {ListedKind::Folders, ListedKind::Files}) {
            NameListLines lines =
                ListNames(dir.Folder(), kind, SubfolderScope::Whole, AttributeFilter::All, hooks);
            const std::string text = lines.text.Text();
            if (threads == 1 && kind == ListedKind::Files) single = text;
            if (kind == ListedKind::Files) {
                EXPECT_EQ(text, single) << threads << " threads";
            }
            EXPECT_EQ(lines.count,
                      static_cast<std::int64_t>(std::count(text.begin(), text.end(), '\n')));
        }
        int folders = 0;
        hooks.onFolder = [&] { return ++folders < 20; };
        const NameListLines stopped = ListNames(dir.Folder(), ListedKind::Files,
                                                SubfolderScope::Whole, AttributeFilter::All, hooks);
        EXPECT_TRUE(stopped.stopped) << threads << " threads";
        EXPECT_EQ(folders, 20);
        hooks.onFolder = nullptr;
    }
}

}  // namespace
}  // namespace rivenor::testing
