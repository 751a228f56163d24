/*
 * Checks how a typed path becomes a real one: quotes dropped, `%NAME%` references replaced, and a
 * leading `./` or `../` placed under the program's folder. The first table runs `ExpandPathInput`
 * on text alone, with the environment and program location fixed by the fixture, and the bounds
 * tests feed it references that never settle. The second table runs `ResolvePathInput` and
 * `ResolveOutputPathInput` over a real tree, where an existing path that holds percent signs wins
 * over its expansion. `Environment` restores the variables because they are shared by the whole
 * process.
 */
#include "listup/path_expansion.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <map>
#include <optional>
#include <ostream>
#include <utility>
#include <vector>

#include "common/strings.h"
#include "platform/file_system.h"
#include "platform/process.h"
#include "support/temp_folder.h"

namespace rivenor {
namespace {

// Literals are written with '/'; this turns them into the platform's separator.
std::u16string Native(std::u16string_view text) {
    std::u16string native(text);
    std::replace(native.begin(), native.end(), u'/', platform::PathSeparator());
    return native;
}

// No value means that the variable is removed.
void SetVariable(const std::string& name, const std::optional<std::string>& value) {
#ifdef _WIN32
    // On Windows an empty value removes the variable, so unset and empty cannot be told apart
    // there.
    _putenv_s(name.c_str(), value ? value->c_str() : "");
#else
    if (value) {
        // The 1 lets setenv replace a value that is already set.
        setenv(name.c_str(), value->c_str(), 1);
    } else {
        unsetenv(name.c_str());
    }
#endif
}

// Sets variables for one test and puts the old values back afterwards.
class Environment {
public:
    ~Environment() {
        for (const auto& [name, value] : saved_) SetVariable(name, value);
    }
    void Set(const std::string& name, const std::optional<std::string>& value) {
        // Only the first `Set` of a name saves the old value. The fixture clears USERPROFILE and a
        // case may then set it; saving again would record the cleared state as the original.
        if (!saved_.contains(name)) {
            const char* old = std::getenv(name.c_str());
            // Copied into a string because the text getenv points to may change once the variable
            // is set.
            saved_[name] = old ? std::optional<std::string>(old) : std::nullopt;
        }
        SetVariable(name, value);
    }

private:
    // The value before the first `Set`, by name; an empty optional means the variable did not
    // exist.
    std::map<std::string, std::optional<std::string>> saved_;
};

struct ExpansionCase {
    const char* label;
    std::u16string input;
    std::u16string expected;
    // Source of the fallback values: `C:/WINDOWS` gives the drive `C:` and from it `C:/Program
    // Files`. An empty optional leaves windir unset, and then these names expand to nothing.
    std::optional<std::string> windir = "C:/WINDOWS";
    // Set after the fixture's own variables, so a case can give a value to a name that `SetUp` has
    // cleared.
    std::vector<std::pair<std::string, std::string>> variables = {};
    void PrintTo(const ExpansionCase& c, std::ostream* os) { *os << c.label; }
};

class ExpandPathInputTest : public ::testing::TestWithParam<ExpansionCase> {
protected:
    void SetUp() override {
        // Clears what the machine may define, so that the fallbacks are really reached. The name
        // made of one space is for `50% %TEMP%`, where the first pair of signs encloses just that
        // space.
        for (const char* name : {"USERPROFILE", "PROGRAMFILES", "SystemRoot", "SYSTEMROOT",
                                 "SYSTEMDRIVE", "HOMEDRIVE", "systemdrive", "RIVENOR_UNSET", " "}) {
            env_.Set(name, std::nullopt);
        }
        env_.Set("RIVENOR_HOME", EncodeUtf8Escaped(Native(u"/home/user")));
        platform::OverrideProgramLocationForTesting(Native(u"/opt/rivenor/"), u"rivenor");
    }
    void TearDown() override { platform::OverrideProgramLocationForTesting(u"", u""); }
    // gtest builds a new fixture for each test, so the destructor of this member puts the
    // variables back after each case.
    Environment env_;
};

TEST_P(ExpandPathInputTest, Expands) {
    const ExpansionCase& c = GetParam();
    const auto native = [](const std::string& value) {
        return EncodeUtf8Escaped(Native(DecodeUtf8Escaped(value)));
    };
    // Values go through `Native` like the input and the expected text, so one table written with
    // `/` serves both platforms.
    env_.Set("windir", c.windir ? std::optional(native(*c.windir)) : std::nullopt);
    for (const auto& [name, value] : c.variables) env_.Set(name, native(value));
    EXPECT_EQ(ExpandPathInput(Native(c.input)), Native(c.expected));
}

// Replacement is plain text: `/x/%RIVENOR_HOME%/y` gives `/x//home/user/y`, with the double
// separator kept. Signs pair from the left, so `50% %TEMP%` loses `% %` and ends as `50TEMP%`, its
// last sign having no partner. The `./` prefix is looked for after quotes and references are gone,
// and it stays in the result, as in `/opt/rivenor/./out.txt`.
const ExpansionCase kExpansionCases[] = {
    {"Empty", u"", u""},
    {"OnlyQuotes", u"\"\"\"", u""},
    {"SurroundingQuotes", u"\"/data/list.txt\"", u"/data/list.txt"},
    {"InnerQuotes", u"/da\"ta/li\"st.txt", u"/data/list.txt"},
    {"SetVariable", u"%RIVENOR_HOME%/list.txt", u"/home/user/list.txt"},
    {"UnsetVariableVanishes", u"%RIVENOR_UNSET%/list.txt", u"/list.txt"},
    {"EmptyValueCountsAsUnset", u"a%RIVENOR_EMPTY%b", u"ab", "C:/WINDOWS", {{"RIVENOR_EMPTY", ""}}},
    {"VariableInTheMiddle", u"/x/%RIVENOR_HOME%/y", u"/x//home/user/y"},
    {"TwoReferences",
     u"%RIVENOR_HOME%/%RIVENOR_NAME%.txt",
     u"/home/user/list.txt",
     "C:/WINDOWS",
     {{"RIVENOR_NAME", "list"}}},
    {"NestedReference",
     u"%RIVENOR_SUB%/x",
     u"/home/user/sub/x",
     "C:/WINDOWS",
     {{"RIVENOR_SUB", "%RIVENOR_HOME%/sub"}}},
    {"UserProfileSet",
     u"%USERPROFILE%/list.txt",
     u"/home/me/list.txt",
     "C:/WINDOWS",
     {{"USERPROFILE", "/home/me"}}},
    {"UserProfileFallsBackToTheDrive", u"%USERPROFILE%/list.txt", u"C:/list.txt"},
    {"ProgramFilesFallBack", u"%PROGRAMFILES%", u"C:/Program Files"},
    {"SystemRootMatchedInUpperCase", u"%SystemRoot%/x", u"C:/WINDOWS/x"},
    {"SystemDriveLowerCase", u"%systemdrive%/x", u"C:/x"},
    {"HomeDrive", u"%HOMEDRIVE%", u"C:"},
    {"OtherNameHasNoFallBack", u"%TEMP_RIVENOR_NONE%x", u"x"},
    {"WindirWithoutSeparatorIsTheDrive", u"%PROGRAMFILES%|%SYSTEMDRIVE%", u"D:/Program Files|D:",
     "D:"},
    {"NoWindirNoDrive", u"%SYSTEMDRIVE%/x", u"/x", std::nullopt},
    {"NoWindirNoProgramFiles", u"%PROGRAMFILES%", u"", std::nullopt},
    {"NoWindirNoSystemRoot", u"%SystemRoot%/y", u"/y", std::nullopt},
    {"SinglePercentStays", u"100%/x", u"100%/x"},
    {"FirstPairEnclosesASpace", u"50% %TEMP%", u"50TEMP%"},
    {"AdjacentSignsVanish", u"%%/x", u"/x"},
    {"SelfReferenceStopsAsItStands",
     u"%RIVENOR_SELF%/x",
     u"%RIVENOR_SELF%/x",
     "C:/WINDOWS",
     {{"RIVENOR_SELF", "%RIVENOR_SELF%"}}},
    {"DotPrefix", u"./out.txt", u"/opt/rivenor/./out.txt"},
    {"DotDotPrefix", u"../out.txt", u"/opt/rivenor/../out.txt"},
    {"QuotedDotPrefix", u"\"./out.txt\"", u"/opt/rivenor/./out.txt"},
    {"PrefixFromAVariable",
     u"%RIVENOR_REL%/x",
     u"/opt/rivenor/./rel/x",
     "C:/WINDOWS",
     {{"RIVENOR_REL", "./rel"}}},
    {"PrefixWithSinglePercent", u"./100%", u"/opt/rivenor/./100%"},
    {"PlainRelativeStays", u"sub/list.txt", u"sub/list.txt"},
    {"DottedNamesStay", u".hidden/x", u".hidden/x"},
    {"DoubleDotNameStays", u"..x/y", u"..x/y"},
};

INSTANTIATE_TEST_SUITE_P(Table, ExpandPathInputTest, ::testing::ValuesIn(kExpansionCases),
                         [](const auto& info) { return std::string(info.param.label); });

// Expansion repeats on its own result, so these values would go on forever without a bound. P and
// Q name each other, GROW gains one x a round, TWICE doubles its references, and LONG adds 5000
// characters a round, which makes the length limit matter after about six.
TEST(ExpandPathInputBounds, VariablesReferringToThemselvesStop) {
    Environment env;
    env.Set("RIVENOR_P", "%RIVENOR_Q%");
    env.Set("RIVENOR_Q", "%RIVENOR_P%");
    env.Set("RIVENOR_GROW", "x%RIVENOR_GROW%");
    env.Set("RIVENOR_TWICE", "%RIVENOR_TWICE%%RIVENOR_TWICE%");
    env.Set("RIVENOR_LONG", std::string(5000, 'L') + "%RIVENOR_LONG%");
    for (const char16_t* input :
         {u"%RIVENOR_P%", u"%RIVENOR_GROW%", u"%RIVENOR_TWICE%", u"a%RIVENOR_LONG%b"}) {
        const std::u16string expanded = ExpandPathInput(input);
        // The reference that could not be settled must stay visible in the result, neither dropped
        // nor cut off.
        EXPECT_NE(expanded.find(u'%'), std::u16string::npos);
        EXPECT_LE(expanded.size(), 32767u);
    }
    const std::u16string grown = ExpandPathInput(u"%RIVENOR_GROW%");
    // Four leading x show that at least four rounds ran before expansion stopped, and the ending
    // shows that it stopped on a whole reference.
    EXPECT_TRUE(grown.starts_with(u"xxxx") && grown.ends_with(u"x%RIVENOR_GROW%"));
    const std::u16string mutual = ExpandPathInput(u"%RIVENOR_P%");
    // Which of the two names remains depends on whether the number of rounds was even or odd, so
    // both are accepted.
    EXPECT_TRUE(mutual == u"%RIVENOR_P%" || mutual == u"%RIVENOR_Q%");
}

// The input is already longer than the 32767 that bounds the growing references above, yet its one
// reference must still be replaced: 11 characters of `/home/user/` and the tail of 40000.
TEST(ExpandPathInputBounds, LongTextIsStillExpanded) {
    Environment env;
    env.Set("RIVENOR_HOME", EncodeUtf8Escaped(Native(u"/home/user")));
    const std::u16string tail(40000, u'n');
    EXPECT_EQ(ExpandPathInput(Native(u"%RIVENOR_HOME%/") + tail), Native(u"/home/user/") + tail);
}

// Typed paths resolved against a real tree: a folder whose name holds percent signs is
// taken as it stands, beside the folder its expansion would name.
struct ResolveCase {
    const char* label;
    std::u16string input;   // "<root>" stands for the temporary folder, '/' for the separator
    // Expected when the whole path is either kept because it exists or expanded.
    std::u16string folder;  // ResolvePathInput
    // Expected for a file still to be made: if its folder exists as typed the folder is kept, and
    // only the last name is expanded.
    std::u16string output;  // ResolveOutputPathInput
    void PrintTo(const ResolveCase& c, std::ostream* os) { *os << c.label; }
};

class ResolveInputTest : public ::testing::TestWithParam<ResolveCase> {
protected:
    void SetUp() override {
        // Holds pairs that expansion would confuse. With the variables below, `2024年%済%` expands
        // to `2024年` and `dir%HOME%x` to `dir/rootx`, and all four folders exist, so a wrong
        // choice still finds a real folder and shows only in the returned path.
        temp_.Create({"2024年/", "2024年%済%/", "dir%HOME%x/", "dir/rootx/", "100%/",
                      "2024年%済%/old%RIVENOR_NAME%.txt"});
        root_ = temp_.Folder();
        // The table writes `<root>/...`, so the separator at the end of `Folder()` has to go.
        root_.pop_back();
        env_.Set("HOME", EncodeUtf8Escaped(Native(u"/root")));
        env_.Set("済", std::nullopt);
        env_.Set("RIVENOR_ROOT", EncodeUtf8Escaped(root_));
        env_.Set("RIVENOR_NAME", "list");
        // Puts the program in the same tree, so the `./` cases also meet folders with percent
        // signs.
        platform::OverrideProgramLocationForTesting(temp_.Folder(), u"rivenor");
    }
    void TearDown() override { platform::OverrideProgramLocationForTesting(u"", u""); }

    std::u16string Resolved(std::u16string_view text) const {
        std::u16string out = Native(text);
        // 6 is the length of `<root>`. The loop ends because the temporary folder's path does not
        // itself contain that mark.
        for (std::size_t at; (at = out.find(u"<root>")) != std::u16string::npos;) {
            out.replace(at, 6, root_);
        }
        return out;
    }

    rivenor::testing::TempFolder temp_;
    std::u16string root_;
    Environment env_;
};

// Gives the same input to both functions, since they differ on files not yet made:
// `2024年%済%/FD261221.txt` resolves to `2024年/FD261221.txt` as a plain path but stays in `2024年%済%`
// as an output.
TEST_P(ResolveInputTest, ExistingPathsAsTypedOthersExpanded) {
    const ResolveCase& c = GetParam();
    EXPECT_EQ(ResolvePathInput(Resolved(c.input)), Resolved(c.folder));
    EXPECT_EQ(ResolveOutputPathInput(Resolved(c.input)), Resolved(c.output));
}

// `2024年%済%/%RIVENOR_NAME%.txt` shows both rules at once for an output: the folder exists and
// keeps its signs, while the new name becomes `list.txt`. A folder missing as typed, such as
// `none%済%`, is expanded by both functions.
const ResolveCase kResolveCases[] = {
    {"PercentFolderAsTyped", u"<root>/2024年%済%", u"<root>/2024年%済%", u"<root>/2024年%済%"},
    {"PercentFolderWithSeparator", u"<root>/2024年%済%/", u"<root>/2024年%済%/",
     u"<root>/2024年%済%/"},
    {"VariableNameInsideAFolderName", u"<root>/dir%HOME%x", u"<root>/dir%HOME%x",
     u"<root>/dir%HOME%x"},
    {"NewFileInAPercentFolder", u"<root>/2024年%済%/FD261221.txt", u"<root>/2024年/FD261221.txt",
     u"<root>/2024年%済%/FD261221.txt"},
    {"NewFileInAVariableNamedFolder", u"<root>/dir%HOME%x/FD261221.txt",
     u"<root>/dir/rootx/FD261221.txt", u"<root>/dir%HOME%x/FD261221.txt"},
    {"ReferenceInTheNewNameStillExpands", u"<root>/2024年%済%/%RIVENOR_NAME%.txt",
     u"<root>/2024年/list.txt", u"<root>/2024年%済%/list.txt"},
    {"ExistingFileAsTyped", u"<root>/2024年%済%/old%RIVENOR_NAME%.txt",
     u"<root>/2024年%済%/old%RIVENOR_NAME%.txt", u"<root>/2024年%済%/old%RIVENOR_NAME%.txt"},
    {"MissingFolderExpands", u"<root>/none%済%", u"<root>/none", u"<root>/none"},
    {"VariableForTheFolder", u"%RIVENOR_ROOT%/2024年", u"<root>/2024年", u"<root>/2024年"},
    {"VariableForTheFolderOfTheOutput", u"%RIVENOR_ROOT%/2024年/%RIVENOR_NAME%.txt",
     u"<root>/2024年/list.txt", u"<root>/2024年/list.txt"},
    {"QuotedPercentFolder", u"\"<root>/2024年%済%\"", u"<root>/2024年%済%", u"<root>/2024年%済%"},
    {"QuotedNewFileInAPercentFolder", u"\"<root>/2024年%済%/a.txt\"", u"<root>/2024年/a.txt",
     u"<root>/2024年%済%/a.txt"},
    {"SinglePercentFolder", u"<root>/100%/x.txt", u"<root>/100%/x.txt", u"<root>/100%/x.txt"},
    {"BesideTheProgramAsTyped", u"./2024年%済%", u"<root>/./2024年%済%", u"<root>/./2024年%済%"},
    {"BesideTheProgramNewFile", u"./2024年%済%/a.txt", u"<root>/./2024年/a.txt",
     u"<root>/./2024年%済%/a.txt"},
    {"Empty", u"", u"", u""},
};

INSTANTIATE_TEST_SUITE_P(Table, ResolveInputTest, ::testing::ValuesIn(kResolveCases),
                         [](const auto& info) { return std::string(info.param.label); });

// A separator is added only when the folder does not end with one, so `/data//` stays as it is and
// an empty folder gives `/list.txt`.
TEST(JoinPath, OneSeparatorBetween) {
    struct Case {
        std::u16string folder, name, expected;
    };
    const Case cases[] = {
        {u"/data", u"list.txt", u"/data/list.txt"},
        {u"/data/", u"list.txt", u"/data/list.txt"},
        {u"", u"list.txt", u"/list.txt"},
        {u"/data//", u"x", u"/data//x"},
        {u"C:", u"Program Files", u"C:/Program Files"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(JoinPath(Native(c.folder), c.name), Native(c.expected));
    }
}

}  // namespace
}  // namespace rivenor
