#include "rename/folder_model.h"

#include <algorithm>
#include <functional>

#include "platform/file_identity.h"
#include "platform/file_system.h"

namespace rivenor {

FolderModel::FolderModel(const std::vector<std::u16string>& names, const std::vector<int>& holders,
                         bool foldsCase)
    : foldsCase_(foldsCase) {
    std::size_t capacity = 16;
    while (capacity < names.size() * 2 + 2) capacity *= 2;
    slots_.resize(capacity);
    std::size_t units = 0;
    for (const std::u16string& name : names) units += name.size() + 2;
    keys_.reserve(units);
    // The keys go into their buffer in the order of the names, and the slots are then
    // filled in their own order: both are walked straight through instead of at random.
    std::vector<Slot> entries;
    entries.reserve(names.size());
    for (std::size_t i = 0; i < names.size(); ++i) {
        const std::uint64_t hash = HashOfKey(names[i]);
        entries.push_back({hash, AppendKey(), holders.empty() ? kOther : holders[i]});
    }
    const std::size_t mask = slots_.size() - 1;
    // By slot, and in the order of the names within one: a name listed twice ends up
    // with the holder given last, as with Set.
    std::sort(entries.begin(), entries.end(), [mask](const Slot& a, const Slot& b) {
        return (a.hash & mask) != (b.hash & mask) ? (a.hash & mask) < (b.hash & mask)
                                                  : a.key < b.key;
    });
    for (const Slot& entry : entries) {
        for (std::size_t i = entry.hash & mask;; i = (i + 1) & mask) {
            Slot& slot = slots_[i];
            if (slot.key == kEmpty) {
                slot = entry;
                ++used_;
                break;
            }
            if (slot.hash == entry.hash && KeyAt(slot.key) == KeyAt(entry.key)) {
                slot.holder = entry.holder;  // a name listed twice: as Set would
                break;
            }
        }
    }
}

bool FolderModel::Fits(std::u16string_view name) const {
    return nameLimit_ == SIZE_MAX || platform::NameLength(name) <= nameLimit_;
}

bool FolderModel::SameEntry(std::u16string_view a, std::u16string_view b) const {
    std::u16string other;
    return platform::FolderNameKey(a, scratch_, foldsCase_) ==
           platform::FolderNameKey(b, other, foldsCase_);
}

std::uint64_t FolderModel::HashOfKey(std::u16string_view name) const {
    key_ = platform::FolderNameKey(name, scratch_, foldsCase_);
    return std::hash<std::u16string_view>{}(key_);
}

std::u16string_view FolderModel::KeyAt(std::uint32_t key) const {
    const std::size_t length =
        static_cast<std::size_t>(keys_[key]) | static_cast<std::size_t>(keys_[key + 1]) << 16;
    return {keys_.data() + key + 2, length};
}

std::size_t FolderModel::Find(std::uint64_t hash) const {
    const std::size_t mask = slots_.size() - 1;
    for (std::size_t i = hash & mask;; i = (i + 1) & mask) {
        const Slot& slot = slots_[i];
        if (slot.key == kEmpty || (slot.hash == hash && KeyAt(slot.key) == key_)) return i;
    }
}

std::optional<int> FolderModel::HolderOf(std::u16string_view name) const {
    const Slot& slot = slots_[Find(HashOfKey(name))];
    if (slot.key == kEmpty) return std::nullopt;
    return slot.holder;
}

void FolderModel::Set(std::u16string_view name, int holder) {
    const std::uint64_t hash = HashOfKey(name);
    const std::size_t at = Find(hash);
    if (slots_[at].key != kEmpty) {
        slots_[at].holder = holder;
        return;
    }
    Insert(at, hash, holder);
}

void FolderModel::Remove(std::u16string_view name) {
    const std::size_t at = Find(HashOfKey(name));
    if (slots_[at].key != kEmpty) Erase(at);
}

void FolderModel::Move(std::u16string_view from, std::u16string_view to) {
    const std::size_t at = Find(HashOfKey(from));
    // A name the model did not know (it could not list the folder) is another entry.
    int holder = kOther;
    if (slots_[at].key != kEmpty) {
        holder = slots_[at].holder;
        Erase(at);
    }
    Set(to, holder);
}

// Stores key_ in the empty slot `slot`.
void FolderModel::Insert(std::size_t slot, std::uint64_t hash, int holder) {
    if ((used_ + 1) * 2 > slots_.size() || keys_.size() + key_.size() + 2 >= kEmpty) {
        Grow();
        slot = Find(hash);
    }
    slots_[slot] = {hash, AppendKey(), holder};
    ++used_;
}

// Stores key_ at the end of keys_; where it starts.
std::uint32_t FolderModel::AppendKey() {
    const std::uint32_t key = static_cast<std::uint32_t>(keys_.size());
    keys_.push_back(static_cast<char16_t>(key_.size() & 0xFFFF));
    keys_.push_back(static_cast<char16_t>(key_.size() >> 16));
    keys_.insert(keys_.end(), key_.begin(), key_.end());
    return key;
}

// Linear probing without tombstones: the entries after the gap that may fill it move up.
void FolderModel::Erase(std::size_t slot) {
    const std::size_t mask = slots_.size() - 1;
    for (std::size_t next = slot;;) {
        next = (next + 1) & mask;
        if (slots_[next].key == kEmpty) break;
        const std::size_t home = slots_[next].hash & mask;
        // It stays when its home lies cyclically in (slot, next].
        if (slot <= next ? (slot < home && home <= next) : (slot < home || home <= next)) continue;
        slots_[slot] = slots_[next];
        slot = next;
    }
    slots_[slot].key = kEmpty;
    --used_;
}

// Twice the slots when they fill up; the keys still in use, packed anew.
void FolderModel::Grow() {
    std::vector<Slot> old = std::move(slots_);
    std::vector<char16_t> oldKeys = std::move(keys_);
    slots_.assign((used_ + 1) * 2 > old.size() ? old.size() * 2 : old.size(), Slot{});
    keys_.clear();
    keys_.reserve(oldKeys.size());
    const std::size_t mask = slots_.size() - 1;
    for (const Slot& slot : old) {
        if (slot.key == kEmpty) continue;
        const std::size_t length = static_cast<std::size_t>(oldKeys[slot.key]) |
                                   static_cast<std::size_t>(oldKeys[slot.key + 1]) << 16;
        std::size_t i = slot.hash & mask;
        while (slots_[i].key != kEmpty) i = (i + 1) & mask;
        slots_[i] = {slot.hash, static_cast<std::uint32_t>(keys_.size()), slot.holder};
        keys_.insert(keys_.end(), oldKeys.begin() + slot.key,
                     oldKeys.begin() + slot.key + 2 + static_cast<std::ptrdiff_t>(length));
    }
}

}  // namespace rivenor
