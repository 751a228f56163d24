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
    // The forms of the names' characters converted (CharForm): commands of their own too.
    Convert = 6,
};
inline constexpr int kRuleCount = 5;  // the rule buttons

// The choices of the rules' option buttons; each window maps its buttons to them.
enum class NamePart : std::uint8_t { Base, Extension };        // rule 0: where to replace
enum class AddAt : std::uint8_t { Front, End };                // rule 1: where the text goes
enum class DeleteMeasure : std::uint8_t { Delimiter, Count };  // rule 4: what marks the part
enum class PartSide : std::uint8_t { Before, After };          // rule 4: which part goes

// The order in which rules 2 and 3 take their targets; numbered as the settings file keeps
// them. Name is the binary order of the names, which the program always had.
enum class TargetOrder : std::uint8_t {
    Name = 0,      // 名前順
    Natural = 1,   // 自然順: digit runs by value, the rest ignoring case
    Modified = 2,  // 更新日時順, oldest first
    Size = 3,      // サイズ順, smallest first
    Taken = 4,     // 撮影日時順, once a reader of dates taken is built in
    Manual = 5,    // 手動: the order the user gave the rows of the preview
};
inline constexpr std::int32_t kLargestStartNumber = 999'999'999;
inline constexpr std::int32_t kLargestNumberStep = 999'999;
// What the conversion of character forms does to each name.
enum class CharForm : std::uint8_t {
    HalfWidthAscii,      // full-width ASCII forms and the ideographic space to half-width
    FullWidthKana,       // half-width katakana to full-width
    HiraganaToKatakana,  //
    KatakanaToHiragana,  //
    Lower,               // the whole name
    Upper,               // the whole name
    LowerExtension,      // the extension alone, as SplitName gives it
    Nfkc,                // compatibility characters to their standard form
    ShiftJisRepair,      // a name of Shift_JIS bytes to its UTF-8 form (POSIX only)
};

struct FileEntry {
    std::u16string name;  // file name without folder
    bool selected = false;
};

// What the run reads of the window's controls; texts as the window holds them.
struct RenameOptions {
    std::u16string Folder;               // ends with the path separator
    std::vector<FileEntry> FileEntries;  // the file list, in list order
    RenameRule Rule = RenameRule::Replace;
    bool RuleButtonsEnabled = true;                     // false while the lock is on
    NamePart ExtensionScope = NamePart::Base;           // rule 0
    AddAt AddPosition = AddAt::Front;                   // rule 1
    std::u16string TargetText;                          // Text1
    std::u16string ReplacementText;                     // Text2
    std::u16string DigitsText;                          // Text3, written back normalised
    std::u16string DeleteText;                          // Text4, written back normalised
    std::u16string ExtensionFilter;                     // Text5, written back trimmed
    DeleteMeasure DeleteBy = DeleteMeasure::Delimiter;  // rule 4
    PartSide DeleteSide = PartSide::Before;             // rule 4
    bool IncludeDelimiter = true;                       // rule 4: the delimiter goes too
    bool WriteLog = true;                               // a rename log is written
    // Rules 2 and 3: the order of the targets; rule 2: its first number and step.
    TargetOrder SortOrder = TargetOrder::Name;
    std::int32_t StartNumber = 1;  // 0 .. kLargestStartNumber
    std::int32_t NumberStep = 1;   // 1 .. kLargestNumberStep
    // Rule 2: a new name borne by another target that moves on is freed before it is given.
    bool FreeNamesFirst = false;
    // Manual order: the target names as the preview shows them; targets it does not name
    // follow in natural order.
    std::vector<std::u16string> ManualOrder;
    // Rule 0's find text and rule 4's delimiter are regular expressions.
    bool UseRegex = false;
    // Rule 0 finds its text in any form of its characters (width, case, composition);
    // not with UseRegex.
    bool IgnoreCharForms = false;
    CharForm Conversion = CharForm::HalfWidthAscii;  // RenameRule::Convert
};

// Whether the rule puts its targets in `SortOrder`.
inline bool RuleTakesOrder(RenameRule rule) {
    return rule == RenameRule::Renumber || rule == RenameRule::Reverse;
}

class RenameHost : public MessageHost {
public:
    // Opens a document with the program associated with its type. Returns a number;
    // 32 or less means failure.
    virtual int OpenDocument(const std::u16string& path, const std::u16string& workingFolder) = 0;
};

}  // namespace rivenor
