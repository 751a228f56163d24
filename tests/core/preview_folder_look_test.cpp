// A dry run that keeps its look at the folder between keystrokes: listed again whenever an
// entry was made, removed or renamed, and never kept while the folder was just written to.

#include "rename/preview_folder_look.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <functional>

#include "common/host.h"
#include "platform/file_times.h"
#include "rename/rename_preview.h"
#include "rename_test_fixture.h"

namespace rivenor::testing {
namespace {

namespace fs = std::filesystem;

class PreviewFolderLookTest : public RenameTest {
protected:
    // The folder's last write an hour back, as in a folder nobody is writing to.
    // Through the program's own writer: the standard library cannot set a folder's times
    // on Windows.
    void Settle(const TempFolder& folder) {
        const auto now = std::chrono::system_clock::now().time_since_epoch();
        const auto hourAgo = std::chrono::duration_cast<std::chrono::seconds>(now).count() - 3600;
        platform::FileTimesWriter writer;
        const platform::FileTimeChange change{std::nullopt, std::nullopt,
                                              platform::FileTimeFromUnix(hourAgo)};
        ASSERT_TRUE(writer.Set(folder.Folder(), platform::kOpenFolderFlag, change).changed());
    }
    RenamePreview Dry(const TempFolder& folder, PreviewFolderLook& look) {
        RenameOptions options = Options(1);
        options.Folder = folder.Folder();
        options.TargetText = u"x";
        SilentHost silent;
        RenamePreview preview;
        EXPECT_EQ(PreviewRename(options, silent, preview, look), RunStatus::Done);
        return preview;
    }
    static std::vector<std::u16string> Names(const RenamePreview& preview) {
        std::vector<std::u16string> names;
        for (const ShownTarget& target : preview.Targets) names.push_back(target.Name);
        return names;
    }
};

TEST_F(PreviewFolderLookTest, KeepsTheListingOnlyWhileTheFolderIsAsItWas) {
    const struct {
        const char* what;
        std::function<void(const TempFolder&)> change;
        std::vector<std::u16string> after;
    } cases[] = {
        {"a file added", [](auto& f) { f.WriteFile("c.txt", ""); }, {u"a.txt", u"b.txt", u"c.txt"}},
        {"a file deleted", [](auto& f) { fs::remove(f.path() / "a.txt"); }, {u"b.txt"}},
        {"a file renamed",
         [](auto& f) { fs::rename(f.path() / "a.txt", f.path() / "z.txt"); },
         {u"b.txt", u"z.txt"}},
    };
    for (const auto& c : cases) {
        TempFolder folder;
        folder.Create({"a.txt", "b.txt"});
        Settle(folder);
        PreviewFolderLook look;
        const RenamePreview first = Dry(folder, look);
        EXPECT_FALSE(look.Reused()) << c.what;
        const RenamePreview same = Dry(folder, look);
        EXPECT_TRUE(look.Reused()) << c.what;
        EXPECT_EQ(same.Targets.size(), first.Targets.size()) << c.what;
        EXPECT_TRUE(SameAsShown(same.Targets, folder.Folder(), Names(first))) << c.what;

        c.change(folder);
        const RenamePreview changed = Dry(folder, look);
        EXPECT_FALSE(look.Reused()) << c.what;
        EXPECT_EQ(Names(changed), c.after) << c.what;
        EXPECT_TRUE(SameAsShown(changed.Targets, folder.Folder(), c.after)) << c.what;
        // Written to a moment ago: another change could keep its last write as it is.
        Dry(folder, look);
        EXPECT_FALSE(look.Reused()) << c.what;
        Settle(folder);
        Dry(folder, look);
        Dry(folder, look);
        EXPECT_TRUE(look.Reused()) << c.what;
    }
}

}  // namespace
}  // namespace rivenor::testing
