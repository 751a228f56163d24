#pragma once
// The input checks of a list-up run, before anything is written.

#include <string>

#include "common/host.h"

namespace rivenor {

// Checks the folder to list and the output file as typed: the folder must be given and
// name an existing folder, the output file must be given, lie in an existing folder and
// be no folder itself.
// Both are resolved as the writer resolves them, so the folder checked is the one used.
// False after the check's message and focus move (Text1 for the folder, Text2 for the
// output file).
// "'…'はフォルダです。出力ファイルの名前を指定してください。" for the output file as typed.
std::u16string OutputIsFolderMessage(const std::u16string& outputFile);

bool CheckNameListInputs(const std::u16string& folder, const std::u16string& outputFile,
                         MessageHost& host);

}  // namespace rivenor
