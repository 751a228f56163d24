#pragma once
// What a rename run is given: one field per control value that it reads, and what it
// needs of the window that runs it.

#include <cstdint>
#include <string>
#include <vector>

#include "common/host.h"

namespace rivenor {

// The five rules, numbered as the settings file and the rule buttons number them.
enum class RenameRule : std::int16_t {
    Replace = 0,     // a string by another, in the name or in the extension
    Add = 1,         // a string at the front or the end of the name
    Renumber = 2,    // a fixed string and a running number
    Reverse = 3,     // the names handed back in reverse order
    DeletePart = 4,  // before or after a delimiter, or a count of characters
    // Names made NFC: a command of its own, never a rule button nor a setting.
    Normalize = 5,
};
inline constexpr int kRuleCount = 5;  // the rule buttons

struct FileEntry {
    std::u16string name;  // file name without folder
    bool selected = false;
};

// One field per control value that the run reads; texts as the window holds them.
struct RenameOptions {
    std::u16string Folder;               // ends with the path separator
    std::vector<FileEntry> FileEntries;  // the file list, in list order
    RenameRule Rule = RenameRule::Replace;
    bool RuleButtonsEnabled = true;     // false while the lock is on
    std::int16_t ExtensionScope = 0;    // rule 0: 0 name without extension, 1 extension only
    std::int16_t AddPosition = 0;       // rule 1: 0 at the front, 1 at the end
    std::u16string TargetText;          // Text1
    std::u16string ReplacementText;     // Text2
    std::u16string DigitsText;          // Text3, written back normalised
    std::u16string DeleteText;          // Text4, written back normalised
    std::u16string ExtensionFilter;     // Text5, written back trimmed
    std::int16_t DeleteBy = 0;          // rule 4: 0 by delimiter, 1 by character count
    std::int16_t DeleteSide = 0;        // rule 4: 0 the part before, 1 the part after
    std::int16_t IncludeDelimiter = 1;  // check box value of Check1
    std::int16_t WriteLog = 1;          // check box value of Check5
};

class RenameHost : public MessageHost {
public:
    // Opens a document with the program associated with its type. Returns a number;
    // 32 or less means failure.
    virtual int OpenDocument(const std::u16string& path, const std::u16string& workingFolder) = 0;
};

}  // namespace rivenor
