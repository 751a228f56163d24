// The new-name rules: a name split by SplitName is whole again when joined, and no rule
// ever produces a path separator from inputs that hold none.

#include <algorithm>
#include <cstdlib>

#include "fuzz_input.h"
#include "rename/new_names.h"

using namespace rivenor;

namespace {

bool HasSeparator(std::u16string_view text) {
    return text.find_first_of(u"/\\") != std::u16string_view::npos;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::Input input(data, size);
    RenameOptions options;
    options.Rule = static_cast<RenameRule>(input.Byte() % 5);
    options.ExtensionScope = input.Byte() % 2 == 1 ? NamePart::Extension : NamePart::Base;
    options.AddPosition = input.Byte() % 2 == 1 ? AddAt::End : AddAt::Front;
    options.DeleteBy = input.Byte() % 2 == 1 ? DeleteMeasure::Count : DeleteMeasure::Delimiter;
    options.DeleteSide = input.Byte() % 2 == 1 ? PartSide::After : PartSide::Before;
    options.IncludeDelimiter = input.Byte() % 2 == 1;
    // A byte ending in 0 gives the empty text, any other a single digit from 1 to 9: 37 % 10 is 7,
    // so the text is "7".
    const int digits = input.Byte() % 10;
    options.DigitsText =
        digits == 0 ? u"" : std::u16string(1, static_cast<char16_t>(u'0' + digits));
    // Drawn even when deletion goes by delimiter, so that the later texts start at the same input
    // byte in both modes.
    const int count = 1 + input.Byte() % 9;
    const std::int32_t converted = input.Byte() * 1000 + input.Byte();
    options.TargetText = input.Text(16);
    options.ReplacementText = input.Text(16);
    const std::u16string name = input.Text(64);
    options.DeleteText = options.DeleteBy == DeleteMeasure::Count
                             ? std::u16string(1, static_cast<char16_t>(u'0' + count))
                             : input.Text(8);

    const NameParts parts = SplitName(name);
    // Checked before the separator filter below, so names that hold separators must survive the
    // split unchanged too.
    if (parts.Base + parts.Ext != name) std::abort();

    // A separator already in an input could pass straight through a rule and would prove nothing.
    // DigitsText needs no check, being empty or one digit.
    if (HasSeparator(name) || HasSeparator(options.TargetText) ||
        HasSeparator(options.ReplacementText) || HasSeparator(options.DeleteText)) {
        return 0;
    }
    // No new name is an accepted outcome; only a name that is produced gets checked.
    if (const auto newName = NewNameByRule(options, name, converted)) {
        if (HasSeparator(*newName)) std::abort();
    }
    return 0;
}
