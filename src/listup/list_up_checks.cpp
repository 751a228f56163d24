/*
 * Checks the typed folder first, then the output file, and stops at the first failure, which shows
 * one message and moves the focus to the field concerned. The resolved paths are not handed on;
 * the writer resolves the same texts again.
 */
#include "listup/list_up_checks.h"

#include <string_view>

#include "listup/path_expansion.h"
#include "platform/file_system.h"

namespace rivenor {

namespace {

// The part of `path` up to and including its last separator; empty when it has none.
std::u16string FolderPart(const std::u16string& path) {
    const std::size_t last = path.rfind(platform::PathSeparator());
    // Keeping the separator lets a file directly under the root still have a folder: "/list.txt"
    // gives "/", not an empty text.
    return last == std::u16string::npos ? std::u16string() : path.substr(0, last + 1);
}

// The result is false in every case, so a check can report and fail in one return statement.
bool Refuse(MessageHost& host, std::u16string_view message, InputField focus) {
    host.ShowMessage(Notice(std::u16string(message), MessageIcon::Error));
    host.SetFocus({focus});
    return false;
}

}  // namespace

std::u16string OutputIsFolderMessage(const std::u16string& outputFile) {
    return u"'" + outputFile + u"'はフォルダです。出力ファイルの名前を指定してください。";
}

bool CheckNameListInputs(const std::u16string& folder, const std::u16string& outputFile,
                         MessageHost& host) {
    if (folder.empty())
        return Refuse(host, u"フォルダ名を入力して下さい。", InputField::ListedFolder);
    // Text naming an existing object as typed wins; otherwise quotes are dropped and %name%
    // references expanded.
    const std::u16string resolved = ResolvePathInput(folder);
    const bool exists = platform::PathExists(resolved);
    const bool isFolder = platform::IsFolder(resolved);
    if (!exists || !isFolder) {
        return Refuse(host, u"有効なフォルダ名を入力して下さい。", InputField::ListedFolder);
    }
    if (outputFile.empty())
        return Refuse(host, u"ファイル名を入力して下さい。", InputField::ListFile);
    // The text is split before expansion, and a bare "list.txt" leaves an empty path to look up.
    if (!platform::PathExists(ResolvePathInput(FolderPart(outputFile)))) {
        return Refuse(host, u"有効なフォルダの下に指定して下さい。", InputField::ListFile);
    }
    // Asked before the overwrite question, which a folder could only answer with an error.
    if (platform::IsFolder(ResolveOutputPathInput(outputFile))) {
        return Refuse(host, OutputIsFolderMessage(outputFile), InputField::ListFile);
    }
    return true;
}

}  // namespace rivenor
