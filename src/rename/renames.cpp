#include "rename/renames.h"

#include "common/strings.h"
#include "platform/file_identity.h"
#include "platform/file_system.h"
#include "platform/folder_handle.h"

namespace rivenor {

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

std::vector<std::u16string> SummaryLines(const RenameCounts& counts) {
    const std::u16string converted = FormatDecimal(counts.ConvertedCount);
    const std::u16string failed = FormatDecimal(counts.FailedCount);
    if (counts.ConvertedCount == 0 && counts.FailedCount == 0) {
        return {u"該当するファイルがありませんでした。"};
    }
    if (counts.FailedCount == 0) return {converted + u"件のファイルを変換しました。"};
    if (counts.ConvertedCount > 0) {
        return {converted + u"件のファイルを変換しましたが、",
                failed + u"件のファイルを変換出来ませんでした。"};
    }
    return {failed + u"件のファイルが該当しましたが、", u"変換することが出来ませんでした。"};
}

std::u16string JoinLines(const std::vector<std::u16string>& lines) {
    std::u16string text;
    for (const auto& line : lines) {
        if (!text.empty()) text += kCrLf;
        text += line;
    }
    return text;
}

bool RenameInFolder(platform::FolderHandle& folder, std::u16string_view from,
                    std::u16string_view to, std::u16string_view heldName) {
    // The open log must stay where it is being written (on Windows the open file is locked;
    // POSIX would let it move under another name).
    if (!heldName.empty() && from == heldName) return false;
    if (!IsPlainName(from) || !IsPlainName(to)) return false;
    return folder.RenameNoReplace(from, to).ok();
}

RenameReport PredictRenames(const RenameOptions& options, std::vector<std::u16string> targets,
                            FolderModel model, std::u16string_view heldName) {
    RenameSequence sequence(options, std::move(targets), std::move(model),
                            std::u16string(heldName));
    while (const RenameStep* step = sequence.Next()) {
        sequence.Report(step->Predicted == RenameOutcome::Renamed);
    }
    return sequence.Result();
}

namespace {

// One step on the file system: recorded in the journal, then renamed.
bool Carry(platform::FolderHandle& folder, const RenameStep& step, std::u16string_view heldName,
           JournalWriter& journal) {
    if ((!heldName.empty() && step.From == heldName) || !IsPlainName(step.From) ||
        !IsPlainName(step.To)) {
        return false;
    }
    platform::FileIdentity identity;
    if (!folder.Identity(step.From, identity)) return false;
    // A rename that could not be taken back is not made. Putting a parked target back to
    // its own name needs no record: that is where an undo would take it anyway.
    if (!journal.Before(step.From, step.To, identity) && step.kind != RenameStep::Kind::Restore) {
        return false;
    }
    const bool renamed = RenameInFolder(folder, step.From, step.To, heldName);
    journal.After(renamed);
    return renamed;
}

}  // namespace

ExecutedRenames ExecuteRenames(const RenameOptions& options, std::vector<std::u16string> targets,
                               FolderModel model, std::u16string_view heldName,
                               JournalWriter& journal, RenameLog* log) {
    RenameSequence sequence(options, std::move(targets), std::move(model),
                            std::u16string(heldName));
    ExecutedRenames result;
    // Opened once for the whole run; should it fail, each call goes by full path instead.
    platform::FolderHandle folder;
    folder.Open(options.Folder);
    while (const RenameStep* step = sequence.Next()) {
        const bool renamed = Carry(folder, *step, heldName, journal);
        if (step->kind == RenameStep::Kind::Rename && renamed && log != nullptr) {
            // Logged under the name it had before the run, never a temporary one.
            log->AddRename(options.Folder + step->Target, options.Folder + step->To);
        }
        // When even its own name is taken, the file keeps the temporary name.
        if (step->kind == RenameStep::Kind::Restore && !renamed) ++result.KeptParked;
        sequence.Report(renamed);
    }
    result.Report = sequence.Result();
    return result;
}

}  // namespace rivenor
