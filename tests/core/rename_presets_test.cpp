// Presets of the rename page: the fields of the inputs, and their sections of the settings
// file beside the design's keys.

#include "settings/rename_presets.h"

#include <gtest/gtest.h>

#include "common/code_page.h"
#include "rename/preset_fields.h"
#include "settings/settings.h"
#include "settings_test_fixture.h"

namespace rivenor {
namespace {

// The preset's text starts and ends in spaces, so a save that trimmed values would not load back
// equal. The name is moved into the result as it stands; only the options go through
// PresetFieldsOf.
RenamePreset Preset(std::u16string name, std::u16string target) {
    RenameOptions options;
    options.Rule = RenameRule::Replace;
    options.ExtensionScope = NamePart::Extension;
    options.TargetText = std::move(target);
    options.ReplacementText = u"  new ";
    options.ExtensionFilter = u"jpg";
    return {std::move(name), PresetFieldsOf(options)};
}

// Rule, DeleteBy, IncludeDelimiter, SortOrder, StartNumber and NumberStep are set to other values
// than the next test gets back for rejected input, so a field lost on the way shows up as a
// mismatch. A new input needs a line in both halves here, since the options are compared member by
// member.
TEST(PresetFieldsTest, EveryInputOfThePageGoesAndComesBack) {
    RenameOptions options;
    options.Rule = RenameRule::DeletePart;
    options.ExtensionScope = NamePart::Extension;
    options.AddPosition = AddAt::End;
    options.TargetText = u"IMG_";
    options.ReplacementText = u"写真_";
    options.DigitsText = u"3";
    options.DeleteText = u" - ";
    options.ExtensionFilter = u"jpg";
    options.DeleteBy = DeleteMeasure::Count;
    options.DeleteSide = PartSide::After;
    options.IncludeDelimiter = false;
    options.SortOrder = TargetOrder::Natural;
    // Zero is a valid start, unlike a step of zero, which the next test sees refused.
    options.StartNumber = 0;
    options.NumberStep = 10;
    options.FreeNamesFirst = true;
    options.UseRegex = true;
    options.IgnoreCharForms = true;
    const RenameOptions back = OptionsOfPreset(PresetFieldsOf(options));
    EXPECT_EQ(back.Rule, options.Rule);
    EXPECT_EQ(back.ExtensionScope, options.ExtensionScope);
    EXPECT_EQ(back.AddPosition, options.AddPosition);
    EXPECT_EQ(back.TargetText, options.TargetText);
    EXPECT_EQ(back.ReplacementText, options.ReplacementText);
    EXPECT_EQ(back.DigitsText, options.DigitsText);
    EXPECT_EQ(back.DeleteText, options.DeleteText);
    EXPECT_EQ(back.ExtensionFilter, options.ExtensionFilter);
    EXPECT_EQ(back.DeleteBy, options.DeleteBy);
    EXPECT_EQ(back.DeleteSide, options.DeleteSide);
    EXPECT_EQ(back.IncludeDelimiter, options.IncludeDelimiter);
    EXPECT_EQ(back.SortOrder, options.SortOrder);
    EXPECT_EQ(back.StartNumber, options.StartNumber);
    EXPECT_EQ(back.NumberStep, options.NumberStep);
    EXPECT_EQ(back.FreeNamesFirst, options.FreeNamesFirst);
    EXPECT_EQ(back.UseRegex, options.UseRegex);
    EXPECT_EQ(back.IgnoreCharForms, options.IgnoreCharForms);
}

// Each bad value costs only its own field: AddPosition after the bad Rule, and TargetText at the
// very end, are still taken.
TEST(PresetFieldsTest, UnknownKeysAndValuesNoControlCouldTakeAreLeft) {
    const RenameOptions options = OptionsOfPreset({{u"Rule", u"5"},
                                                   {u"AddPosition", u"1"},
                                                   {u"DeleteBy", u"x"},
                                                   {u"IncludeDelimiter", u"2"},
                                                   {u"SortOrder", u"9"},
                                                   {u"StartNumber", u"1000000000"},
                                                   {u"NumberStep", u"0"},
                                                   {u"TargetText", u"a"}});
    EXPECT_EQ(options.Rule, RenameRule::Replace);  // 5 is no rule button
    EXPECT_EQ(options.AddPosition, AddAt::End);
    EXPECT_EQ(options.DeleteBy, DeleteMeasure::Delimiter);
    EXPECT_TRUE(options.IncludeDelimiter);
    EXPECT_EQ(options.SortOrder, TargetOrder::Name);
    // The ten-digit start is out of range and gives way to 1 instead of being clamped to some
    // largest number.
    EXPECT_EQ(options.StartNumber, 1);
    EXPECT_EQ(options.NumberStep, 1);
    EXPECT_EQ(options.TargetText, u"a");
}

TEST_F(SettingsTest, PresetsWithAnyNameAreSavedLoadedAndDeleted) {
    const std::u16string names[] = {
        u"写真 [2024]",  u"a=b;c",
        u"]x[",          u"  spaced  ",
        u"\"quoted\"",   u"back\\slash\\u0041",
        u"猫\U0001F431", u"日本語だけの名前",
        u"; comment?",
    };
    RenamePresets presets;
    // The target text is the name plus a character of two UTF-16 units, so the fields of a preset
    // go through the same trial as its name.
    for (const std::u16string& name : names) presets.push_back(Preset(name, name + u"\U0001F600"));
    Run([&](Settings& s) { s.Presets = presets; });
    EXPECT_EQ(LoadSettings(Path()).Presets, presets);

    // The third goes; the sections after it move up, and the last is emptied.
    RenamePresets fewer = presets;
    // Of nine presets the former fourth to ninth now belong in sections 3 to 8, so Count must fall
    // to 8 together with the move.
    fewer.erase(fewer.begin() + 2);
    Run([&](Settings& s) { s.Presets = fewer; });
    EXPECT_EQ(LoadSettings(Path()).Presets, fewer);
    const std::string stored = Stored();
    EXPECT_NE(stored.find("[RenamePresets]\r\nCount=8\r\n"), std::string::npos);
    // Entry 9 stays in the file as empty keys. The load above still gives eight presets, so what
    // lies beyond Count must not be read as a preset.
    EXPECT_NE(stored.find("Name9=\r\n"), std::string::npos);
    EXPECT_NE(stored.find("[RenamePreset9]\r\nFields=\r\n"), std::string::npos);

    Run([&](Settings& s) { s.Presets.clear(); });
    EXPECT_TRUE(LoadSettings(Path()).Presets.empty());
}

TEST_F(SettingsTest, APresetIsWrittenInQuotesWithEscapesOnlyWhereNeeded) {
    Run([](Settings& s) {
        s.Presets = {{u"a=b", {{u"TargetText", u" x\\y "}, {u"DeleteText", u"\xDC80"}}}};
    });
    EXPECT_EQ(Stored(),
              "[RenamePresets]\r\nCount=1\r\nName1=\"a=b\"\r\n[RenamePreset1]\r\n"
              "Fields=TargetText,DeleteText\r\nTargetText=\" x\\\\y \"\r\n"
              "DeleteText=\"\\uDC80\"\r\n");
}

TEST_F(SettingsTest, TheDesignsFileKeepsItsKeysWhenAPresetIsAdded) {
    const std::string design =
        "[MainForm]\r\nC_RecentFile1=2024/01/02 (Tue) 3:04:05\r\nC_RecentFile2=\r\n"
        "C_RecentFile3=\r\nC_RecentFile4=\r\nW_RecentFile1=\r\nW_RecentFile2=\r\n"
        "W_RecentFile3=\r\nW_RecentFile4=\r\nSwitch=1\r\nSubFolder=0\r\nFolder_Change=1\r\n"
        "Log_Output=0\r\n";
    Store(design);
    const Settings loaded = LoadSettings(Path());
    EXPECT_TRUE(loaded.Presets.empty());
    Run([](Settings& s) { s.Presets = {Preset(u"p", u"IMG")}; });
    const std::string stored = Stored();
    // The old content must remain the exact prefix of the file, byte for byte, with the preset
    // sections appended behind it.
    EXPECT_EQ(stored.substr(0, design.size()), design);
    // 35 is the length of the expected text: 17 for the section line, 9 for the count line and 9
    // for the name, line ends included.
    EXPECT_EQ(stored.substr(design.size(), 35), "[RenamePresets]\r\nCount=1\r\nName1=\"p\"");
    Settings again = LoadSettings(Path());
    again.Presets.clear();
    // With the presets taken out again the rest must equal the first load, so adding one changed
    // no other setting.
    EXPECT_EQ(again, loaded);
}

// NewerField stands for a key this code does not know. It must not disturb the reading of Rule
// beside it, and it must still be in the file after a save that changes something else.
TEST_F(SettingsTest, AFileWithPresetsKeepsThemWhenOnlyTheDesignsKeysChange) {
    const std::string withPresets =
        "[MainForm]\r\nLog_Output=1\r\n[RenamePresets]\r\nCount=2\r\nName1=\"one\"\r\n"
        "Name2=\"two\"\r\n[RenamePreset1]\r\nFields=Rule,TargetText,NewerField\r\nRule=1\r\n"
        "TargetText=\"x\"\r\nNewerField=\"kept\"\r\n[RenamePreset2]\r\nFields=\r\n";
    Store(withPresets);
    const Settings loaded = LoadSettings(Path());
    ASSERT_EQ(loaded.Presets.size(), 2u);
    EXPECT_EQ(loaded.Presets[0].Name, u"one");
    EXPECT_EQ(OptionsOfPreset(loaded.Presets[0].Fields).Rule, RenameRule::Add);
    // An empty Fields list is a preset without fields, which still counts and keeps its place.
    EXPECT_EQ(loaded.Presets[1], (RenamePreset{u"two", {}}));
    Run([](Settings& s) { s.Log_Output = 0; });
    std::string expected = withPresets;
    // The 12 characters of the old key and value are swapped in place; every other byte must be as
    // it was stored.
    expected.replace(expected.find("Log_Output=1"), 12, "Log_Output=0");
    EXPECT_EQ(Stored(), expected);
}

}  // namespace
}  // namespace rivenor
