#include "rename/renames.h"

#include "common/strings.h"
#include "platform/file_identity.h"
#include "platform/file_system.h"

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

RenameReport PredictRenames(const RenameOptions& options, std::vector<std::u16string> targets,
                            FolderModel model, std::u16string_view heldName) {
    RenameSequence sequence(options, std::move(targets), std::move(model),
                            std::u16string(heldName));
    while (const RenameStep* step = sequence.Next()) {
        sequence.Report(step->Predicted == RenameOutcome::Renamed);
    }
    return sequence.Result();
}

}  // namespace rivenor
