#include "rename/renames.h"

#include "common/strings.h"
#include "platform/file_system.h"
#include "rename/new_names.h"

namespace rivenor {

namespace {

bool RenameInFolder(const std::u16string& folder, const std::u16string& from,
                    const std::u16string& to, std::u16string_view heldName) {
    // The open log must stay where it is being written (on Windows the open file is locked;
    // POSIX would let it move under another name).
    if (!heldName.empty() && from == heldName) return false;
    if (!IsPlainName(from) || !IsPlainName(to)) return false;
    return platform::RenameNoReplace(folder + from, folder + to).ok();
}

class RenameLoop {
public:
    RenameLoop(const RenameOptions& options, const std::vector<std::u16string>& targetNames,
               std::u16string_view heldName, RenameLog* log)
        : options_(options), targets_(targetNames), heldName_(heldName), log_(log) {}

    RenameCounts Run() {
        if (options_.Rule == 3) {
            RunReverse();
        } else {
            for (const std::u16string& name : targets_) RenameByRule(name);
        }
        return counts_;
    }

private:
    void RenameByRule(const std::u16string& name) {
        const auto newName = NewNameByRule(options_, name, counts_.ConvertedCount);
        if (!newName) return;
        // A computed name never begins with spaces: they are easily lost or mistyped.
        Finish(name, name, TrimLeadingSpaces(*newName));
    }

    void RunReverse() {
        const std::vector<std::u16string> temporary = TemporaryNamesFor(targets_);
        const std::size_t moved = static_cast<std::size_t>(
            ParkUnderTemporaryNames(options_.Folder, targets_, temporary, heldName_));
        std::vector<std::size_t> stillParked;
        const std::size_t count = targets_.size();
        for (std::size_t i = 0; i < count; ++i) {
            if (i >= moved) {
                // It kept its own name: nothing of it bears a temporary name.
                ++counts_.FailedCount;
                continue;
            }
            // A name from the folder is given back whole, leading spaces and all.
            if (!Finish(targets_[i], temporary[i], targets_[count - 1 - i])) {
                stillParked.push_back(i);
            }
        }
        // Never leave a file under a temporary name: back to its own name (already counted
        // as failed). When even that is taken, the file keeps the temporary name.
        for (const std::size_t i : stillParked) {
            RenameInFolder(options_.Folder, temporary[i], targets_[i], heldName_);
        }
    }

    // Renames `from` to `to` and counts it; logs it under the name it had before the run.
    bool Finish(const std::u16string& nameBeforeRun, const std::u16string& from,
                const std::u16string& to) {
        if (!RenameInFolder(options_.Folder, from, to, heldName_)) {
            ++counts_.FailedCount;
            return false;
        }
        ++counts_.ConvertedCount;
        if (log_ != nullptr) log_->AddRename(options_.Folder + nameBeforeRun, options_.Folder + to);
        return true;
    }

    const RenameOptions& options_;
    const std::vector<std::u16string>& targets_;
    std::u16string_view heldName_;
    RenameLog* log_;
    RenameCounts counts_;
};

}  // namespace

bool IsPlainName(std::u16string_view name) {
    if (name.empty() || name == u"." || name == u"..") return false;
    for (const char16_t c : name) {
        if (c == u'\0' || c == u'/' || c == platform::PathSeparator()) return false;
    }
    return true;
}

std::int32_t TemporaryTildeCount(const std::vector<std::u16string>& targetNames) {
    std::size_t tildes = 1;
    for (const std::u16string& name : targetNames) {
        if (name.empty() || name.front() != u'~') continue;
        // Positions from 1: stop past the end of the name or at a character that is not "~".
        do {
            ++tildes;
        } while (tildes <= name.size() && name[tildes - 1] == u'~');
    }
    return static_cast<std::int32_t>(tildes);
}

std::vector<std::u16string> TemporaryNamesFor(const std::vector<std::u16string>& targetNames) {
    const std::u16string tildes(static_cast<std::size_t>(TemporaryTildeCount(targetNames)), u'~');
    const int width =
        static_cast<int>(FormatDecimal(static_cast<std::int64_t>(targetNames.size())).size());
    std::vector<std::u16string> names;
    names.reserve(targetNames.size());
    for (std::size_t k = 1; k <= targetNames.size(); ++k) {
        names.push_back(tildes + FormatZeroPadded(static_cast<std::int64_t>(k), width));
    }
    return names;
}

std::int32_t ParkUnderTemporaryNames(const std::u16string& folder,
                                     const std::vector<std::u16string>& targetNames,
                                     const std::vector<std::u16string>& temporaryNames,
                                     std::u16string_view heldName) {
    std::int32_t moved = 0;
    for (std::size_t k = 0; k < targetNames.size() && k < temporaryNames.size(); ++k) {
        if (!RenameInFolder(folder, targetNames[k], temporaryNames[k], heldName)) break;
        ++moved;
    }
    return moved;
}

RenameCounts RenameTargets(const RenameOptions& options,
                           const std::vector<std::u16string>& targetNames,
                           std::u16string_view heldName, RenameLog* log) {
    return RenameLoop(options, targetNames, heldName, log).Run();
}

}  // namespace rivenor
