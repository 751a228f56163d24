#pragma once
// The names of one folder and who bears each, as a rename run plans its renames.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace rivenor {

// The names of one folder and who bears each: a target (by its index) or another entry.
// Names are compared as the platform's folders compare them.
//
// A run looks names up a few times per rename, each time after the system has been busy
// renaming: so the table is flat (open addressing, one probe mostly) and the names sit in
// one buffer, which keeps a lookup to a cache line or two and a run of thousands of files
// to a handful of allocations.
class FolderModel {
public:
    static constexpr int kOther = -1;

    // Every entry of the folder, borne by `holders` (one per name) or, without, by other
    // entries. When the folder could not be listed, only what is added later is known,
    // and every other name counts as free. With `foldsCase`, names differing only in case
    // are one entry, as in a folder of platform::FolderFoldsCase.
    explicit FolderModel(const std::vector<std::u16string>& names,
                         const std::vector<int>& holders = {}, bool foldsCase = false);

    bool FoldsCase() const { return foldsCase_; }
    // Whether the two names stand for one entry.
    bool SameEntry(std::u16string_view a, std::u16string_view b) const;

    // The longest name the folder's volume takes, in platform::NameLength units; without
    // it every length fits.
    void SetNameLimit(std::size_t limit) { nameLimit_ = limit; }
    bool Fits(std::u16string_view name) const;

    std::optional<int> HolderOf(std::u16string_view name) const;
    void Set(std::u16string_view name, int holder);
    void Remove(std::u16string_view name);
    void Move(std::u16string_view from, std::u16string_view to);

private:
    static constexpr std::uint32_t kEmpty = 0xFFFFFFFF;
    struct Slot {
        std::uint64_t hash = 0;
        std::uint32_t key = kEmpty;  // where its key starts in keys_: length, then units
        std::int32_t holder = kOther;
    };

    // The slot holding the key now in key_, or the empty slot where it would go.
    std::size_t Find(std::uint64_t hash) const;
    std::uint64_t HashOfKey(std::u16string_view name) const;
    std::u16string_view KeyAt(std::uint32_t key) const;
    void Insert(std::size_t slot, std::uint64_t hash, int holder);
    std::uint32_t AppendKey();
    void Erase(std::size_t slot);
    void Grow();

    std::size_t nameLimit_ = SIZE_MAX;
    bool foldsCase_ = false;
    std::vector<Slot> slots_;  // a power of two, at most half full
    std::size_t used_ = 0;
    std::vector<char16_t> keys_;  // every key stored so far; a removed one stays unused
    mutable std::u16string scratch_;
    mutable std::u16string_view key_;  // the key of the name at hand, as long as that lasts
};

}  // namespace rivenor
