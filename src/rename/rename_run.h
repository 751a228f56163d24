#pragma once
// The rename run: checks the inputs, settles the targets, asks for confirmation, renames
// every target by the chosen rule without ever replacing a file, and reports the result.

#include <cstdint>
#include <string>
#include <vector>

#include "common/host.h"

namespace rivenor {

struct FileEntry {
    std::u16string name;  // file name without folder
    bool selected = false;
};

// One field per control value that the run reads; texts as the window holds them.
struct RenameOptions {
    std::u16string Folder;               // ends with the path separator
    std::vector<FileEntry> FileEntries;  // the file list, in list order
    std::int16_t Rule = 0;               // 0 replace, 1 add, 2 renumber, 3 reverse, 4 delete
    bool RuleButtonsEnabled = true;      // false while the lock is on
    std::int16_t ExtensionScope = 0;     // rule 0: 0 name without extension, 1 extension only
    std::int16_t AddPosition = 0;        // rule 1: 0 at the front, 1 at the end
    std::u16string TargetText;           // Text1
    std::u16string ReplacementText;      // Text2
    std::u16string DigitsText;           // Text3, written back normalised
    std::u16string DeleteText;           // Text4, written back normalised
    std::u16string ExtensionFilter;      // Text5, written back trimmed
    std::int16_t DeleteBy = 0;           // rule 4: 0 by delimiter, 1 by character count
    std::int16_t DeleteSide = 0;         // rule 4: 0 the part before, 1 the part after
    std::int16_t IncludeDelimiter = 1;   // check box value of Check1
    std::int16_t WriteLog = 1;           // check box value of Check5
};

class RenameHost : public MessageHost {
public:
    // Opens a document with the program associated with its type. Returns a number;
    // 32 or less means failure.
    virtual int OpenDocument(const std::u16string& path, const std::u16string& workingFolder) = 0;
};

struct RenameReport;

// Runs one rename. Returns -1 when the run stopped before its summary, 0 otherwise.
// `report`, when given, receives what became of each target once the renames ran.
std::int16_t RunRename(RenameOptions& options, RenameHost& host, RenameReport* report = nullptr);

// True after showing the forbidden-characters message when `text` holds any of
// \ / : , ; * ? " < > |; false, silently, otherwise.
bool CheckFileNameChars(std::u16string_view text, MessageHost& host);

}  // namespace rivenor
