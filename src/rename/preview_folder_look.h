#pragma once
// What a dry run learns of its folder (the listing, a look at each target, how the folder
// compares names, how long a name may be), kept for the next dry run of the same folder: a
// preview that follows the user's typing redoes its dry run for every keystroke, and the
// folder is listed again only when its own last write says that an entry was made,
// removed or renamed since. Only what is shown depends on it: a run started from the
// preview compares the folder as it is then with what was shown.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/file_identity.h"
#include "rename/rename_targets.h"
#include "rename/shown_targets.h"

namespace rivenor {

class PreviewFolderLook {
public:
    // The listing of `folder`: the one kept when the folder is the same and its entries
    // are as they were, a new one otherwise.
    const FolderListing& Listing(const std::u16string& folder);
    // Of the folder last listed.
    bool FoldsCase() const { return foldsCase_; }
    std::size_t NameLimit() const { return nameLimit_; }
    // TargetsAsShown, looking at each file only once while the listing is kept.
    ShownTargets TargetsAsShown(const std::vector<std::u16string>& names,
                                std::u16string_view goneName);
    // The next Listing lists the folder again.
    void Forget() { kept_ = false; }
    // Whether the last Listing was the one kept.
    bool Reused() const { return reused_; }

private:
    std::u16string folder_;
    platform::FileIdentity stamp_;
    bool kept_ = false;
    bool reused_ = false;
    FolderListing listing_;
    bool foldsCase_ = false;
    std::size_t nameLimit_ = 0;
    std::unordered_map<std::u16string, ShownTarget> looked_;
};

}  // namespace rivenor
